// NAVREL_UI_EXPORT: marks the UI classes that the module exports to other
// modules of the product family. The static library that holds them is also
// linked into tests and tools, where the mark does no harm.
#pragma once

#define NAVREL_UI_EXPORT __declspec(dllexport)
