// Resource ids of the commands feature: the toolbar pictures of the command
// table, the page host's frame and the track-options page with its texts and
// pictures. Hosts and the module's code know all of these by number.
#pragma once

// The pictures of the command table (sixteen by fifteen pixels each).
#define IDB_TOOLBAR 8031

// Titles of the page host for the track options and the map's options.
#define IDS_TRACK_OPTIONS_TITLE 8210
#define IDS_MAP_OPTIONS_TITLE 8212

// The page host's frame: apply and close, cancel, help.
#define IDD_PAGE_HOST 10000
#define IDC_PAGE_HOST_APPLY 10001
#define IDC_PAGE_HOST_CANCEL 10002
#define IDC_PAGE_HOST_HELP 10004

// Track-options page.
#define IDD_TRACK_OPTIONS 8206
#define IDS_SIGNAL_MODE_CAPTION 8008   // mode-1 radio buttons in the second host
#define IDB_LINE_STYLES 8220           // six pictures, 20 pixels wide, white mask
#define IDB_MARK_TYPES 8221            // fifteen pictures, 20 pixels wide, white mask
#define IDS_LINE_STYLE_FIRST 8222      // 8222 to 8227: line styles 0 to 5
#define IDS_MARK_TYPE_FIRST 8228       // 8228 to 8242: mark types 0 to 14
#define IDC_TRACK_SIZE 8143
#define IDC_TRACK_GRANULARITY 8197
#define IDC_TRACK_GROUP 10006
#define IDC_TRACK_SIZE_UNIT 10010
#define IDC_TRACK_GRANULARITY_UNIT 10011
#define IDC_LINE_GROUP 10032
#define IDC_LINE_STYLE 10047
#define IDC_LINE_WIDTH 10008
#define IDC_LINE_WIDTH_UNIT 10012
#define IDC_LINE_COLOR_FIXED 10035
#define IDC_LINE_COLOR_SIGNAL 10036
#define IDC_LINE_COLOR 10009
#define IDC_LINE_SIGNAL 10025
#define IDC_LINE_SIGNAL_DIALOG 10037
#define IDC_MARK_GROUP 10031
#define IDC_MARK_TYPE 10048
#define IDC_MARK_WIDTH 10015
#define IDC_MARK_WIDTH_UNIT 10019
#define IDC_MARK_SIZE 10022
#define IDC_MARK_COLOR_FIXED 10038
#define IDC_MARK_COLOR_SIGNAL 10039
#define IDC_MARK_COLOR 10017
#define IDC_MARK_SIGNAL 10027
#define IDC_MARK_SIGNAL_DIALOG 10040
#define IDC_FILL_COLOR_FIXED 10041
#define IDC_FILL_COLOR_SIGNAL 10042
#define IDC_FILL_COLOR 10023
#define IDC_FILL_SIGNAL 10029
#define IDC_FILL_SIGNAL_DIALOG 10043
#define IDC_PREVIEW_GROUP 10033
#define IDC_PREVIEW 10049
