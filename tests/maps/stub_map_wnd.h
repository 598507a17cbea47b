// StubMapWnd: a map back-end without a map, for tests and benchmarks that
// need a VMapWnd and override only what they look at. Every operation does
// nothing; positions convert to pixel (0, 0).
#pragma once

#include "maps/MapWnd.h"

class StubMapWnd : public VMapWnd {
 public:
  StubMapWnd() : VMapWnd(nullptr, CString()) {}
  StubMapWnd(IMapWndOwner* owner, const CString& directory) : VMapWnd(owner, directory) {}

  bool OnUpdateMapCommand(CCmdUI*) override { return false; }
  bool OnMapCommand(UINT) override { return false; }
  void SaveSettings(CMapStringToString*) override {}
  void LoadSettings(CMapStringToString*) override {}
  CString GetVendor() override { return CString(); }
  CString GetVersion() override { return CString(); }
  void MapScroll(int) override {}
  void ZoomIn() override {}
  void ZoomOut() override {}
  int32_t GetZoomLevel() override { return -1; }
  void SetZoomLevel(int32_t level, bool useLevel) override { VMapWnd::SetZoomLevel(level, useLevel); }
  void GeoToClient(int32_t, int32_t, int32_t* x, int32_t* y) override {
    if (x) *x = 0;
    if (y) *y = 0;
  }
  void SetCenter(int32_t, int32_t) override {}
  void GetMapScreenRect(RECT*) override {}
  bool MoveMap(int32_t, int32_t) override { return false; }
  bool GetCenter(int32_t*, int32_t*) override { return false; }
  void UpdateObjectPositions() override {}
  void ZoomToTrack(const CList<VGPSPosition>*) override {}
  void DrawPosition(int32_t, int32_t, int64_t, VGPSTrack*) override {}
  void DrawObjects(VGPSObject*) override {}
  void DrawMapImage(HDC, const RECT*) override {}
};
