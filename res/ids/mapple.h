// Resource ids of the mapple feature: the MappleX and MappleG option pages,
// the MappleG map's empty-map text, and the MappleX location texts of our
// own (block 38000-38999).
#pragma once

// MappleX option page (child dialog) and its controls.
#define IDD_MAPPLEX_OPTIONS 8162
#define IDC_MAPPLE_STYLE_LABEL 10028  // the style list's label (MappleX) or frame (MappleG)
#define IDC_MAPPLE_STYLES 8171        // ComboBoxEx32 of the map styles
#define IDC_MAPPLEX_LABEL_GROUP 10016
#define IDC_MAPPLEX_FONT_SIZE 8172
#define IDC_MAPPLEX_TEXT_COLOUR 8173  // static, reports clicks
#define IDC_MAPPLEX_BACK_COLOUR 8174  // static, reports clicks
#define IDC_MAPPLEX_TEXT_STYLE_1 8175
#define IDC_MAPPLEX_TEXT_STYLE_2 8176
#define IDC_MAPPLEX_TEXT_STYLE_0 8177

// MappleG option page (child dialog).
#define IDD_MAPPLEG_OPTIONS 8195

// The text beside the MappleG map's empty-map symbol.
#define IDS_MAPPLEG_EMPTY_MAP 8196

// A typed location lies outside the range of longitudes (%1 the least,
// %2 the largest value) or of latitudes.
#define IDS_MAPPLEX_LONGITUDE_RANGE 38000
#define IDS_MAPPLEX_LATITUDE_RANGE 38001
