// Resource ids of the figra_control feature: the graphic-object
// configuration page, the external editor's dialog and the group selection
// dialog (all in the language libraries). The numbers are the ones hosts and
// stored files know.
#pragma once

// External editor: the invisible dialog that waits for the editor.
#define IDD_FIGRA_EDITOR_WAIT 11

// Group selection dialog: the template's tree and the chosen item's
// properties; the tree's pictures (20 px wide cells: objects root,
// selections root, selection, sources root, source, then TYPE + 4).
#define IDD_FIGRA_GROUP_SELECTION 12
#define IDB_FIGRA_TREE 13
#define IDC_FIGRA_GROUP_TREE 2001
#define IDC_FIGRA_GROUP_PROPERTIES 2002
#define IDS_FIGRA_TREE_OBJECTS 14
#define IDS_FIGRA_TREE_SELECTIONS 15
#define IDS_FIGRA_PROPERTY_KEY 16
#define IDS_FIGRA_PROPERTY_VALUE 17
#define IDS_FIGRA_TREE_SOURCES 18

// Configuration page: template 8025 (caption 8005, IDS_CONFIG_FIGRA_PPG).
#define IDD_FIGRA_CONFIG_PAGE 8025
#define IDC_FIGRA_SELECTION 10001
#define IDC_FIGRA_TEMPLATE_PATH 10002
#define IDC_FIGRA_BROWSE 10003
#define IDC_FIGRA_EDIT_TEMPLATE 10004
#define IDC_FIGRA_GROUP_SELECTION 10005
#define IDC_FIGRA_ASSIGN_SOURCE 10007
#define IDC_FIGRA_SOURCE_LIST 10044
#define IDC_FIGRA_SELECTION_GROUP 10045
#define IDC_FIGRA_TEMPLATE_LABEL 10046
#define IDC_FIGRA_CLEAR_TEMPLATE 10056
#define IDC_FIGRA_SELECTION_LABEL 10094
// The file dialog's filter ("|" between its parts), the source list's
// column headings (8137, the name, is IDS_ATTR_DISPLAY_NAME).
#define IDS_FIGRA_TEMPLATE_FILTER 8050
#define IDS_FIGRA_SOURCE_COLUMN 8065
#define IDS_FIGRA_COMMENT_COLUMN 8068
// The source list's context menu and its commands; its pictures (20 x 20
// cells: no source, a device, a file).
#define IDR_FIGRA_SOURCE_MENU 8061
#define IDM_FIGRA_ASSIGN_SOURCE 40014
#define IDM_FIGRA_REMOVE_SOURCE 40024
#define IDB_FIGRA_SOURCES 8067
