// The graphic-object declarations that the control, the overlay and the info
// window build on: the objects-controller interface can be implemented as
// declared, and a draw context starts empty.
#include <gtest/gtest.h>

#include "figra/FigraDC.h"
#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/ObjectsController.h"

namespace {

class NoExternalObjects : public Figra::IObjectsController {
 public:
  CString ResolveSourceReference(Figra::VParameter*, Figra::VFigraObject*) override {
    return CString("DEVICE:CAN1:$Speed$Msg");
  }
  bool IsTextHidden(LONG, double) override { return false; }
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType, VOleControl*, const CString&, int,
                                            const CString&) override {
    return nullptr;
  }
};

TEST(FigraDeclarations, ControllerIsCalledThroughTheInterface) {
  NoExternalObjects owner;
  Figra::IObjectsController* controller = &owner;
  EXPECT_EQ(controller->ResolveSourceReference(nullptr, nullptr), CString("DEVICE:CAN1:$Speed$Msg"));
  EXPECT_FALSE(controller->IsTextHidden(0xFFFF, 48.0));
  EXPECT_EQ(controller->CreateExternalObject(41, nullptr, CString(), 1, CString("File.0/Object.0")),
            nullptr);
}

TEST(FigraDeclarations, DrawContextStartsEmpty) {
  const Figra::VDrawContext context;
  EXPECT_TRUE(context.dcs.empty());
  EXPECT_TRUE(context.viewMasks.empty());
  EXPECT_EQ(context.selectedObject, nullptr);
  EXPECT_TRUE(context.baseDirectory.IsEmpty());
  EXPECT_EQ(context.time, 0);
  EXPECT_FALSE(context.live || context.valuesUpdated || context.invertColours);
}

}  // namespace
