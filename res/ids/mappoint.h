// Resource ids of the mappoint feature: the MapPoint map with its option
// page, and the signal-mapping form of the forms adapter library.
#pragma once

// --- MapPoint map (language libraries) ---
// Text beside the placeholder picture when the MapPoint control is missing,
// and the heading of the box when a map file does not open.
#define IDS_MAPPOINT_MISSING 8148
#define IDS_MAPPOINT_OPEN_FAILED 8149
// Option page: template 8215 (name string 8214, IDS_MAPPOINT_PPG) and its controls.
#define IDD_MAPPOINT_PAGE 8215
#define IDC_MAPPOINT_FILE 8150
#define IDC_MAPPOINT_BROWSE 8114
#define IDC_MAPPOINT_UNITS_FIRST 8051
#define IDC_MAPPOINT_UNITS_SECOND 8054
#define IDC_MAPPOINT_TOOLBAR1 8057
#define IDC_MAPPOINT_TOOLBAR2 8060
#define IDC_MAPPOINT_TOOLBAR3 8066
#define IDC_MAPPOINT_TOOLBAR4 8070
#define IDC_MAPPOINT_FILE_GROUP 10013
#define IDC_MAPPOINT_UNITS_GROUP 10018
#define IDC_MAPPOINT_TOOLBAR_GROUP 10020

// --- Signal-mapping form (resources of the forms adapter library) ---
#define IDD_SIGNAL_MAPPING_FORM 37000
#define IDC_SMF_OBJECTS 37001
#define IDC_SMF_ADD 37002
#define IDC_SMF_REMOVE 37003
#define IDC_SMF_RETARGET 37004
#define IDC_SMF_MASTER 37005
// One row per attribute: its value edit, its kind (signal or constant) and
// its pick (or browse) button; index i of the form's attribute table.
#define IDC_SMF_VALUE_FIRST 37010
#define IDC_SMF_KIND_FIRST 37030
#define IDC_SMF_PICK_FIRST 37050
#define IDS_SMF_SIGNAL 37100
#define IDS_SMF_CONSTANT 37101
#define IDS_SMF_NEW_OBJECT 37102
#define IDS_SMF_PICTURE_FILTER 37103

// --- Signal mapping in the control (language libraries) ---
// A row of the form that the control could not read (%s: the row).
#define IDS_SIGNAL_MAPPING_BAD_ROW 37200
