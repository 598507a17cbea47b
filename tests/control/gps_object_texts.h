// Adding a GPS object as the host does: AddGpsObject with its "key=value"
// texts in a VT_ARRAY | VT_BSTR; and finding an object by its handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "control/NavrelCtrl.h"
#include "platform/OleTypes.h"
#include "tests/support/VariantLines.h"

namespace ControlTesting {

// The new object's handle, 0 when the control refused it.
inline uint32_t AddGpsObjectWithTexts(CNavrelCtrl* ctrl, const std::vector<const char*>& texts) {
  VARIANT v = TestSupport::LinesVariant({texts.begin(), texts.end()}, CP_ACP);
  const uint32_t handle = ctrl->AddGpsObject(v);
  VariantClear(&v);
  return handle;
}

// The control's object with this handle; null for 0 or a handle it does not have.
inline VGPSObject* GpsObjectOfHandle(CNavrelCtrl* ctrl, uint32_t handle) {
  if (handle == 0) return nullptr;
  for (POSITION pos = ctrl->GetGpsObjects().GetHeadPosition(); pos;) {
    VGPSObject* object = ctrl->GetGpsObjects().GetNext(pos);
    if (object->GetHandle() == handle) return object;
  }
  return nullptr;
}

}  // namespace ControlTesting
