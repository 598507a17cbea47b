// IInfoWndOwner: what the info window, its rows and its analysis updater see
// of the control that owns them. The control implements it; tests implement
// it with a recorder. Every call is made on the GUI thread, except the three
// that say the updater's thread may call them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "framework/HostInterfaces.h"
#include "platform/CString.h"

class VGPSObject;
class VMapWnd;
namespace Figra {
class VFigraObject;
}

class IInfoWndOwner {
 public:
  // The control's first lock (GPS objects, painting) and second lock
  // (graphic objects and the analysis). The second is taken on the
  // updater's thread too.
  virtual CRITICAL_SECTION& GetObjectsLock() = 0;
  virtual CRITICAL_SECTION& GetFigraLock() = 0;
  // The host's main callback, or null; called on the updater's thread too.
  virtual IHostSink* GetHostSink() const = 0;
  virtual IHostSink12* GetHostSink12() const = 0;
  // Counts measurement starts and stops: the recording the host gives can
  // only have changed when this did. Read on the updater's thread too.
  virtual uint32_t GetRecordingGeneration() const = 0;

  // --- State of the control ---
  // The control's window (focus tests, the focus after a click); null
  // while it has none.
  virtual HWND GetControlWindow() const = 0;
  virtual bool IsBrisenHost() const = 0;
  virtual bool IsTrackDisplayed() const = 0;
  virtual bool IsInfoDisplayed() const = 0;
  virtual bool IsMeasurementRunning() const = 0;
  // Telephone country code of the user-interface language (1, 49, 81).
  virtual int32_t GetLanguageCode() const = 0;
  virtual VMapWnd* GetMapWindow() const = 0;
  virtual VGPSObject* GetMasterObject() const = 0;

  // --- What the info window shows and changes ---
  // The objects the overlay draws emphasised; null clears.
  virtual VGPSObject* GetHighlightedGpsObject() const = 0;
  virtual void SetHighlightedGpsObject(VGPSObject* object) = 0;
  virtual Figra::VFigraObject* GetHighlightedFigraObject() const = 0;
  virtual void SetHighlightedFigraObject(Figra::VFigraObject* object) = 0;
  // Makes object the master (its rows are rebuilt through the window).
  virtual void SetMasterObject(VGPSObject* object) = 0;
  // The map window rebuilds the pixel track of object.
  virtual void RedrawTracks(VGPSObject* object) = 0;
  // Recomputes the objects' pixel positions and tracks and repaints the
  // overlay (hdc and rect null: no foreign picture).
  virtual void RefreshObjectsOnMap(HDC hdc, const RECT* rect, bool keepPositions) = 0;
  // Repaints the control, and with it the overlay and the info window.
  virtual void InvalidateControl(bool erase) = 0;
  // Tells the host that something it keeps with its configuration changed.
  virtual void NotifyHostStateChanged() = 0;
  // Opens the signal assignment for the user.
  virtual void AssignSignals() = 0;
  // A help request (help data, help command).
  virtual void ShowHelp(uint32_t data, uint32_t command) = 0;

  // --- Texts ---
  // The text of an attribute's value (now, or at time).
  virtual CString GetAttributeValueText(const VGPSObject* object, const char* key,
                                        std::optional<int64_t> time) = 0;
  // The tooltip descriptions of a GPS object and of a graphic object.
  virtual CString DescribeGpsObject(const VGPSObject* object) = 0;
  virtual CString DescribeFigraObject(Figra::VFigraObject* object) = 0;

 protected:
  // Not deleted through this interface: the control owns itself.
  ~IInfoWndOwner() = default;
};

// Leaves one of the owner's locks, entered before, at the end of a scope:
// whatever happens in a paint or a pass, the lock is given back.
class VLeaveOnExit {
 public:
  explicit VLeaveOnExit(CRITICAL_SECTION& lock) : m_lock(lock) {}
  ~VLeaveOnExit() { LeaveCriticalSection(&m_lock); }
  VLeaveOnExit(const VLeaveOnExit&) = delete;
  VLeaveOnExit& operator=(const VLeaveOnExit&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};
