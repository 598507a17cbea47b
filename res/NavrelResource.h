// Resource ids of the module and of its language libraries, shared by the
// .rc files and the code. Plain #defines so that windres can read them.
#pragma once

// Type library (resource TYPELIB 1) and the manifest for isolation-aware
// loading of a DLL.
#define IDR_NAVREL_TYPELIB 1
#define IDR_NAVREL_MANIFEST 2

// Module strings (also in every language library).
#define IDS_NAVREL 8001               // type name of the control
#define IDS_NAVREL_PPG 8003           // registration name of the stock page
#define IDS_CONFIG_FIGRA_PPG 8005     // graphic-object configuration page
#define IDS_NAVREL_PPG_CAPTION 8007   // caption of the stock page
#define IDS_TRACK_OPTIONS_PPG 8207    // track-options page
#define IDS_MAPPOINT_PPG 8214         // MapPoint option page
#define IDS_MAPPLEG_PPG 8216          // MappleG option page
#define IDS_MAPPLEX_PPG 8217          // MappleX option page
#define IDS_BITMAP_MAP_PPG 8219       // bitmap-map option page
#define IDS_ONLINE_MAP_PPG 8251       // online-map option page

// Language-library strings.
#define IDS_MARK_COLOR_SIGNAL 8034       // tooltip of the mark colour signal
#define IDS_MARK_FILL_COLOR_SIGNAL 8035  // tooltip of the mark fill colour signal
#define IDS_FIGRA_BINDING_ERRORS 8055    // %1 object name, %2 refused references
#define IDS_CONTROL_TITLE 8136           // title after a language switch
#define IDS_TRACK_COLOR_SIGNAL 8244      // tooltip of the track colour signal
#define IDS_MENU_CURSORS 40035           // context submenu of the cursor commands
#define IDS_MENU_MAP 40036               // context submenu of the map commands

// Module bitmaps.
#define IDB_NAVREL 8002           // toolbox picture, 16 x 15
#define IDB_EMPTY_MAP 8040        // symbol of the empty map
#define IDB_ROW_HEADER 8146       // row-header gradient, 4 x 30
#define IDB_ANALYSIS_ICON 8147    // 20 x 27, white transparent
#define IDB_MAP_CHOOSER 8161      // 18 x 18 pictures side by side, white transparent
#define IDB_ROW_BUTTONS 8198      // twenty 16 x 16 pictures, magenta transparent

// Module cursors (groups), 32 x 32 monochrome.
#define IDCUR_ARROW_UP 8042     // hot spot (16, 0)
#define IDCUR_ARROW_LEFT 8045   // hot spot (0, 16)
#define IDCUR_ARROW_RIGHT 8047  // hot spot (31, 16)
#define IDCUR_ARROW_DOWN 8049   // hot spot (16, 31)
#define IDCUR_CROSSHAIR 8118    // hot spot (15, 15)

// Stock property page.
#define IDD_PROPPAGE_NAVREL 8008

// Display names of the GPS object attributes.
#define IDS_ATTR_DISPLAY_NAME 8137
#define IDS_ATTR_LONGITUDE 8056
#define IDS_ATTR_LATITUDE 8059
#define IDS_ATTR_ALTITUDE 8132
#define IDS_ATTR_COURSE 8131
#define IDS_ATTR_SPEED 8130
#define IDS_ATTR_MASTER 8037
#define IDS_ATTR_VISIBLE 8189
#define IDS_ATTR_IMAGE_FILE 8203
#define IDS_ATTR_IMAGE_COUNT 8204
#define IDS_ATTR_IMAGE_INDEX 8205
#define IDS_ATTR_TRACK_VISIBLE 8247
#define IDS_ATTR_INFO_MINIMIZED 8038
#define IDS_ATTR_SHOWING_NAME 8245

// Bitmap map: calibration dialog, location dialogs and their texts.
#define IDD_CALIBRATION 8151
#define IDC_CAL_X 8152
#define IDC_CAL_Y 8153
#define IDC_CAL_LATITUDE 8154
#define IDC_CAL_LONGITUDE 8155
#define IDC_CAL_END 10055
#define IDD_LOCATION 8156
#define IDD_LOCATION_LIST 8157
#define IDC_LOC_LONGITUDE 8152
#define IDC_LOC_LATITUDE 8153
#define IDC_LOC_ICON 8158
#define IDC_LOC_TEXT 8159
#define IDC_LOC_PREVIEW 8160
#define IDC_LOC_ADD 40022
#define IDC_LOC_SHOW 40023
#define IDC_LOC_DELETE 40024
#define IDC_LOC_LIST 40025
#define IDC_LOC_EDIT 40026
#define IDM_LOCATION_LIST 8075        // context menu of the location list
#define IDB_LOCATION_DEFAULT 8077     // default location icon, white transparent
#define IDS_LOC_COLUMN_LONGITUDE 8133
#define IDS_LOC_COLUMN_LATITUDE 8134
#define IDS_LOC_COLUMN_NAME 8137      // the same text as IDS_ATTR_DISPLAY_NAME
#define IDS_LOC_COLUMN_ICON 8138
#define IDS_CALIBRATION_NOT_SAVED 8280  // %1 the calibration file
#define IDS_LOCATIONS_NOT_SAVED 8281    // %1 the location file

// Map chooser (language libraries): dialog, its list and the entry texts.
#define IDD_MAP_CHOOSER 8141
#define IDC_MAP_CHOOSER_LIST 8170   // ComboBoxEx32
#define IDS_MAP_KIND_MAPPOINT 8163
#define IDS_MAP_KIND_MAPPLEX 8166
#define IDS_MAP_KIND_MAPPLEG 8145
#define IDS_MAP_KIND_GOOGLE 8165
#define IDS_MAP_KIND_OSM 8041
#define IDS_MAP_KIND_BITMAP 8164

// Heading of errors in GPS object configurations and rows.
#define IDS_GPS_CONFIG_ERRORS 8032

// The MappleX map is not available; the MappleG map stands in.
#define IDS_MAPPLEX_FALLBACK 8167

// Bitmap map: the picture is missing (%s the path), and the empty map's text.
#define IDS_MAP_PICTURE_MISSING 8036
#define IDS_EMPTY_MAP 8046

// Label of the second-cursor mark's tooltip (the Brisen host's own name).
#define IDS_SECOND_CURSOR_LABEL 8073
#define IDS_SECOND_CURSOR_LABEL_BRISEN 8256

// Ids of the features, one header each. Ids of our own choosing come
// from the feature's own block (see res/ids/README.md).
#include "ids/info.h"
#include "ids/commands.h"
#include "ids/readers.h"
#include "ids/figra_model.h"
#include "ids/figra_draw.h"
#include "ids/figra_control.h"
#include "ids/online.h"
#include "ids/mappoint.h"
#include "ids/mapple.h"
