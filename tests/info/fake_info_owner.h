// A recording stand-in for the control behind the info window, its rows
// and its updater: real locks, switchable state, counters of the calls the
// window makes, and value texts made from the key and the time.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gps/GPSObject.h"
#include "info/InfoWndOwner.h"
#include "platform/Collections.h"

namespace InfoTest {

// The window and its rows ask through the interface, and a test sets the public fields behind the
// answers directly and reads the counters afterwards. No method here takes either lock; the locks
// are only handed out. Object pointers are stored as given and never freed here, so the objects
// must outlive their use by a test.
class FakeInfoOwner : public IInfoWndOwner {
 public:
  FakeInfoOwner() {
    InitializeCriticalSection(&objectsLock);
    InitializeCriticalSection(&figraLock);
  }
  // The window holding these locks by reference must be gone by now, since a critical section may
  // not be used once deleted.
  ~FakeInfoOwner() {
    DeleteCriticalSection(&figraLock);
    DeleteCriticalSection(&objectsLock);
  }
  // A CRITICAL_SECTION may be neither copied nor moved, so the owner stays where it was made.
  FakeInfoOwner(const FakeInfoOwner&) = delete;
  FakeInfoOwner& operator=(const FakeInfoOwner&) = delete;

  CRITICAL_SECTION& GetObjectsLock() override { return objectsLock; }
  CRITICAL_SECTION& GetFigraLock() override { return figraLock; }
  IHostSink* GetHostSink() const override { return sink; }
  IHostSink12* GetHostSink12() const override { return sink12; }
  uint32_t GetRecordingGeneration() const override { return generation; }
  HWND GetControlWindow() const override { return controlWindow; }
  bool IsBrisenHost() const override { return brisen; }
  bool IsTrackDisplayed() const override { return tracksShown; }
  bool IsInfoDisplayed() const override { return infoDisplayed; }
  bool IsMeasurementRunning() const override { return measuring; }
  int32_t GetLanguageCode() const override { return language; }
  VMapWnd* GetMapWindow() const override { return nullptr; }
  VGPSObject* GetMasterObject() const override { return master; }
  VGPSObject* GetHighlightedGpsObject() const override { return highlightedGps; }
  void SetHighlightedGpsObject(VGPSObject* object) override { highlightedGps = object; }
  Figra::VFigraObject* GetHighlightedFigraObject() const override { return highlightedFigra; }
  void SetHighlightedFigraObject(Figra::VFigraObject* object) override {
    highlightedFigra = object;
  }
  // Moves the master flag along with the pointer. The callback comes last, so a rebuild started
  // there already reads the new master and both flags as they stand. From alpha to bravo, alpha
  // loses the flag, then bravo gets it. Null leaves no master, and passing the current master
  // still counts as a change.
  void SetMasterObject(VGPSObject* object) override {
    ++masterChanges;
    if (master) master->SetMaster(false);
    master = object;
    if (master) master->SetMaster(true);
    if (onMasterChanged) onMasterChanged();
  }
  void RedrawTracks(VGPSObject* object) override { redrawnTracks.push_back(object); }
  void RefreshObjectsOnMap(HDC, const RECT*, bool) override { ++mapRefreshes; }
  void InvalidateControl(bool) override { ++controlInvalidations; }
  void NotifyHostStateChanged() override { ++notifications; }
  void AssignSignals() override { ++assignments; }
  void ShowHelp(uint32_t data, uint32_t command) override {
    help.push_back({data, command});
  }
  // Gives a text that differs by key and time, so that a changed time shows up in what is drawn:
  // key "Speed" at 1500 gives "Speed@1500", and without a time "Speed@-1". Texts longer than 63
  // characters are cut by the buffer.
  CString GetAttributeValueText(const VGPSObject* object, const char* key,
                                std::optional<int64_t> time) override {
    char text[64];
    std::snprintf(text, sizeof(text), "%s@%lld", key, static_cast<long long>(time.value_or(-1)));
    // The key is copied into a string, so it can be compared after the caller's buffer has gone;
    // the object is kept as a bare pointer.
    valueRequests.push_back(ValueRequest{object, key, time.value_or(-1)});
    return text;
  }
  CString DescribeGpsObject(const VGPSObject* object) override {
    return object ? CString("object ") + object->GetDisplayName() : CString();
  }
  CString DescribeFigraObject(Figra::VFigraObject*) override { return figraDescription; }

  CRITICAL_SECTION objectsLock;
  CRITICAL_SECTION figraLock;
  IHostSink* sink = nullptr;
  IHostSink12* sink12 = nullptr;
  uint32_t generation = 0;
  HWND controlWindow = nullptr;
  bool brisen = false;
  bool tracksShown = true;
  bool infoDisplayed = true;
  bool measuring = false;
  int32_t language = 1;
  VGPSObject* master = nullptr;
  VGPSObject* highlightedGps = nullptr;
  Figra::VFigraObject* highlightedFigra = nullptr;
  CString figraDescription;
  // Runs inside SetMasterObject (the control rebuilds the rows there).
  std::function<void()> onMasterChanged;

  int masterChanges = 0;
  std::vector<VGPSObject*> redrawnTracks;
  int mapRefreshes = 0;
  int controlInvalidations = 0;
  int notifications = 0;
  int assignments = 0;
  struct Help {
    uint32_t data;
    uint32_t command;
  };
  std::vector<Help> help;
  struct ValueRequest {
    const VGPSObject* object;
    std::string key;
    int64_t time;
  };
  std::vector<ValueRequest> valueRequests;
};

// A GPS object list whose entry 0 is the second-cursor marker; it owns the
// objects.
class ObjectList {
 public:
  // The marker goes in first and Add appends at the tail, which keeps it at entry 0 as long as
  // objects are added through Add.
  ObjectList() {
    marker = Add(0, 0);
    marker->SetSecondCursorMarker(true);
  }
  ~ObjectList() {
    // GetNext hands back the object and moves the position on. This frees the objects only; the
    // nodes go with the list.
    for (POSITION pos = list.GetHeadPosition(); pos;) delete list.GetNext(pos);
  }
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  // The returned pointer is for use only, as the list deletes the object. Longitude comes before
  // latitude, and without a name the object keeps the one it was constructed with.
  VGPSObject* Add(int32_t longitude, int32_t latitude, const char* name = nullptr) {
    auto* object = new VGPSObject(longitude, latitude, true);
    if (name) object->SetDisplayName(name);
    list.AddTail(object);
    return object;
  }

  CList<VGPSObject*, VGPSObject*> list{10};
  VGPSObject* marker = nullptr;
};

}  // namespace InfoTest
