// Figra::IObjectsController: how graphic objects reach their owner (the
// control implements it). The operations keep this order.
#pragma once

#include "figra/FigraTypes.h"

namespace Figra {

class IObjectsController {
 public:
  // The parameter's config string, a "FIGRA_SOURCE:" reference expanded
  // through the owner's sources of the asking object's file.
  virtual CString ResolveSourceReference(VParameter* parameter, VFigraObject* object) = 0;
  // Whether the drawing guarded by this question is left out in the drawing
  // context with that view mask at world y.
  virtual bool IsTextHidden(LONG viewMask, double worldY) = 0;
  // An object for a TYPE without a class of its own, owned by the caller, or
  // null.
  virtual VFigraObject* CreateExternalObject(VFigraType type, VOleControl* hostControl,
                                             const CString& baseDirectory, int index,
                                             const CString& key) = 0;

 protected:
  ~IObjectsController() = default;
};

}  // namespace Figra
