// Resource ids of the online feature.
#pragma once

// The online map's option page (language libraries).
#define IDD_ONLINE_MAP_OPTIONS 8250       // dialog template of the page
#define IDS_ONLINE_TILES_FOLDER_TITLE 8252  // title of the tile-folder picker
#define IDC_ONLINE_MAP_ONLINE 8111        // radio button: tiles from the Internet
#define IDC_ONLINE_MAP_OFFLINE 8112       // radio button: tiles from a folder
#define IDC_ONLINE_TILES_PATH 10050       // edit: the tile folder
#define IDC_ONLINE_TILES_BROWSE 10051     // button: pick the tile folder
#define IDC_ONLINE_MAP_GROUP 10054        // group box around the choice
