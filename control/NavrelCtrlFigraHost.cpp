// CNavrelCtrl::XImplFigra: IFigra, through which the host lists the
// templates, creates and deletes instances, reads and writes their
// parameters, chooses the followed and the selected object, shows positions
// and objects and runs the map's view commands.
//
// A handle is the host's copy of an instance pointer: it is compared with
// the instances before anything else looks at it, so templates, mapping-file
// objects, deleted instances and anything else give E_FAIL. Texts arrive as
// wide strings (null is empty) and leave as new BSTRs, empty rather than
// missing, in the thread's ANSI code page.
#include <windows.h>

#include <climits>
#include <cwchar>
#include <new>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlFigraLists.h"
#include "figra/FigraObject.h"
#include "maps/MapWnd.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"

namespace {

CString FromHost(LPCWSTR text) {
  if (!text) return CString();
  return Base::WideToMb(text, static_cast<int>(std::wcslen(text)), CP_THREAD_ACP);
}

BSTR ToHost(const CString& text) {
  BSTR result = Base::Bstr::FromMb(text, CP_THREAD_ACP).Detach();
  if (!result) throw std::bad_alloc();
  return result;
}

// The object's property number; an index beyond int is one no object has.
int PropertyIndex(ULONG index) { return index > static_cast<ULONG>(INT_MAX) ? -1 : static_cast<int>(index); }

// The type code the host knows for a key-list kind.
int HostTypeCode(Figra::IniKeyKind kind) {
  static const int kCodes[] = {0, 1, 2, 1, 4, 7, 5, 6};
  return kind >= 0 && kind < 8 ? kCodes[kind] : -1;
}

// One text per line into the out VARIANT (VT_ARRAY | VT_BSTR).
HRESULT HandOut(const CStringArray& lines, VARIANT* out) {
  SAFEARRAY* array = Base::MakeBstrArray(lines, CP_THREAD_ACP);
  if (!array) return E_FAIL;
  VariantInit(out);
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = array;
  return S_OK;
}

Figra::VFigraObject* Instance(CNavrelCtrl* control, FigraObjectHandle handle) {
  return control->FindFigraInstance(reinterpret_cast<const void*>(handle));
}

// The body with the instance the handle names; E_FAIL when it names none.
template <class Body>
HRESULT OnInstance(CNavrelCtrl* control, FigraObjectHandle handle, Body body) {
  return Base::ComBoundary([&]() -> HRESULT {
    Figra::VFigraObject* instance = Instance(control, handle);
    return instance ? body(*instance) : E_FAIL;
  });
}

// A text the object gave (S_OK) or refused (S_FALSE and an empty text).
HRESULT HandOutText(BSTR* out, bool accepted, const CString& text) {
  *out = ToHost(accepted ? text : CString());
  return accepted ? S_OK : S_FALSE;
}

// A read of one text property through read (a string or a config string):
// E_FAIL for a handle that names no instance, E_HANDLE without an output.
HRESULT ReadPropertyText(CNavrelCtrl* control, FigraObjectHandle handle, ULONG index, BSTR* out,
                         bool (Figra::VFigraObject::*read)(int, CString&)) {
  return OnInstance(control, handle, [&](Figra::VFigraObject& instance) -> HRESULT {
    if (!out) return E_HANDLE;
    CString value;
    return HandOutText(out, (instance.*read)(PropertyIndex(index), value), value);
  });
}

// A setter's answer: redrawn and S_OK when the object took the value.
HRESULT Redrawn(CNavrelCtrl* control, bool accepted) {
  if (!accepted) return S_FALSE;
  control->InvalidateControl(true);
  return S_OK;
}

// The follow check of the setters that can move an object: a followed
// object whose first point moved is brought into view again while the map
// scrolls automatically.
class FigraFollowCheck {
 public:
  FigraFollowCheck(CNavrelCtrl* control, Figra::VFigraObject* object)
      : m_control(control), m_object(object), m_before(object->GetPosition()) {}
  void AfterAcceptedChange() {
    if (!m_control->IsMapWindowAutoScrollOn() || m_object != m_control->GetFollowedFigraObject())
      return;
    if (m_object->GetPosition() != m_before) m_control->AutoScrollToObject(1);
  }

