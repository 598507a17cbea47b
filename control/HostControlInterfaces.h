// The custom interfaces through which the host drives the control: the
// ITelmiraActiveX family and IFigra. Every slot is declared in vtable order
// (QueryInterface = 0); a slot without a function is ReservedN (N = slot
// number) and returns E_NOTIMPL, a slot that only answers S_OK is
// NoOperationN. Conventions of every method:
// - in texts stay the caller's; out BSTRs are new strings that the host
//   frees;
// - ids and types of host signals are unsigned 32-bit, times unsigned 64-bit
//   nanoseconds;
// - a VARIANT passed in is passed by value (on x64 the caller hands a pointer
//   to its copy);
// - an argument the control ignores and whose type the host does not reveal
//   is pointer-sized.
// No interface has a virtual destructor: it would add slots.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <unknwn.h>

#include <cstddef>

#include "framework/HostInterfaces.h"

// Capability record of ITelmiraActiveX4::GetCapabilities (at least 88 bytes;
// the control writes only the bytes named here and leaves the rest as the
// host put them).
struct TelmiraCapabilities {
  ULONG version;           // 0: 1
  BYTE features[4];        // 4-7: 1, 1, 1, 1
  BYTE reserved8;          // 8
  BYTE feature9;           // 9: 1
  BYTE reserved10[2];      // 10-11
  ULONG flags12;           // 12: 1
  ULONGLONG flags16;       // 16: 0x2080
  BYTE reserved24[16];     // 24-39
  BYTE features40[2];      // 40-41: 1, 1
  BYTE reserved42[46];     // 42-87
};
static_assert(sizeof(TelmiraCapabilities) == 88, "capability record is 88 bytes");
static_assert(offsetof(TelmiraCapabilities, feature9) == 9);
static_assert(offsetof(TelmiraCapabilities, flags12) == 12);
static_assert(offsetof(TelmiraCapabilities, flags16) == 16);
static_assert(offsetof(TelmiraCapabilities, features40) == 40);

// Smallest record size that ITelmiraActiveX4::GetCapabilities fills.
constexpr ULONG kTelmiraCapabilitiesMinSize = 88;

// Tooltip request of ITelmiraActiveX9::GetToolTipText.
struct TelmiraToolTipRequest {
  ULONG header;       // 0: not read
  ULONG kind;         // 4: only kTelmiraToolTipSignalBinding is answered
  ULONG bindingType;  // 8
  ULONG hostId;       // 12
  ULONG hasText;      // 16: written by the control, 1 with a text, 0 without
};
static_assert(sizeof(TelmiraToolTipRequest) == 20);
static_assert(offsetof(TelmiraToolTipRequest, hasText) == 16);

constexpr ULONG kTelmiraToolTipSignalBinding = 0x100031;

