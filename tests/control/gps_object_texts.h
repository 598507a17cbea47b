// Adding a GPS object as the host does: AddGpsObject with its "key=value"
// texts in a VT_ARRAY | VT_BSTR.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "control/NavrelCtrl.h"
#include "platform/OleTypes.h"

namespace ControlTesting {

// The new object's handle, 0 when the control refused it.
inline uint32_t AddGpsObjectWithTexts(CNavrelCtrl* ctrl, const std::vector<const char*>& texts) {
  CStringArray items;
  for (const char* text : texts) items.Add(text);
  VARIANT v;
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = Base::MakeBstrArray(items, CP_ACP);
  const uint32_t handle = ctrl->AddGpsObject(v);
  VariantClear(&v);
  return handle;
}

}  // namespace ControlTesting