 private:
  CNavrelCtrl* m_control;
  Figra::VFigraObject* m_object;
  Figra::VPoint3D m_before;
};

}  // namespace

// ---------------------------------------------------------------------------
// Host paths, map commands, the view

// Kinds 0, 1 and 3 store the path, 2 is accepted and ignored; E_FAIL for any
// other kind.
STDMETHODIMP CNavrelCtrl::XImplFigra::SetHostPath(LPCWSTR path, LONG kind) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT {
    if (kind < 0) return E_FAIL;
    return pThis->SetHostDirectory(FromHost(path), static_cast<uint32_t>(kind)) ? S_OK : E_FAIL;
  });
}

// 0 show all, 1 zoom in, 2 zoom out, 3 north, 4 south, 5 west, 6 east, 7
// calibration; E_FAIL for any other number.
STDMETHODIMP CNavrelCtrl::XImplFigra::RunMapCommand(LONG command) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT { return pThis->RunViewPreset(command) ? S_OK : E_FAIL; });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetViewExtents(double* leftTopX, double* leftTopY,
                                                     double* rightBottomX, double* rightBottomY,
                                                     double* centreX, double* centreY,
                                                     double* distanceDegrees,
                                                     double* distanceMetres) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT {
    const VGPSPosition& first = pThis->m_mapFirstCorner;
    const VGPSPosition& second = pThis->m_mapSecondCorner;
    const VGPSPosition& centre = pThis->m_mapCenterPoint;
    const auto put = [](double* out, double microDegrees) {
      if (out) *out = microDegrees / 1000000.0;
    };
    put(leftTopX, first.GetX());
    put(leftTopY, first.GetY());
    put(rightBottomX, second.GetX());
    put(rightBottomY, second.GetY());
    put(centreX, centre.GetX());
    put(centreY, centre.GetY());
    if (!distanceDegrees && !distanceMetres) return S_OK;
    if (!pThis->m_pMapWnd) return E_HANDLE;
    if (distanceDegrees) *distanceDegrees = first.Distance(second) / 1000000.0;
    if (distanceMetres) *distanceMetres = second.MetricDistance(first);
    return S_OK;
  });
}

// E_HANDLE without a map window; E_INVALIDARG for a position that is no
// number or lies beyond the micro-degree range.
STDMETHODIMP CNavrelCtrl::XImplFigra::ShowPosition(double longitude, double latitude) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT {
    if (!pThis->m_pMapWnd) return E_HANDLE;
    int32_t x = 0, y = 0;
    if (!FigraLists::ToMicroDegrees(longitude, latitude, x, y)) return E_INVALIDARG;
    pThis->m_pMapWnd->MoveMap(x, y);
    pThis->InvalidateControl(true);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Templates and instances

STDMETHODIMP CNavrelCtrl::XImplFigra::GetTemplateList(VARIANT* templates) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  if (!templates) return E_HANDLE;
  return Base::ComBoundary([&]() -> HRESULT {
    CStringArray lines;
    for (INT_PTR i = 0; i < pThis->m_templates.GetSize(); ++i) {
      const Figra::VFigraObject* object = pThis->m_templates[i];
      if (!object) continue;
      CString line;
      line.Format("Template_%d:Index=%d;Type=%d;Name=%s", static_cast<int>(i), object->GetIndex(),
                  static_cast<int>(object->GetType()), object->GetName().GetString());
      lines.Add(line);
    }
    return HandOut(lines, templates);
  });
}

// errorText, when given, receives the references that could not be bound
// (empty when all were); S_OK also then.
STDMETHODIMP CNavrelCtrl::XImplFigra::CreateObject(ULONG templateIndex, INT_PTR,
                                                   FigraObjectHandle* object, BSTR* errorText) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  if (!object) return E_HANDLE;
  return Base::ComBoundary([&]() -> HRESULT {
    if (templateIndex > static_cast<ULONG>(INT_MAX)) return E_FAIL;
    BothLocks locks(*pThis);
    Figra::VFigraObject* instance = pThis->CreateFigraInstance(static_cast<int32_t>(templateIndex));
    if (!instance) return E_FAIL;
    CString refused;
    instance->ConnectSignals(refused);
    pThis->ShowFigraInstance(instance);
    if (errorText) *errorText = ToHost(refused);
    *object = reinterpret_cast<FigraObjectHandle>(instance);
    pThis->InvalidateControl(true);
    return S_OK;
  });
}