// Main host interface; shares its IID with IHostSink.
MIDL_INTERFACE("0002DA26-0000-0000-C000-000000000046")
ITelmiraActiveX : public IUnknown {
  // Slot 3. The title text; the host frees it.
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;
  // Slot 4. The configuration list (VT_ARRAY | VT_BSTR); the host clears it.
  virtual HRESULT STDMETHODCALLTYPE SaveConfiguration(VARIANT* configuration) = 0;
  // Slot 5. Reads a configuration list; it stays the host's.
  virtual HRESULT STDMETHODCALLTYPE LoadConfiguration(VARIANT configuration) = 0;
  // Slot 6. The GPS-object configuration lines.
  virtual HRESULT STDMETHODCALLTYPE GetGpsObjectConfiguration(VARIANT* configuration) = 0;
  // Slot 7. Keeps its own copy of the lines.
  virtual HRESULT STDMETHODCALLTYPE SetGpsObjectConfiguration(VARIANT configuration) = 0;
  // Slot 8. Toolbar command ids (VT_ARRAY | VT_I4, 0 = separator) and the
  // bitmap id of their pictures.
  virtual HRESULT STDMETHODCALLTYPE GetToolbarCommands(VARIANT* commands, ULONG* bitmapId) = 0;
  // Slot 9. Context-menu entries for the current mouse position.
  virtual HRESULT STDMETHODCALLTYPE GetContextMenu(VARIANT* entries) = 0;
  // Slot 10. No function: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  // Slot 11. Switches the language (telephone country code); resourceModule,
  // when given, receives the loaded language library or null.
  virtual HRESULT STDMETHODCALLTYPE SetLanguage(ULONG languageCode, HMODULE* resourceModule) = 0;
  // Slot 12. S_OK when the map window was made, E_FAIL otherwise.
  virtual HRESULT STDMETHODCALLTYPE CreateMapWindow() = 0;
  // Slot 13. Reads templates and mapping file, sets up the GPS objects.
  virtual HRESULT STDMETHODCALLTYPE Initialize() = 0;
  // Slot 14. Without effect: S_OK.
  virtual HRESULT STDMETHODCALLTYPE NoOperation14() = 0;
  // Slot 15.
  virtual HRESULT STDMETHODCALLTYPE OnMeasurementStart() = 0;
  // Slot 16. Without effect: S_OK.
  virtual HRESULT STDMETHODCALLTYPE NoOperation16() = 0;
  // Slot 17.
  virtual HRESULT STDMETHODCALLTYPE OnMeasurementStop() = 0;
  // Slot 18. S_OK when the map can be drawn into a device context, else
  // S_FALSE.
  virtual HRESULT STDMETHODCALLTYPE CanCaptureMap() = 0;
  // Slot 19. New data at a time.
  virtual HRESULT STDMETHODCALLTYPE OnNewData(ULONGLONG time) = 0;
  // Slot 20. Without effect: S_OK.
  virtual HRESULT STDMETHODCALLTYPE NoOperation20() = 0;
  // Slot 21. 2.
  virtual HRESULT STDMETHODCALLTYPE GetInterfaceVersion(ULONG* version) = 0;
  // Slot 22. The keyboard cursor pick when nonzero, else the cursor mode.
  virtual HRESULT STDMETHODCALLTYPE GetCursorMode(ULONG* mode) = 0;
  // Slot 23. Mode 0, 1 or 2.
  virtual HRESULT STDMETHODCALLTYPE SetCursorMode(ULONG mode) = 0;
  // Slot 24. Time of cursor 1 or 2; unchanged without an object.
  virtual HRESULT STDMETHODCALLTYPE GetCursorTime(ULONG cursor, ULONGLONG* time) = 0;
  // Slot 25.
  virtual HRESULT STDMETHODCALLTYPE SetCursorTime(ULONG cursor, ULONGLONG time) = 0;
  // Slot 26. The host no longer provides the signal.
  virtual HRESULT STDMETHODCALLTYPE OnSignalRemoved(ULONG hostId) = 0;
  // Slot 27.
  virtual HRESULT STDMETHODCALLTYPE ReleaseResources() = 0;
};

MIDL_INTERFACE("C26099B6-DCB3-4AF0-A127-A1F4DFC05F74")
ITelmiraActiveX2 : public IUnknown {
  // Slot 3. The programmatic id; the host frees it.
  virtual HRESULT STDMETHODCALLTYPE GetProgID(BSTR* progId) = 0;
  // Slot 4.
  virtual HRESULT STDMETHODCALLTYPE GetMinSize(ULONG* cx, ULONG* cy) = 0;
  // Slot 5.
  virtual HRESULT STDMETHODCALLTYPE GetMaxSize(ULONG* cx, ULONG* cy) = 0;
};

MIDL_INTERFACE("6091FB23-7E2A-4DAA-BBAE-494C4F65F29C")
ITelmiraActiveX3 : public IUnknown {
  // Slot 3. path may be null; kinds 0, 1 and 3 are stored.
  virtual HRESULT STDMETHODCALLTYPE SetHostDirectory(BSTR path, ULONG kind) = 0;
  // Slot 4. The command table (VT_ARRAY | VT_BSTR) and its bitmap id.
  virtual HRESULT STDMETHODCALLTYPE GetCommandTable(VARIANT* table, ULONG* bitmapId) = 0;
};

