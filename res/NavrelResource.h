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
