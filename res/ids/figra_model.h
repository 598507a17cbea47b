// Resource ids of the figra_model feature.
#pragma once

// The error list of a template: dialog 19 shows the text in its control
// 2003; string 59 is its text with the list of TYPEs without a class as %1.
#define IDD_FIGRA_ERROR_MESSAGE 19
#define IDC_FIGRA_ERROR_TEXT 2003
#define IDS_FIGRA_UNKNOWN_TYPES 59

// Display names of the object kinds: kind 1 to 38 is string 19 + kind,
// kind 4096 string 58.
#define IDS_FIGRA_TYPE_NAME_FIRST 20
#define IDS_FIGRA_TYPE_NAME_LAST 57
#define IDS_FIGRA_TYPE_NAME_4096 58