MIDL_INTERFACE("6091FB23-7E2A-4DAA-BBAE-494C4F65F29D")
ITelmiraActiveX4 : public IUnknown {
  // Slot 3. A signal the user picked; handled := 1 when the control took it,
  // else it keeps the host's value.
  virtual HRESULT STDMETHODCALLTYPE OnSignalSelected(ULONG hostId, ULONG unused,
                                                     ULONG* handled) = 0;
  // Slot 4. Fills the record when it is given and size >= 88.
  virtual HRESULT STDMETHODCALLTYPE GetCapabilities(TelmiraCapabilities* record, ULONG size) = 0;
  // Slot 5. 15.
  virtual HRESULT STDMETHODCALLTYPE GetSupportFlags(ULONG* flags) = 0;
  // Slots 6 and 7. Answer 0.
  virtual HRESULT STDMETHODCALLTYPE QueryOption6(ULONG unused, ULONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryOption7(ULONG unused, ULONG* value) = 0;
};

MIDL_INTERFACE("BF1209EC-5ACE-4A0D-B0D7-A1FB00B570AE")
ITelmiraActiveX5 : public IUnknown {
  // Slot 3. Draws the control into target (logical units of hdc).
  virtual HRESULT STDMETHODCALLTYPE PrintToDC(HDC hdc, RECT* target) = 0;
};

MIDL_INTERFACE("18C93B5C-FEF2-4DCF-8B27-34DAAC96CB9E")
ITelmiraActiveX6 : public IUnknown {
  // Slot 3. Moves every binding of oldId to the signal that now has newId.
  virtual HRESULT STDMETHODCALLTYPE OnSignalChanged(ULONG oldId, ULONG newId) = 0;
};

// The series has no seventh interface.

MIDL_INTERFACE("520174C2-5868-4E4E-8AB0-56E1B253ECD8")
ITelmiraActiveX8 : public IUnknown {
  // Slot 3.
  virtual HRESULT STDMETHODCALLTYPE SetVisibleRect(LONG x, LONG y, LONG cx, LONG cy) = 0;
  // Slot 4. first: the topmost of the host's windows that may lie over the
  // control (the control walks the z-order down from it); count only tells
  // whether there are any.
  virtual HRESULT STDMETHODCALLTYPE SetOverlappingWindows(HWND first, ULONG count) = 0;
  // Slot 5. An array of "key=value" BSTRs; handle 0 when no object was made.
  virtual HRESULT STDMETHODCALLTYPE AddGpsObject(VARIANT attributes, ULONG unused,
                                                 ULONG* handle) = 0;
  // Slot 6. An unknown handle does nothing.
  virtual HRESULT STDMETHODCALLTYPE RemoveGpsObject(ULONG handle) = 0;
  // Slot 7. Stored for the host.
  virtual HRESULT STDMETHODCALLTYPE SetHostContext(ULONGLONG value) = 0;
};

MIDL_INTERFACE("42653FC5-09B7-47FE-93C9-61EBBF50692F")
ITelmiraActiveX9 : public IUnknown {
  // Slot 3. Page ids (VT_ARRAY | VT_UINT) and the start page id.
  virtual HRESULT STDMETHODCALLTYPE CreateOptionPages(VARIANT* pageIds, ULONG* startPageId) = 0;
  // Slot 4. The page's IPropertyPage without an added reference, or null.
  virtual HRESULT STDMETHODCALLTYPE GetOptionPage(ULONG pageId, IPropertyPage** page) = 0;
  // Slot 5. Cancels the page's pending edits.
  virtual HRESULT STDMETHODCALLTYPE CloseOptionPage(ULONG pageId) = 0;
  // Slot 6.
  virtual HRESULT STDMETHODCALLTYPE SetStartPageId(ULONG pageId) = 0;
  // Slot 7. Drops the colour signals bound with this type.
  virtual HRESULT STDMETHODCALLTYPE OnColorSignalRemoved(LONG bindingType) = 0;
  // Slots 8, 9 and 15: the same tooltip operation. text is written only when
  // there is one (the host frees it).
  virtual HRESULT STDMETHODCALLTYPE GetToolTipText(TelmiraToolTipRequest* request,
                                                   BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetToolTipText2(TelmiraToolTipRequest* request,
                                                    BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetToolTipText3(TelmiraToolTipRequest* request,
                                                    BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  // Slot 17. No function; the text stays the host's.
  virtual HRESULT STDMETHODCALLTYPE Reserved17(ULONGLONG value, BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
};

// Graphic objects of the control. Texts in are wide strings (null counts as
// empty), texts out fresh BSTRs (empty rather than missing). index is a
// parameter's property index. E_FAIL for a handle that names no instance,
// E_HANDLE for a missing out argument or map window, S_FALSE when the object
// refuses.
MIDL_INTERFACE("95AF42C1-97BA-4391-8CCC-64FC577426E8")
IFigra : public IUnknown {
  // Slot 3. kinds 0, 1, 3 store, 2 is ignored, others E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE SetHostPath(LPCWSTR path, LONG kind) = 0;
  // Slot 4. Map commands 0 to 7.
  virtual HRESULT STDMETHODCALLTYPE RunMapCommand(LONG command) = 0;
  // Slot 5. Corners and centre (degrees), distance in degrees and metres;
  // each output optional.
  virtual HRESULT STDMETHODCALLTYPE GetViewExtents(double* leftTopX, double* leftTopY,
                                                   double* rightBottomX, double* rightBottomY,
                                                   double* centreX, double* centreY,
                                                   double* distanceDegrees,
                                                   double* distanceMetres) = 0;
  // Slot 6. Degrees.
  virtual HRESULT STDMETHODCALLTYPE ShowPosition(double longitude, double latitude) = 0;
  // Slot 7. "Template_%d:Index=%d;Type=%d;Name=%s" texts.
  virtual HRESULT STDMETHODCALLTYPE GetTemplateList(VARIANT* templates) = 0;
  // Slot 8. A new instance of the template; errorText optional.
  virtual HRESULT STDMETHODCALLTYPE CreateObject(ULONG templateIndex, INT_PTR unused,
                                                 FigraObjectHandle* object, BSTR* errorText) = 0;
  // Slot 9.
  virtual HRESULT STDMETHODCALLTYPE DeleteObject(FigraObjectHandle object) = 0;
  // Slot 10. "Key=%s;ID=%u;Type=%d" texts of the template's keys.
  virtual HRESULT STDMETHODCALLTYPE GetParameterList(LONG templateIndex, VARIANT* parameters) = 0;
  // Slots 11 to 13. Null clears the followed / selected object.
  virtual HRESULT STDMETHODCALLTYPE SetFollowedObject(FigraObjectHandle object) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowObject(FigraObjectHandle object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSelectedObject(FigraObjectHandle object) = 0;
  // Slots 14 to 21. Parameter reads.
  virtual HRESULT STDMETHODCALLTYPE GetParameterText(FigraObjectHandle object, ULONG index,
                                                     BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterString(FigraObjectHandle object, ULONG index,
                                                       BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterInt(FigraObjectHandle object, ULONG index,
                                                    LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterDouble(FigraObjectHandle object, ULONG index,
                                                       double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterConfig(FigraObjectHandle object, ULONG index,
                                                       BSTR* config) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterDoubleEx(FigraObjectHandle object, ULONG index,
                                                         double* value, double* factor,
                                                         double* offset) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterString2(FigraObjectHandle object, ULONG index,
                                                        BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParameterArray(FigraObjectHandle object, ULONG index,
                                                      BSTR* text, double* factor,
                                                      double* offset) = 0;
  // Slots 22 to 29. Parameter writes.
  virtual HRESULT STDMETHODCALLTYPE SetParameterFromText(FigraObjectHandle object, ULONG index,
                                                         LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterText(FigraObjectHandle object, ULONG index,
                                                     LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterInt(FigraObjectHandle object, ULONG index,
                                                    LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterDouble(FigraObjectHandle object, ULONG index,
                                                       double value) = 0;
  // Slot 26. rebind 1 sets the object's defer-binding flag (the parameter
  // stays unbound until its object connects again), any other value binds
  // at once; errorText optional.
  virtual HRESULT STDMETHODCALLTYPE SetParameterConfig(FigraObjectHandle object, ULONG index,
                                                       LPCWSTR config, LONG rebind,
                                                       INT_PTR unused, BSTR* errorText) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterDoubleEx(FigraObjectHandle object, ULONG index,
                                                         double value, double factor,
                                                         double offset) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterText2(FigraObjectHandle object, ULONG index,
                                                      LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameterArray(FigraObjectHandle object, ULONG index,
                                                      LPCWSTR text, double factor,
                                                      double offset) = 0;
};

NAVREL_DEFINE_IID(ITelmiraActiveX, 0x0002DA26, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
NAVREL_DEFINE_IID(ITelmiraActiveX2, 0xC26099B6, 0xDCB3, 0x4AF0, 0xA1, 0x27, 0xA1, 0xF4, 0xDF, 0xC0, 0x5F, 0x74)
NAVREL_DEFINE_IID(ITelmiraActiveX3, 0x6091FB23, 0x7E2A, 0x4DAA, 0xBB, 0xAE, 0x49, 0x4C, 0x4F, 0x65, 0xF2, 0x9C)
NAVREL_DEFINE_IID(ITelmiraActiveX4, 0x6091FB23, 0x7E2A, 0x4DAA, 0xBB, 0xAE, 0x49, 0x4C, 0x4F, 0x65, 0xF2, 0x9D)
NAVREL_DEFINE_IID(ITelmiraActiveX5, 0xBF1209EC, 0x5ACE, 0x4A0D, 0xB0, 0xD7, 0xA1, 0xFB, 0x00, 0xB5, 0x70, 0xAE)
NAVREL_DEFINE_IID(ITelmiraActiveX6, 0x18C93B5C, 0xFEF2, 0x4DCF, 0x8B, 0x27, 0x34, 0xDA, 0xAC, 0x96, 0xCB, 0x9E)
NAVREL_DEFINE_IID(ITelmiraActiveX8, 0x520174C2, 0x5868, 0x4E4E, 0x8A, 0xB0, 0x56, 0xE1, 0xB2, 0x53, 0xEC, 0xD8)
NAVREL_DEFINE_IID(ITelmiraActiveX9, 0x42653FC5, 0x09B7, 0x47FE, 0x93, 0xC9, 0x61, 0xEB, 0xBF, 0x50, 0x69, 0x2F)
NAVREL_DEFINE_IID(IFigra, 0x95AF42C1, 0x97BA, 0x4391, 0x8C, 0xCC, 0x64, 0xFC, 0x57, 0x74, 0x26, 0xE8)