// E_HANDLE for a null handle, E_FAIL for one that names no instance. The
// object goes with the next paint.
STDMETHODIMP CNavrelCtrl::XImplFigra::DeleteObject(FigraObjectHandle object) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  if (!object) return E_HANDLE;
  return Base::ComBoundary([&]() -> HRESULT {
    return pThis->DeleteFigraInstance(Instance(pThis, object)) ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterList(LONG templateIndex, VARIANT* parameters) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  if (!parameters) return E_HANDLE;
  return Base::ComBoundary([&]() -> HRESULT {
    Figra::VFigraObject* pattern = FigraLists::FindTemplate(pThis->m_templates, templateIndex);
    if (!pattern) return E_FAIL;
    Figra::VIniKeyList keys;
    pattern->GetIniKeyList(keys);
    CStringArray lines;
    for (size_t i = 0; i < keys.size(); ++i) {
      CString line;
      line.Format("Key=%s;ID=%u;Type=%d", keys[i].second.GetString(), static_cast<unsigned>(i),
                  HostTypeCode(keys[i].first));
      lines.Add(line);
    }
    return HandOut(lines, parameters);
  });
}

// ---------------------------------------------------------------------------
// Followed, shown and selected objects

STDMETHODIMP CNavrelCtrl::XImplFigra::SetFollowedObject(FigraObjectHandle object) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT {
    if (!object) {
      pThis->SetFollowedFigraObject(nullptr);
      return S_OK;
    }
    Figra::VFigraObject* instance = Instance(pThis, object);
    if (!instance) return E_FAIL;
    pThis->SetFollowedFigraObject(instance);
    pThis->IsFigraPointVisible(instance);
    pThis->InvalidateControl(true);
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::ShowObject(FigraObjectHandle object) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    pThis->IsFigraPointVisible(&instance);
    return Redrawn(pThis, true);
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetSelectedObject(FigraObjectHandle object) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return Base::ComBoundary([&]() -> HRESULT {
    Figra::VFigraObject* instance = nullptr;
    if (object) {
      instance = Instance(pThis, object);
      if (!instance) return E_FAIL;
    }
    pThis->SetHighlightedFigraObject(instance);
    pThis->InvalidateControl(true);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Parameter reads: E_FAIL for a handle that names no instance, E_HANDLE for
// a missing output; S_FALSE with an empty text or untouched numbers when the
// object refuses.

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterText(FigraObjectHandle object, ULONG index,
                                                       BSTR* text) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    if (!text) return E_HANDLE;
    return HandOutText(text, true, instance.GetPropertyText(PropertyIndex(index)));
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterString(FigraObjectHandle object, ULONG index,
                                                         BSTR* text) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return ReadPropertyText(pThis, object, index, text, &Figra::VFigraObject::GetPropertyString);
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterInt(FigraObjectHandle object, ULONG index,
                                                      LONG* value) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    if (!value) return E_HANDLE;
    LONG read = 0;
    if (!instance.GetPropertyInt(PropertyIndex(index), read)) return S_FALSE;
    *value = read;
    return S_OK;
  });
}

// The raw value, before factor and offset.
STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterDouble(FigraObjectHandle object, ULONG index,
                                                         double* value) {
  double factor = 1.0, offset = 0.0;
  return GetParameterDoubleEx(object, index, value, value ? &factor : nullptr, &offset);
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterConfig(FigraObjectHandle object, ULONG index,
                                                         BSTR* config) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return ReadPropertyText(pThis, object, index, config, &Figra::VFigraObject::GetPropertyConfigString);
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterDoubleEx(FigraObjectHandle object, ULONG index,
                                                           double* value, double* factor,
                                                           double* offset) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    if (!value || !factor || !offset) return E_HANDLE;
    double read = 0.0, readFactor = 1.0, readOffset = 0.0;
    if (!instance.GetPropertyDouble(PropertyIndex(index), read, readFactor, readOffset)) return S_FALSE;
    *value = read;
    *factor = readFactor;
    *offset = readOffset;
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterString2(FigraObjectHandle object, ULONG index,
                                                          BSTR* text) {
  return GetParameterString(object, index, text);
}

STDMETHODIMP CNavrelCtrl::XImplFigra::GetParameterArray(FigraObjectHandle object, ULONG index,
                                                        BSTR* text, double* factor,
                                                        double* offset) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    if (!text || !factor || !offset) return E_HANDLE;
    CString value;
    double readFactor = 1.0, readOffset = 0.0;
    const bool accepted = instance.GetPropertyArray(PropertyIndex(index), value, readFactor, readOffset);
    if (accepted) {
      *factor = readFactor;
      *offset = readOffset;
    }
    return HandOutText(text, accepted, value);
  });
}

