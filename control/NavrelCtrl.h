// CNavrelCtrl: the one ActiveX control of the module. This header holds the
// object with its fields in declared order; its life cycle and framework
// overrides are in NavrelCtrlLife.cpp. The host interfaces, configuration,
// commands, cursors and graphic objects arrive in files of their own.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "control/HostControlInterfaces.h"
#include "control/TrackOptions.h"
#include "control/TrackOptionsOwner.h"
#include "figra/FigraControl.h"
#include "figra/FigraTypes.h"
#include "figra/ObjectsController.h"
#include "framework/HostSignalRecord.h"
#include "framework/PropertyPageWrapper.h"
#include "framework/VOleControl.h"
#include "gps/GPSObject.h"
#include "info/InfoWndOwner.h"
#include "gps/GPSPosition.h"
#include "maps/MapTypes.h"
#include "maps/MapWndOwner.h"
#include "platform/Collections.h"
#include "platform/CString.h"

class VInfoWnd;
class VMapWnd;
class VLayeredWndHolder;
class VSignalMappingDlg;
class VOlePropertyPage;
class VFileWatch;
struct VFileWatchSignature;


// Signal source texts: "TYPE:field:field...". The outputs start empty and the
// flag false; the type decides how many fields follow and where they go
// (DEVICE device, signal, flag "P"; FILE four fields; SCRIPT and
// DOTNETSCRIPT three; CONSTANT two, swapped; any other one, into field 2).
void ParseSignalSource(const char* source, CString& type, CString& field1, CString& field2,
                       CString& field3, CString& field4, bool& flag);
// printf into buffer (size bytes), always zero-terminated: the characters
// written, size - 1 when cut, 0 (empty text where possible) without format,
// buffer or room.
int SafeFormat(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 3, 4)));

