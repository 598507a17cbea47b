// Resource ids of the figra_draw feature.
#pragma once

// Given by the graphic objects: the substitute picture of bitmap objects.
#define IDB_FIGRA_SUBSTITUTE 10
