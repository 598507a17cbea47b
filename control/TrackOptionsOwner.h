// ITrackOptionsOwner: what the track-options page sees of the control whose
// track and mark settings it edits. The control implements it; tests
// implement it with a recorder. All calls are made on the GUI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "control/TrackOptions.h"
#include "framework/HostInterfaces.h"
#include "framework/HostSignalRecord.h"

class ITrackOptionsOwner {
 public:
  // The values in force; the page copies them when it is made.
  virtual const VTrackOptions& GetTrackOptions() const = 0;
  // Takes the page's values (its colour-signal references are ignored).
  virtual void ApplyTrackOptions(const VTrackOptions& options) = 0;
  virtual COLORREF GetPreviewBackgroundColor() const = 0;
  virtual void SetPreviewBackgroundColor(COLORREF colour) = 0;
  virtual bool IsMeasurementRunning() const = 0;
  virtual bool IsBrisenHost() const = 0;

  // --- Colour signals: kind 0 track, 1 mark, 2 mark fill ---
  // The record the control holds now, or null. The page asks each time it
  // needs one: the host's signal notifications replace and delete records.
  virtual VHostSignalRecord* GetColorSignalRecord(uint32_t kind) const = 0;
  // The kind that a signal the host reports as picked is bound to.
  virtual void SetPendingColorKind(uint32_t kind) = 0;
  // Binds a colour signal by name; the HRESULT of the binding. On failure
  // the kind keeps the signal it had.
  virtual HRESULT SelectColorObjectSignal(uint32_t kind, const char* name, bool flag) = 0;
  // Releases the kind's colour signal through the host.
  virtual void ReleaseColorSignal(uint32_t kind) = 0;

  // --- Host ---
  // The first connected callbacks, without a reference added; null when none.
  virtual IHostSink* GetHostSink() const = 0;
  virtual IHostSink12* GetHostSink12() const = 0;
  virtual void NotifyHostStateChanged() = 0;
  virtual void ShowHelp(uint32_t data, uint32_t command) = 0;
  // Parent of the host's signal dialogs; null without a window.
  virtual HWND GetControlWindow() const = 0;

 protected:
  // Not deleted through this interface: the control owns itself.
  ~ITrackOptionsOwner() = default;
};