class CNavrelCtrl : public VOleControl,
                    public Figra::IObjectsController,
                    public IMapWndOwner,
                    public IPageHostOwner,
                    public ITrackOptionsOwner,
                    public IInfoWndOwner,
                    public Figra::IFigraControl {
 public:
  CNavrelCtrl();
  ~CNavrelCtrl() override;

  // The factory's creation function: a new control with its creator's reference.
  static CCmdTarget* CreateObject();

  // --- Framework overrides ---
  HRESULT GetClassID(LPCLSID pClsid) override;
  UINT GetUserTypeNameID() override;
  DWORD GetMiscStatus() override;
  LPCLSID GetPropPageIDs(ULONG& cPropPages) override;
  HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) override;
  void OnDraw(HDC hdc, const RECT& rcBounds, const RECT& rcInvalid) override;

  // --- Figra::IObjectsController ---
  CString ResolveSourceReference(Figra::VParameter* parameter, Figra::VFigraObject* object) override;
  // Object texts are always drawn.
  bool IsTextHidden(LONG viewMask, double worldY) override;
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType type, VOleControl* hostControl,
                                            const CString& baseDirectory, int index,
                                            const CString& key) override;

  // --- Accessors ---
  CRITICAL_SECTION& GetObjectsLock() override { return m_objectsLock; }
  CRITICAL_SECTION& GetFigraLock() override { return m_figraLock; }
  const CString& GetMappingFileName() const { return m_mappingFile; }
  int32_t GetLanguageCode() const override { return m_languageCode; }
  const CString& GetHostDirectory() const override { return m_hostDirectory0; }
  const CString& GetHostDirectory1() const { return m_hostDirectory1; }
  const CString& GetHostDirectory3() const { return m_hostDirectory3; }
  const CString& GetModuleDirectory() const { return m_moduleDirectory; }
  const CString& GetDefaultTemplatePath() const { return m_defaultTemplatePath; }
  bool IsMeasurementRunning() const override { return m_measurementRunning; }
  bool IsBrisenHost() const override { return m_isBrisen; }
  bool IsTrackDisplayed() const { return m_displayTrack; }
  bool IsInfoDisplayed() const { return m_displayInfo; }
  bool IsConfigurationLoaded() const { return m_configurationLoaded; }
  bool IsFigraInversionEnabled() const { return !m_disableFigraObjectInversion; }
  bool IsMapTooltipEnabled() const { return !m_disableMapTooltip; }
  Maps::Map GetMapType() const { return m_mapType; }
  VMapWnd* GetMapWindow() const { return m_pMapWnd; }
  const VGPSPosition& GetMapCenterPoint() const { return m_mapCenterPoint; }
  const VGPSPosition& GetMapFirstCorner() const { return m_mapFirstCorner; }
  const VGPSPosition& GetMapSecondCorner() const { return m_mapSecondCorner; }
  COLORREF GetPreviewBackgroundColor() const override { return m_previewBackgroundColor; }
  void SetPreviewBackgroundColor(COLORREF colour) override { m_previewBackgroundColor = colour; }
  uint32_t GetCursorMode() const { return m_cursorMode; }
  int32_t GetZoomLevel() const { return m_zoomLevel; }
  const CString& GetTitle() const { return m_title; }
  void SetPendingColorKind(uint32_t kind) override { m_pendingColorKind = kind; }
  VGPSObject* GetMasterObject() const { return m_pMasterObject; }
  VGPSObject* GetSecondCursorObject() const { return m_pSecondCursorObject; }
  VGPSObject* GetHighlightedGpsObject() const { return m_pHighlightedGpsObject; }
  void SetHighlightedGpsObject(VGPSObject* object) { m_pHighlightedGpsObject = object; }
  Figra::VFigraObject* GetHighlightedFigraObject() const { return m_pHighlightedFigraObject; }
  void SetHighlightedFigraObject(Figra::VFigraObject* object) { m_pHighlightedFigraObject = object; }
  Figra::VFigraObject* GetFollowedFigraObject() const { return m_pFollowedFigraObject; }
  const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& GetDisplayList() const {
    return m_displayList;
  }
  // Entry 0 is the second-cursor object; loops over GPS objects start at 1.
  CList<VGPSObject*, VGPSObject*>& GetGpsObjects() { return m_gpsObjects; }
  // The colour-signal record of kind 0 track, 1 mark, 2 mark fill, or null.
  VHostSignalRecord* GetColorSignalRecord(uint32_t kind) const override;
  // Takes ownership of a colour-signal record of a kind (the old one goes).
  void SetColorSignalRecord(uint32_t kind, VHostSignalRecord* record);

  // Stores a host directory of kind 0, 1 or 3; false for any other kind.
  bool SetHostDirectory(const CString& text, uint32_t kind);
  // True when hWnd is the control's window or lies below it; false for null.
  bool IsOwnWindow(HWND hWnd) const;

  // The tooltip text of a host binding (host id, type): the first GPS object
  // attribute bound to it, else the colour signal it names; empty otherwise.
  CString GetToolTipText(uint32_t hostId, uint32_t type);
  // Releases the host bindings of the GPS objects (of the master only, when
  // masterOnly) and empties their binding tables; true.
  bool ReleaseObjectBindings(bool masterOnly);
  // Releases the colour signal of a kind through the host and forgets it.
  void ReleaseColorSignal(uint32_t kind) override;
  // In the second host the host releases its resources: the child windows go
  // and the colour-signal records are dropped without calling the host.
  void ReleaseHostBindings();
  // Releases every GPS-object and colour-signal binding through the host
  // while it is still connected: when the container takes its site away and
  // at the final release.
  void ReleaseAllHostBindings();
  void OnSetClientSite() override;
  void OnFinalRelease() override;

  // --- GPS objects from host signals (NavrelCtrlGps.cpp) ---
  // Appends an object to the GPS object list (owned from now on) and gives
  // it a handle: nonzero, unique among the live objects.
  void AppendGpsObject(VGPSObject* object);
  // A new object from "key=value" texts (a list of lines as
  // Base::ReadVariantLines reads it): each value is offered to the host as a
  // signal, else taken as a constant. Takes both locks. The new object's
  // handle, 0 when none was made (no host, no list of lines).
  uint32_t AddGpsObject(const VARIANT& attributes);
  // Removes the object with this handle, releasing its bindings; nothing for
  // 0, an unknown handle or without IHostSink12. Takes both locks.
  void RemoveGpsObject(uint32_t handle);
  // Binds an attribute of object to the host signal a source text names,
  // under the object's qualified name ("CheckOnly" appended for a check).
  // True when the host bound it; the caller releases a check-only binding.
  bool BindAttributeToSignal(VGPSObject* object, const char* source, const char* key,
                             bool checkOnly);
  // Reads the current values of the object's bound signals and sets its time
  // to t. True when the display must follow. The caller holds the first lock.
  bool ReadObjectValues(VGPSObject* object, int64_t time);
  // Reads the object's bound signals at time t (the second-cursor marker
  // reads the master's). True when any read failed. The caller holds the
  // first lock.
  bool ReadObjectValuesAt(int64_t time, VGPSObject* object);
  // The value of a host signal at t (next sample, else nearest, else the
  // current value); value is written only on success.
  bool ReadSignalValueAt(uint32_t hostId, int64_t time, double* value);
  // The text of an attribute's value: the host's text of a bound signal (now
  // or at time), else the object's value text for the five GPS keys, else
  // empty.
  CString GetAttributeValueText(const VGPSObject* object, const char* key) {
    return GetAttributeValueText(object, key, std::nullopt);
  }
  // One "name: value" line per attribute, at most 1024 characters; empty for
  // null and for the second-cursor marker.
  CString DescribeGpsObject(const VGPSObject* object) override;
  // One "name: value" line per property of a graphic object; empty for null.
  CString DescribeFigraObject(Figra::VFigraObject* object) override;
  // Lets the map window recompute the objects' screen positions.
  void UpdateScreenPositions();
  // Makes object the master; with null the first object (or a new default
  // object) becomes it.
  void SetMasterObject(VGPSObject* object) override;
  // The host picked a signal: an open signal-mapping form takes it, else it
  // is a colour signal of the pending kind. *handled := 1 when the control
  // took it, else untouched.
  void OnSignalSelected(uint32_t hostId, uint32_t unused, ULONG* handled);

  // --- Signal sources, object rows, colour signals (NavrelCtrlSources.cpp) ---
  // The 22-field row of an object; empty for null.
  CString ExportGpsObjectRow(const VGPSObject* object);
  // Takes a 22-field row into object; any other row changes nothing (false).
  bool ImportGpsObjectRow(VGPSObject* object, const char* row);
  // Retargets the signals of a row to the host's current GPS source; errors
  // lists the signals the source lacks. True when all were found or there is
  // no current source; false when refused.
  bool RestoreGpsObjects(CString& row, CString& errors);
  // Binds every object to the host's current GPS source (a default master
  // first when there is none). False when a host interface is missing.
  bool InitializeGpsObjects();
  // Notes the master's source file from its "GPS_x" binding.
  void RememberMasterSourceFile();
  // Binds a colour signal of a kind (0 track, 1 mark, 2 mark fill) by name.
  // The binding's HRESULT; E_FAIL without host, name or a valid kind. On
  // failure the previous colour signal of the kind stays.
  HRESULT SelectColorObjectSignal(uint32_t kind, const char* name, bool flag) override;
  // Rebinds a colour record to the signal that now has hostId; returns the
  // record in force (stored back in the record's slot when it is one of the
  // control's). A record that could not be rebound comes back unbound (id 0).
  VHostSignalRecord* RebindColorSignal(VHostSignalRecord* record, uint32_t hostId);
  const CString& GetSourceDeviceName() const { return m_sourceDeviceName; }
  const CString& GetSourceFileName() const { return m_sourceFileName; }
  const CString& GetSourceSecondProperty() const { return m_sourceSecondProperty; }

  // --- Signal assignment (NavrelCtrlSignalMapping.cpp) ---
  // Command 40027: the signal-mapping form over the GPS objects, its answer
  // applied. Both locks and the host's signal-mapping bracket for the whole
  // run. Nothing in the second host, while measuring, when the host forbids
  // configuring, without IHostSink or IHostSink12, or while the form is open.
  void AssignSignals() override;
  VSignalMappingDlg* GetSignalMappingDlg() const { return m_pSignalMappingDlg; }

  // --- Configuration exchange (NavrelCtrlConfig*.cpp) ---
  VTrackOptions& GetTrackOptions() { return m_trackOptions; }
  const VTrackOptions& GetTrackOptions() const override { return m_trackOptions; }
  // The configuration list: "key=value" lines in writing order.
  void BuildConfigurationLines(CStringArray& lines);
  // Reads configuration lines (the caller holds the first lock).
  void ReadConfigurationLines(const CStringArray& lines);
  // The GPS-object configuration lines of the listed objects and colours.
  void BuildGpsObjectConfigurationLines(CStringArray& lines);
  // Applies the GPS-object configuration the host handed over; with
  // colorsOnly only its colour-signal lines. Takes both locks.
  void ApplyGpsObjectConfiguration(bool colorsOnly);
  // Gives the master object one attribute: a signal the host binds, else a
  // constant.
  void ApplyMasterAttribute(const char* key, const char* text);
  // Takes the map window's zoom level when it has one.
  void UpdateZoomLevel();

  // --- Track building (NavrelCtrlTracks.cpp) ---
  // While measuring: appends to every track the samples the host recorded
  // after the track's last time, thinned and bounded by the track options.
  void UpdateTracksFromHost();
  // Under the first lock, only while no measurement runs: the rebuild with
  // the track granularity. True when any track was rebuilt or emptied.
  bool RebuildTracks();
  // Rebuilds from the whole recording every track whose first recorded
  // position or source changed. False without map window or IHostSink.
  bool RebuildTracksFromRecording(int32_t granularityMs);
  // Stores the recording's first position (x, y micro-degrees) and source
  // name (of host id) in track; true when either changed.
  bool IsTrackSourceChanged(double x, double y, uint32_t hostId, VGPSTrack* track);
  // The map window rebuilds the pixel track of object (every object for null).
  void RedrawTracks(VGPSObject* object) override;
  // The painting road: extends or rebuilds the tracks, then the overlay and
  // the info window repaint. Only with map window and overlay.
  void RefreshTracksAndOverlay();
  void RefreshInfoWindow();
  // Steps both readers (0 = none) to their next samples and keeps them
  // together; next := the later time. Outputs of failed steps are not used.
  void StepHistoryPair(HostHistoryReader readerX, HostHistoryReader readerY, int64_t t,
                       int64_t* next, HRESULT* statusX, HRESULT* statusY);
  // Brings the master (cursor 1) or the second-cursor marker (cursor 2) into
  // view; true when the map moved.
  bool AutoScrollToObject(uint32_t cursor);

  // --- Measurement cursors and keyboard (NavrelCtrlCursors.cpp) ---
  // Moves cursor 1 (master: reads every object's values at time) or cursor 2
  // (second-cursor marker placed at the master's position at time).
  void SetCursorTime(uint32_t cursor, int64_t time, bool redrawTracks);
  // Moves the cursor by steps samples of the master's position history.
  void StepCursor(uint32_t cursor, int32_t steps);
  // Keys seen by the module's keyboard hook while this control has focus.
  void OnKeyDownHook(UINT key);
  void OnKeyUpHook(UINT key);
  // Tests reach the map window and the list refresh.
  friend class CursorsTestAccess;
  // A new track position to the map window's pixel track while tracks show.
  void AddMapTrackPoint(VGPSObject* object, int32_t x, int32_t y, int64_t time);
  // Tests put a map window of their own in place.
  friend class TracksTestAccess;

  // --- Graphic objects (NavrelCtrlFigra*.cpp) ---
  // The template file's objects (never connected, never shown) and the
  // instances the host made of them, in creation order.
  const Figra::VFigraObjectArray& GetFigraTemplates() const { return m_templates; }
  const Figra::VFigraObjectArray& GetFigraInstances() const { return m_instances; }
  // The mapping file's objects in file order, its sources and selections.
  const Figra::VFigraObjectArray& GetMappingObjects() const { return m_mappingObjects; }
  const Figra::VSourceArray& GetMappingSources() const { return m_mappingSources; }
  const Figra::VObjectSelectionArray& GetObjectSelections() const { return m_objectSelections; }
  const CString& GetObjectSelection() const { return m_objectSelection; }
  // A new instance of the first template whose index is templateIndex, keyed
  // "<template key>/Instance.<n>" with n counted per TYPE; appended to the
  // instances, not connected and not shown yet (ShowFigraInstance). Null
  // when no template has that index or the clone fails (nothing changed).
  // Both locks.
  Figra::VFigraObject* CreateFigraInstance(int32_t templateIndex);
  // The newest instance into the display list where a rebuild would put it,
  // without sorting the list again while it is in order (else rebuilt); the
  // info window's rows follow. Both locks.
  void ShowFigraInstance(Figra::VFigraObject* instance);
  // The host deletes an instance: the followed, selected and hovered
  // pointers to it are dropped, its bindings released, it leaves the display
  // list and the info window's rows and is deleted. False when object is no
  // instance. Both locks.
  bool DeleteFigraInstance(Figra::VFigraObject* object);
  // object when it is one of the instances, else null. Compares addresses
  // only: a handle of the host is never dereferenced before this.
  Figra::VFigraObject* FindFigraInstance(const void* object) const;
  // Reloads the mapping file when its name or write time changed (a
  // relative name is taken against host directory 0), then applies the
  // selection. Another file that cannot be read changes nothing; an empty
  // name takes every mapping-file object away. Both locks.
  void LoadFigraObjectSelection(const Figra::VMappingRecord& request) override;
  // Clears the selected flag of every mapping-file object and empties the
  // display list. Both locks.
  void ClearFigraDisplay();
  // Marks the mapping-file objects the text names (all for an empty text)
  // and rebuilds the display list.
  void ApplyFigraSelection(const CString& selection);
  // Instances, then the selected mapping-file objects, ordered by PRIORITY
  // and index; the info window's rows follow. Both locks.
  void RebuildFigraDisplayList();
  // True when the display list holds what a rebuild would put there, in the
  // order it would: shownInstances instances and the selected mapping-file
  // objects, by PRIORITY and index (a PRIORITY set since breaks the order).
  bool IsFigraDisplayListCurrent(INT_PTR shownInstances) const;
  // Lets object read its values and centres the map on its first point when
  // it lies outside the view: true when the map moved. False for null and
  // without a map window. The first lock.
  bool IsFigraPointVisible(Figra::VFigraObject* object);
  // The object the map keeps in view instead of the master (an instance or
  // null).
  void SetFollowedFigraObject(Figra::VFigraObject* object) { m_pFollowedFigraObject = object; }
  bool IsMapWindowAutoScrollOn() const { return m_mapWindowAutoScroll; }
  // Writes the sources of the mapping-file objects back into their file.
  void SaveMappingFileSources();

  // --- Figra::IFigraControl (the rest maps onto the accessors above) ---
  VOleControl* GetFigraHostControl() override { return this; }
  Figra::IObjectsController* GetFigraObjectsController() override { return this; }
  Figra::VMappingRecord GetMappingRecord() const override {
    return Figra::VMappingRecord{m_mappingFile, m_objectSelection};
  }
  IHostSink8* GetHostSink8() const override { return GetSink8(); }
  // Tests reach the graphic objects' state.
  friend class FigraControlTestAccess;

  // --- Map window and window layout (NavrelCtrlLayout*.cpp) ---
  // Replaces the map window with one of the map type (asking the user with
  // the map chooser when none is set). Both locks for the whole run. True
  // when a map window exists afterwards.
  bool CreateMapWindow();
  // Switches the back-end, keeping the centre and the info pane.
  void SetMapType(Maps::Map type);
  // The info pane: a splitter with the info window left and the map right.
  // Built only when the map and info windows exist and no splitter does.
  void BuildSplitter();
  // Takes the splitter apart, keeping the info column's width; the windows
  // go back to the control.
  void DismantleSplitter();
  // Hands the stored zoom level to the map window.
  void ApplyZoomLevel();
  // The info window (null while none exists). The control owns it.
  CWnd* GetInfoWindow() const;
  VInfoWnd* GetInfoWnd() const { return m_pInfoWnd; }
  int32_t GetDisplayInfoWidth() const { return m_displayInfoWidth; }
  CWnd* GetSplitterFrame() const { return m_pSplitterFrame; }
  CWnd* GetSplitter() const { return m_pSplitter; }
  // Tests put an info window of their own in place.
  friend class LayoutTestAccess;

  // --- The host's view of the control and the overlay (NavrelCtrlView.cpp) ---
  // The part of the control the host shows, in screen coordinates: the
  // overlay's clip rectangle.
  void SetVisibleRect(int32_t x, int32_t y, int32_t cx, int32_t cy);
  // The host's windows from first down the z-order: where they lie over the
  // control the overlay stays transparent. count != 0 raises the overlay
  // above them first.
  void SetOverlappingWindows(HWND first, uint32_t count);
  const RECT& GetVisibleRect() const { return m_visibleRect; }
  VLayeredWndHolder* GetOverlayHolder() const { return m_pOverlayHolder; }
  // Tests reach the overlay lifecycle through this.
  friend class ViewTestAccess;
  // Tests give the overlay its graphic objects through this.
  friend class FigraOverlayTestAccess;

  // --- IMapWndOwner (the rest maps onto the accessors above) ---
  HWND GetControlWindow() const override { return m_hWnd; }
  void SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) override;
  bool SetMapCenterPoint(int32_t lon, int32_t lat) override;
  void InvalidateControl(bool erase) override;
  bool HasMapGeometry() const override;
  CString ResolveRelativePath(const CString& path, const CString& baseDirectory) const override;
  void SetOverlayRect(const RECT* screenRect, bool resetRegion) override;
  void RefreshObjectsOnMap(HDC hdc, const RECT* rect, bool keepPositions) override;
  void ShowHelp(uint32_t data, uint32_t command) override;

  // --- ITrackOptionsOwner (the rest maps onto the accessors above) ---
  // Takes the new track and mark values (colour signals stay as they are);
  // nothing without a map window. Rebuilds the tracks when the granularity
  // changed while no measurement runs.
  void ApplyTrackOptions(const VTrackOptions& options) override;
  IHostSink* GetHostSink() const override { return GetSink(); }
  IHostSink12* GetHostSink12() const override { return GetSink12(); }
  void NotifyHostStateChanged() override { VOleControl::NotifyHostStateChanged(); }

  // --- IInfoWndOwner (the sinks and NotifyHostStateChanged are above) ---
  uint32_t GetRecordingGeneration() const override { return m_recordingGeneration.load(); }
  CString GetAttributeValueText(const VGPSObject* object, const char* key,
                                std::optional<int64_t> time) override;

  // --- Commands (NavrelCtrlCommands*.cpp) ---
  // The graphic objects' view presets: 0 all, 1 zoom in, 2 zoom out, 3 north,
  // 4 south, 5 west, 6 east, 7 calibration, each as its command. False for
  // any other number.
  bool RunViewPreset(int32_t preset);
  // The handlers, by command id (see control/CommandTable.h). Each one that
  // needs a map window, a host interface or a master object does nothing
  // without it.
  void OnPopupMaps();                  // 40001
  void OnPopupTrackOptions();          // 40002
  void OnPopupDisplayInfo();           // 40003
  void OnPopupTrack();                 // 40004
  void OnPopupBitmap();                // 40005
  void OnPopupAll();                   // 40006
  void OnPopupZoomIn();                // 40007
  void OnPopupZoomOut();               // 40008
  void OnPopupFit();                   // 40009
  void OnPopupNorth();                 // 40010
  void OnPopupSouth();                 // 40011
  void OnPopupWest();                  // 40012
  void OnPopupEast();                  // 40013
  void OnPopupMeasureMarker();         // 40015
  void OnPopupDifMarker();             // 40016
  void OnPopupCalibration();           // 40017
  void OnPopupLocations();             // 40018
  void OnPopupPosition();              // 40019
  void OnPopupOptions();               // 40027
  void OnPopupMapWindowAutoScroll();   // 40028
  void OnPopupMapOptions();            // 40029
  void OnMapChangeGoogle();            // 40031
  void OnMapChangeMapPoint();          // 40032
  void OnMapChangeTeleAtlas();         // 40033
  void OnMapChangeOpenStreetMap();     // 40034
  void OnRefreshMap();                 // 40037
  bool IsMapWindowAutoScroll() const { return m_mapWindowAutoScroll; }
  bool IsZoomLevelSet() const { return m_zoomLevelSet; }

  // --- Option pages for the host (NavrelCtrlOptionPages.cpp) ---
  // The pages the host frames in its own options dialog: the track options,
  // the map's page (with a map window) and, once graphic objects are there,
  // their configuration page. ids receives their ids (VT_ARRAY | VT_UINT),
  // start the page to show first. E_POINTER for a missing output, E_FAIL
  // when the pages or the array could not be made (nothing written).
  HRESULT CreateOptionPages(VARIANT* ids, ULONG* start);
  // The page's interface without an added reference, or null.
  IPropertyPage* GetOptionPage(uint32_t pageId) const;
  // Drops the pending edits of a page; the page stays. S_OK also for an id
  // that names no page.
  HRESULT CloseOptionPage(uint32_t pageId);
  uint32_t GetStartPageId() const { return m_startPageId; }
  void SetStartPageId(uint32_t id) { m_startPageId = id; }
  // Tests set the control's state around the commands.
  friend class CommandsTestAccess;

  // --- Printing (NavrelCtrlTelmira5.cpp) ---
  // Draws the map and the overlay (and the info pane when shown) into hdc
  // at the control's client coordinates: WM_PRINTCLIENT.
  void OnPrintClient(HDC hdc, LPARAM flags);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  int OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  // The control moves: the overlay follows the map window.
  void OnMoving(UINT fwSide, LPRECT pRect) override;
  // WM_PRINTCLIENT goes to OnPrintClient.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Lays the map and info windows out (NavrelCtrlLayout.cpp).
  void OnSize(UINT nType, int cx, int cy) override;

  // Destroys the map window, the info window, the overlay and the splitter.
  void DestroyChildWindows();
  // Destroys the overlay window and deletes its holder (before the map
  // window it lies over goes).
  void DestroyOverlayHolder();
  // Gives the overlay an empty excluded region (when there is an overlay).
  void ClearOverlayRegion();
  // Lays the overlay over the map's screen rectangle; both must exist.
  void FitOverlayToMap();

  // Graphic objects (NavrelCtrlFigra*.cpp).
  // The default template file read anew (its old templates and sources go).
  void ReloadFigraTemplates();
  // The mapping file read and connected as Initialize does it, then the
  // selection applied.
  void InitializeFigraObjects();
  // Reads the mapping file with that file number into the (empty) arrays,
  // connects its objects, shows the refused references in one dialog and
  // watches the file.
  void ReadMappingFile(int fileNumber);
  // Releases and deletes the mapping file's objects, sources and
  // selections; the display list and the info rows are emptied first.
  void DeleteMappingFileContent();
  // Nobody keeps a pointer to object (all graphic objects for null) any
  // more: the followed and selected objects, the overlay's hovered one.
  void ForgetFigraObject(Figra::VFigraObject* object);
  // Every graphic object releases the bindings of that host signal.
  void DisconnectFigraSignal(ULONG hostId);
  // Every instance, then every mapping-file object, binds what it had bound
  // to oldId again to the signal that now has newId.
  void ReconnectFigraSignal(ULONG oldId, ULONG newId);
  // Both source files written back, the followed object dropped and every
  // instance and mapping-file object disconnected.
  void ReleaseFigraBindings();
  // Every instance and mapping-file object releases its bindings (they stay
  // and can be connected again). Both locks.
  void DisconnectFigraObjects();
  // Deletes every graphic object, source and selection (destruction).
  void DeleteFigraObjects();
  // The mapping file is watched from now on (a change from the file as it
  // was read counts) / no more.
  void WatchMappingFile(const VFileWatchSignature& read);
  void StopWatchingMappingFile();
  // Loads asked for while a load ran, in their order.
  void RunPendingMappingLoads();
  // The watch saw the file change: reloads it when its write time differs
  // from the one read.
  void OnMappingFileChanged();

  // Reloads the objects' images, hands the list to the windows and redraws.
  void RefreshGpsObjects();
  // The answer "nothing": every object but the second-cursor marker goes, a
  // default master comes.
  void RemoveAllGpsObjects();
  // The form's rows applied to the objects (handedOut: the rows it was
  // given); errors gets a line per unusable constant or row. True when there
  // was one.
  bool ApplySignalRows(const CString& rows, const CStringArray& handedOut, CString& errors);
  // Tracks, values, positions and the host after an assignment.
  void FinishSignalAssignment();
  // Finds the host's current GPS source: S_OK with its name and id, else a
  // failure (or S_FALSE) and nothing written.
  HRESULT FindCurrentGpsSource(CString& name, uint32_t& id);
  // Properties 0x30018 and 0x21 of a source; a property the host lacks reads
  // as empty. True when they are equal (ignoring case): a device.
  bool ReadSourceKind(uint32_t sourceId, CString& property30018, CString& property21);
  // The handle for a new object: nonzero and not in use.
  uint32_t NextGpsObjectHandle();
  // The object with this handle from list entry 1 on, or null.
  POSITION FindGpsObject(uint32_t handle);
  void InvalidateControl();

  // Update rules of the commands (NavrelCtrlCommandsUI.cpp).
  void OnUpdatePopupMaps(CCmdUI* pCmdUI);
  void OnUpdatePopupOptions(CCmdUI* pCmdUI);
  // 40002 and the zoom, fit and scroll commands: a map window exists.
  void OnUpdateNeedsMapWindow(CCmdUI* pCmdUI);
  void OnUpdatePopupMapOptions(CCmdUI* pCmdUI);
  // 40005, 40018, 40019, 40037: as the back-end says.
  void OnUpdateMapCommand(CCmdUI* pCmdUI);
  void OnUpdatePopupCalibration(CCmdUI* pCmdUI);
  void OnUpdatePopupDisplayInfo(CCmdUI* pCmdUI);
  void OnUpdatePopupTrack(CCmdUI* pCmdUI);
  void OnUpdatePopupMapWindowAutoScroll(CCmdUI* pCmdUI);
  void OnUpdatePopupMeasureMarker(CCmdUI* pCmdUI);
  void OnUpdatePopupDifMarker(CCmdUI* pCmdUI);
  // Runs a map command of the back-end; true when it handled it.
  bool RunMapCommand(UINT id);
  // True when IHostSink2 is missing or allows configuration changes.
  bool IsConfigurationAllowed() const;
  // Cursor modes 1 and 2 need a master with a position signal.
  bool MasterHasPositionBinding();
  // Switches to mode, or to 0 when mode is on already, and tells the host.
  void ToggleCursorMode(uint32_t mode);
  // Runs a page modally in the module's page host (which deletes it).
  void RunOptionPage(VOlePropertyPage* page, UINT titleId, bool trackOptions);
  // Lets go of every page made for the host.
  void ReleaseOptionPages();
  // Lets go of one page made for the host: detached from the control, its
  // reference released.
  void LetGoOfOptionPage(VOlePropertyPage* page);

  DECLARE_COMMAND_MAP()

 public:
  // One of the control's locks for the life of the scope (also for the
  // overlay's paint).
  class LockScope {
   public:
    explicit LockScope(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
    ~LockScope() { LeaveCriticalSection(&m_lock); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

   private:
    CRITICAL_SECTION& m_lock;
  };

  // The first and the second lock, taken in that order and left in reverse.
  class BothLocks {
   public:
    explicit BothLocks(CNavrelCtrl& ctrl) : m_ctrl(ctrl) {
      EnterCriticalSection(&m_ctrl.m_objectsLock);
      EnterCriticalSection(&m_ctrl.m_figraLock);
    }
    ~BothLocks() {
      LeaveCriticalSection(&m_ctrl.m_figraLock);
      LeaveCriticalSection(&m_ctrl.m_objectsLock);
    }
    BothLocks(const BothLocks&) = delete;
    BothLocks& operator=(const BothLocks&) = delete;

   private:
    CNavrelCtrl& m_ctrl;
  };

 private:
  CString m_title{"GPS"};
  VInfoWnd* m_pInfoWnd = nullptr;
  Maps::Map m_mapType = Maps::None;
  bool m_isOffline = false;
  VMapWnd* m_pMapWnd = nullptr;
  VLayeredWndHolder* m_pOverlayHolder = nullptr;
  CWnd* m_pSplitterFrame = nullptr;
  CWnd* m_pSplitter = nullptr;
  CWnd* m_pMapPaneHolder = nullptr;
  CWnd* m_pInfoPaneHolder = nullptr;
  CString m_sourceDeviceName;
  CString m_sourceFileName;
  CString m_sourceSecondProperty;
  CStringArray m_objectValues;
  VSignalMappingDlg* m_pSignalMappingDlg = nullptr;
  CMapStringToString m_mapOptions;
  bool m_gpsConfigurationApplied = false;
  bool m_configurationLoaded = false;
  bool m_displayInfo = false;
  int32_t m_displayInfoWidth = 210;
  CString m_hostDirectory0;
  CString m_hostDirectory3;
  CString m_hostDirectory1;
  CString m_moduleDirectory;
  // Default centre: Greenwich, until a configuration sets another.
  int32_t m_centerLongitude = 0;
  int32_t m_centerLatitude = 51477800;
  bool m_disableFigraObjectInversion = false;
  bool m_disableMapTooltip = false;
  VGPSPosition m_mapCenterPoint{0.0, 0.0};
  VGPSPosition m_mapFirstCorner{0.0, 0.0};
  VGPSPosition m_mapSecondCorner{0.0, 0.0};
  int32_t m_zoomLevel = -1;
  bool m_zoomLevelSet = false;
  bool m_measurementRunning = false;
  bool m_displayTrack = true;
  COLORREF m_previewBackgroundColor = 0xBEFFFF;
  bool m_mapWindowAutoScroll = true;
  uint32_t m_cursorMode = 0;
  uint32_t m_savedCursorMode = 0;
  uint32_t m_keyboardCursorPick = 0;
  VGPSObject* m_pMasterObject = nullptr;
  VGPSObject* m_pSecondCursorObject = nullptr;
  VGPSObject* m_pHighlightedGpsObject = nullptr;
  Figra::VFigraObject* m_pHighlightedFigraObject = nullptr;
  CList<VGPSObject*, VGPSObject*> m_gpsObjects{10};
  CRITICAL_SECTION m_objectsLock;
  CRITICAL_SECTION m_figraLock;
  RECT m_visibleRect{0, 0, 0, 0};
  uint32_t m_pendingColorKind = 0;
  // Colour-signal records: 0 track, 1 mark, 2 mark fill (owned).
  VHostSignalRecord* m_pColorSignals[3] = {nullptr, nullptr, nullptr};
  bool m_isBrisen = false;
  int32_t m_languageCode = 49;
  // The host's GPS-object configuration lines, read when it was given;
  // "holds no array" until the host gives one.
  CStringArray m_gpsObjectConfiguration;
  bool m_hasGpsObjectConfiguration = false;
  // Graphic objects: the template file's objects and sources, the
  // instances made of them, the mapping file's objects, sources and
  // selections (all owned).
  Figra::VFigraObjectArray m_templates;
  Figra::VSourceArray m_templateSources;
  Figra::VFigraObjectArray m_instances;
  // The same instances, for the host's handles: every IFigra call looks its
  // handle up.
  std::unordered_set<const void*> m_instanceSet;
  CString m_defaultTemplatePath;
  FILETIME m_templateFileTime{0, 0};
  // The next instance number per TYPE; only grows.
  CMap<Figra::VFigraType, Figra::VFigraType, int32_t, int32_t> m_instanceCounters{10};
  Figra::VFigraObjectArray m_mappingObjects;
  Figra::VSourceArray m_mappingSources;
  Figra::VObjectSelectionArray m_objectSelections;
  CString m_mappingFile;
  FILETIME m_mappingFileTime{0, 0};
  CString m_objectSelection;
  uint32_t m_startPageId = 0;
  Figra::VFigraObject* m_pFollowedFigraObject = nullptr;
  // The graphic objects shown, in drawing order (not owned).
  CArray<Figra::VFigraObject*, Figra::VFigraObject*> m_displayList;
  uint32_t m_lastGpsObjectHandle = 0;
  // Counts measurement starts and stops (read by the analysis thread).
  std::atomic<uint32_t> m_recordingGeneration{0};
  // Watches the mapping file while it is shown; its reports arrive on the
  // GUI thread.
  std::unique_ptr<VFileWatch> m_pMappingFileWatch;
  // A mapping-file load runs (its error dialog may let a change report or
  // the host ask for another one); another load was asked for meanwhile.
  bool m_loadingMappingFile = false;
  bool m_mappingFileChangePending = false;
  std::optional<Figra::VMappingRecord> m_pendingMappingRequest;
  // Configuration exchange.
  VTrackOptions m_trackOptions;
  // "Object_1" to "Object_5" values of an old configuration.
  CStringArray m_legacyObjectList;
  // Option pages made for the host by page id, each with the reference it
  // was made with (released when replaced and when the control goes).
  CMap<UINT, UINT, VOlePropertyPage*, VOlePropertyPage*> m_optionPages{10};

 protected:
  // ITelmiraActiveX: the host drives the control (NavrelCtrlTelmira.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX, ITelmiraActiveX)
    STDMETHOD(GetTitle)(BSTR* title) override;
    STDMETHOD(SaveConfiguration)(VARIANT* configuration) override;
    STDMETHOD(LoadConfiguration)(VARIANT configuration) override;
    STDMETHOD(GetGpsObjectConfiguration)(VARIANT* configuration) override;
    STDMETHOD(SetGpsObjectConfiguration)(VARIANT configuration) override;
    STDMETHOD(GetToolbarCommands)(VARIANT* commands, ULONG* bitmapId) override;
    STDMETHOD(GetContextMenu)(VARIANT* entries) override;
    STDMETHOD(Reserved10)() override;
    STDMETHOD(SetLanguage)(ULONG languageCode, HMODULE* resourceModule) override;
    STDMETHOD(CreateMapWindow)() override;
    STDMETHOD(Initialize)() override;
    STDMETHOD(NoOperation14)() override;
    STDMETHOD(OnMeasurementStart)() override;
    STDMETHOD(NoOperation16)() override;
    STDMETHOD(OnMeasurementStop)() override;
    STDMETHOD(CanCaptureMap)() override;
    STDMETHOD(OnNewData)(ULONGLONG time) override;
    STDMETHOD(NoOperation20)() override;
    STDMETHOD(GetInterfaceVersion)(ULONG* version) override;
    STDMETHOD(GetCursorMode)(ULONG* mode) override;
    STDMETHOD(SetCursorMode)(ULONG mode) override;
    STDMETHOD(GetCursorTime)(ULONG cursor, ULONGLONG* time) override;
    STDMETHOD(SetCursorTime)(ULONG cursor, ULONGLONG time) override;
    STDMETHOD(OnSignalRemoved)(ULONG hostId) override;
    STDMETHOD(ReleaseResources)() override;
  END_INTERFACE_PART(TelmiraActiveX)

  // ITelmiraActiveX8: window geometry and GPS objects (NavrelCtrlTelmira8.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX8, ITelmiraActiveX8)
    STDMETHOD(SetVisibleRect)(LONG x, LONG y, LONG cx, LONG cy) override;
    STDMETHOD(SetOverlappingWindows)(HWND first, ULONG count) override;
    STDMETHOD(AddGpsObject)(VARIANT attributes, ULONG unused, ULONG* handle) override;
    STDMETHOD(RemoveGpsObject)(ULONG handle) override;
    STDMETHOD(SetHostContext)(ULONGLONG value) override;
  END_INTERFACE_PART(TelmiraActiveX8)

  // ITelmiraActiveX2: identification and size limits (NavrelCtrlTelmira2.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX2, ITelmiraActiveX2)
    STDMETHOD(GetProgID)(BSTR* progId) override;
    STDMETHOD(GetMinSize)(ULONG* cx, ULONG* cy) override;
    STDMETHOD(GetMaxSize)(ULONG* cx, ULONG* cy) override;
  END_INTERFACE_PART(TelmiraActiveX2)

  // ITelmiraActiveX3: host directories and the command table (NavrelCtrlTelmira2.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX3, ITelmiraActiveX3)
    STDMETHOD(SetHostDirectory)(BSTR path, ULONG kind) override;
    STDMETHOD(GetCommandTable)(VARIANT* table, ULONG* bitmapId) override;
  END_INTERFACE_PART(TelmiraActiveX3)

  // ITelmiraActiveX4: signal picks and capabilities (NavrelCtrlTelmira4.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX4, ITelmiraActiveX4)
    STDMETHOD(OnSignalSelected)(ULONG hostId, ULONG unused, ULONG* handled) override;
    STDMETHOD(GetCapabilities)(TelmiraCapabilities* record, ULONG size) override;
    STDMETHOD(GetSupportFlags)(ULONG* flags) override;
    STDMETHOD(QueryOption6)(ULONG unused, ULONG* value) override;
    STDMETHOD(QueryOption7)(ULONG unused, ULONG* value) override;
  END_INTERFACE_PART(TelmiraActiveX4)

  // ITelmiraActiveX5: printing into a host device context (NavrelCtrlTelmira5.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX5, ITelmiraActiveX5)
    STDMETHOD(PrintToDC)(HDC hdc, RECT* target) override;
  END_INTERFACE_PART(TelmiraActiveX5)

  // ITelmiraActiveX6: a signal of the host changed its id (NavrelCtrlTelmira6.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX6, ITelmiraActiveX6)
    STDMETHOD(OnSignalChanged)(ULONG oldId, ULONG newId) override;
  END_INTERFACE_PART(TelmiraActiveX6)

  // ITelmiraActiveX9: option pages, colour signals, tooltips (NavrelCtrlTelmira9.cpp).
  BEGIN_INTERFACE_PART(TelmiraActiveX9, ITelmiraActiveX9)
    STDMETHOD(CreateOptionPages)(VARIANT* pageIds, ULONG* startPageId) override;
    STDMETHOD(GetOptionPage)(ULONG pageId, IPropertyPage** page) override;
    STDMETHOD(CloseOptionPage)(ULONG pageId) override;
    STDMETHOD(SetStartPageId)(ULONG pageId) override;
    STDMETHOD(OnColorSignalRemoved)(LONG bindingType) override;
    STDMETHOD(GetToolTipText)(TelmiraToolTipRequest* request, BSTR* text) override;
    STDMETHOD(GetToolTipText2)(TelmiraToolTipRequest* request, BSTR* text) override;
    STDMETHOD(Reserved10)() override;
    STDMETHOD(Reserved11)() override;
    STDMETHOD(Reserved12)() override;
    STDMETHOD(Reserved13)() override;
    STDMETHOD(Reserved14)() override;
    STDMETHOD(GetToolTipText3)(TelmiraToolTipRequest* request, BSTR* text) override;
    STDMETHOD(Reserved16)() override;
    STDMETHOD(Reserved17)(ULONGLONG value, BSTR text) override;
    STDMETHOD(Reserved18)() override;
  END_INTERFACE_PART(TelmiraActiveX9)

  // IFigra: the host's graphic objects (NavrelCtrlFigraHost.cpp).
  BEGIN_INTERFACE_PART(ImplFigra, IFigra)
    STDMETHOD(SetHostPath)(LPCWSTR path, LONG kind) override;
    STDMETHOD(RunMapCommand)(LONG command) override;
    STDMETHOD(GetViewExtents)(double* leftTopX, double* leftTopY, double* rightBottomX,
                              double* rightBottomY, double* centreX, double* centreY,
                              double* distanceDegrees, double* distanceMetres) override;
    STDMETHOD(ShowPosition)(double longitude, double latitude) override;
    STDMETHOD(GetTemplateList)(VARIANT* templates) override;
    STDMETHOD(CreateObject)(ULONG templateIndex, INT_PTR unused, FigraObjectHandle* object,
                            BSTR* errorText) override;
    STDMETHOD(DeleteObject)(FigraObjectHandle object) override;
    STDMETHOD(GetParameterList)(LONG templateIndex, VARIANT* parameters) override;
    STDMETHOD(SetFollowedObject)(FigraObjectHandle object) override;
    STDMETHOD(ShowObject)(FigraObjectHandle object) override;
    STDMETHOD(SetSelectedObject)(FigraObjectHandle object) override;
    STDMETHOD(GetParameterText)(FigraObjectHandle object, ULONG index, BSTR* text) override;
    STDMETHOD(GetParameterString)(FigraObjectHandle object, ULONG index, BSTR* text) override;
    STDMETHOD(GetParameterInt)(FigraObjectHandle object, ULONG index, LONG* value) override;
    STDMETHOD(GetParameterDouble)(FigraObjectHandle object, ULONG index, double* value) override;
    STDMETHOD(GetParameterConfig)(FigraObjectHandle object, ULONG index, BSTR* config) override;
    STDMETHOD(GetParameterDoubleEx)(FigraObjectHandle object, ULONG index, double* value,
                                    double* factor, double* offset) override;
    STDMETHOD(GetParameterString2)(FigraObjectHandle object, ULONG index, BSTR* text) override;
    STDMETHOD(GetParameterArray)(FigraObjectHandle object, ULONG index, BSTR* text,
                                 double* factor, double* offset) override;
    STDMETHOD(SetParameterFromText)(FigraObjectHandle object, ULONG index, LPCWSTR text) override;
    STDMETHOD(SetParameterText)(FigraObjectHandle object, ULONG index, LPCWSTR text) override;
    STDMETHOD(SetParameterInt)(FigraObjectHandle object, ULONG index, LONG value) override;
    STDMETHOD(SetParameterDouble)(FigraObjectHandle object, ULONG index, double value) override;
    STDMETHOD(SetParameterConfig)(FigraObjectHandle object, ULONG index, LPCWSTR config,
                                  LONG rebind, INT_PTR unused, BSTR* errorText) override;
    STDMETHOD(SetParameterDoubleEx)(FigraObjectHandle object, ULONG index, double value,
                                    double factor, double offset) override;
    STDMETHOD(SetParameterText2)(FigraObjectHandle object, ULONG index, LPCWSTR text) override;
    STDMETHOD(SetParameterArray)(FigraObjectHandle object, ULONG index, LPCWSTR text,
                                 double factor, double offset) override;
  END_INTERFACE_PART(ImplFigra)

  DECLARE_INTERFACE_MAP()
};

// The start of a method of one of the control's host interfaces: pThis and
// the module's state (the file needs platform/ole/Module.h).
#define TELMIRA_PART_PROLOGUE(part)  \
  METHOD_PROLOGUE(CNavrelCtrl, part) \
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
