// VGpsInfoObject: the info window's row of one GPS object: a header with the
// object's buttons and title, its icon and five value lines.
// VAnalysisInfoObject: the row of the cursor analysis (elapsed time,
// straight distance, track length).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "info/LegendObject.h"

class IInfoWndOwner;
class VGPSObject;

class VGpsInfoObject : public VBaseLegendObject {
 public:
  // object is borrowed; the legend transformation goes over mapWindow
  // (borrowed, may be null).
  VGpsInfoObject(HWND ownerWindow, VMapWnd* mapWindow, const VInfoRowResources& resources,
                 VGPSObject* object);
  ~VGpsInfoObject() override;

  int32_t GetHeight(HDC dc) override;
  virtual Figra::VCoordTransformation* GetTransformation();

  // The header buttons: 5, 1, 2, 4, 3; the second-cursor marker's row has
  // no master, track or name button, and in the second host no row has a
  // master or track button.
  void AddButtons(bool inBrisenHost);
  // The control whose values the lines show (borrowed; null: no lines).
  void SetControl(IInfoWndOwner* owner) { m_pOwner = owner; }
  VGPSObject* GetObject() const { return m_pObject; }

  // The five value lines from rect's top down, each rect's height.
  void DrawValueLines(HDC dc, RECT rect);
  // The colour of a key's line at time: the value of the row object's
  // signal, black without one.
  COLORREF GetLineColor(const char* key, int64_t time) const;
  // The object's image frame, scaled down to fit rect (never enlarged),
  // centred, and cut at rightLimit.
  void DrawIcon(HDC dc, const RECT& rect, int32_t rightLimit);

 protected:
  bool HasSubject() const override { return m_pObject != nullptr; }
  void DrawContent(HDC dc, const RECT& h, const RECT& rect) override;
  bool DescribeLook(std::string& look, size_t& still) override;
  // The value lines.
  void DrawMoving(HDC dc, const RECT& h) override;

 private:
  // What the value lines show; false without them (no control, no values
  // object).
  bool ValueLines(CString (&texts)[5], COLORREF (&colours)[5]) const;
  static void DrawLines(HDC dc, RECT rect, const CString (&texts)[5], const COLORREF (&colours)[5]);
  CString Title() const;

  // What DescribeLook found, for the paint that follows it.
  struct Look {
    CString title;
    bool lines = false;
    CString texts[5];
    COLORREF colours[5] = {};
  };
  Look m_look;
  VGPSObject* m_pObject;
  std::unique_ptr<VGpsCoordTransformation> m_transformation;
  IInfoWndOwner* m_pOwner = nullptr;
};

class VAnalysisInfoObject : public VBaseLegendObject {
 public:
  // results is the window's record (borrowed).
  VAnalysisInfoObject(HWND ownerWindow, const VInfoRowResources& resources,
                      VAnalysisResults* results);
  ~VAnalysisInfoObject() override;

  int32_t GetHeight(HDC dc) override;

 protected:
  bool HasSubject() const override { return m_pResults != nullptr; }
  void DrawContent(HDC dc, const RECT& h, const RECT& rect) override;
  bool DescribeLook(std::string& look, size_t& still) override;

 private:
  // The three lines as the paint shows them.
  void FormatLines(CString (&lines)[3]) const;

  CString m_lines[3];  // what DescribeLook found
  VAnalysisResults* m_pResults;
  BITMAP m_iconInfo{};
};
