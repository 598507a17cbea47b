// Resource ids of the info feature: the texts of the info window's rows and
// tooltips (their numbers are the ones hosts and language libraries know).
#pragma once

// Graphic-object rows: the label of the object's number (the same text as
// IDS_NAVREL_PPG_CAPTION).
#define IDS_INFO_NUMBER 8007
#define IDS_INFO_ANALYSIS_TITLE 8053        // title of the cursor-analysis row
#define IDS_INFO_UNNAMED_OBJECT 8069        // title of a GPS row without a name
#define IDS_INFO_UNNAMED_OBJECT_BRISEN 8257 // the same in the second host
#define IDS_INFO_ELAPSED 8127               // elapsed time between the cursors
#define IDS_INFO_TRACK_LENGTH 8128          // track length between the cursors
#define IDS_INFO_STRAIGHT 8129              // straight distance between the cursors
#define IDS_INFO_TIP_MINIMIZE 8199          // tooltips of the row header buttons
#define IDS_INFO_TIP_VISIBLE 8200
#define IDS_INFO_TIP_MASTER 8201
#define IDS_INFO_TIP_BOUND 8202             // appended when "Visible" follows a signal
#define IDS_INFO_TIP_NAME 8243
#define IDS_INFO_SEPARATOR 8246             // between a name and its value
#define IDS_INFO_TIP_TRACK 8248
#define IDS_INFO_TIP_TRACK_BOUND 8249       // appended when "TrackVisible" follows a signal
#define IDS_INFO_TIP_TRACKS_OFF 8255        // appended while tracks are not shown
