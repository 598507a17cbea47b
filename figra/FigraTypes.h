// Basic types and containers of the graphic objects that their users share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"

class VOleControl;
class VIniFile;

namespace Figra {

// The TYPE number of an object kind, as the template file gives it.
typedef LONG VFigraType;

// One segment of a row of world segments: its world ends, and their view
// pixels (the truncated view points) as the caller transformed them.
struct VViewSegment {
  double world1[3];  // x, y, z
  double world2[3];
  int32_t x1, y1, x2, y2;
};

class VFigraObject;
class VParameter;
class VSource;
class VObjectSelection;
class VFigraDC;
struct VDrawContext;
class IObjectsController;

// The owners' lists; the owner deletes the elements.
using VFigraObjectArray = CArray<VFigraObject*, VFigraObject*>;
using VSourceArray = CArray<VSource*, VSource*>;
using VObjectSelectionArray = CArray<VObjectSelection*, VObjectSelection*>;

// (display name, value text) pairs of the custom parameters.
using VStringPairList = std::vector<std::pair<CString, CString>>;

// Kind code of a key-list entry (numeric 4, custom 5, text 6, array 7, the
// plain settings below 4).
using IniKeyKind = int;

// (kind, INI key) entries of an object's property list.
using VIniKeyList = std::vector<std::pair<IniKeyKind, CString>>;

// Deletes every element an owner's list holds and empties the list (a
// CArray of the lists above, or a std::vector of pointers).
template <class List>
void DeleteAll(List& items) {
  for (auto* item : items) delete item;
  if constexpr (requires { items.RemoveAll(); }) {
    items.RemoveAll();
  } else {
    items.clear();
  }
}

}  // namespace Figra
