// A bare control for the graphic objects' tests and benchmark: just what
// VOleControl leaves open, so the fake host can connect to its points.
#pragma once

#include "framework/VOleControl.h"

namespace FigraTest {

class TestControl : public VOleControl {
 public:
  HRESULT GetClassID(LPCLSID clsid) override {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  UINT GetUserTypeNameID() override { return 8001; }
  DWORD GetMiscStatus() override { return 0; }
};

}  // namespace FigraTest