// ---------------------------------------------------------------------------
// Parameter writes: E_FAIL for a handle that names no instance; a redraw and
// S_OK when the object accepts, S_FALSE when it refuses. Only the setters
// that can move the object by a text or by factor and offset run the follow
// check.

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterFromText(FigraObjectHandle object, ULONG index,
                                                           LPCWSTR text) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    FigraFollowCheck follow(pThis, &instance);
    instance.SetPropertyFromText(PropertyIndex(index), FromHost(text));
    follow.AfterAcceptedChange();
    // Whatever the object made of the text.
    return Redrawn(pThis, true);
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterText(FigraObjectHandle object, ULONG index,
                                                       LPCWSTR text) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    return Redrawn(pThis, instance.SetPropertyText(PropertyIndex(index), FromHost(text)));
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterInt(FigraObjectHandle object, ULONG index,
                                                      LONG value) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    return Redrawn(pThis, instance.SetPropertyInt(PropertyIndex(index), value));
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterDouble(FigraObjectHandle object, ULONG index,
                                                         double value) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    return Redrawn(pThis, instance.SetPropertyDouble(PropertyIndex(index), value, 1.0, 0.0));
  });
}

// E_ACCESSDENIED while a measurement runs, before the handle is looked at:
// bindings do not change under a running measurement. rebind 1 is the
// object's defer-binding flag: the parameter then stays unbound until its
// object connects again; any other value binds it at once. errorText, when
// given, receives the references that could not be bound.
STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterConfig(FigraObjectHandle object, ULONG index,
                                                         LPCWSTR config, LONG rebind, INT_PTR,
                                                         BSTR* errorText) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  if (pThis->IsMeasurementRunning()) return E_ACCESSDENIED;
  // Rebinding changes what the host holds for the object.
  BothLocks locks(*pThis);
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    FigraFollowCheck follow(pThis, &instance);
    CString refused;
    const bool accepted =
        instance.SetPropertyConfig(PropertyIndex(index), FromHost(config), rebind == 1, refused);
    if (accepted) follow.AfterAcceptedChange();
    if (errorText) *errorText = ToHost(refused);
    return Redrawn(pThis, accepted);
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterDoubleEx(FigraObjectHandle object, ULONG index,
                                                           double value, double factor,
                                                           double offset) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    FigraFollowCheck follow(pThis, &instance);
    const bool accepted = instance.SetPropertyDouble(PropertyIndex(index), value, factor, offset);
    if (accepted) follow.AfterAcceptedChange();
    return Redrawn(pThis, accepted);
  });
}

STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterText2(FigraObjectHandle object, ULONG index,
                                                        LPCWSTR text) {
  return SetParameterText(object, index, text);
}

// The object keeps the array's own factor and offset: the two numbers are
// not used.
STDMETHODIMP CNavrelCtrl::XImplFigra::SetParameterArray(FigraObjectHandle object, ULONG index,
                                                        LPCWSTR text, double, double) {
  TELMIRA_PART_PROLOGUE(ImplFigra)
  return OnInstance(pThis, object, [&](Figra::VFigraObject& instance) -> HRESULT {
    return Redrawn(pThis, instance.SetPropertyArray(PropertyIndex(index), FromHost(text)));
  });
}
