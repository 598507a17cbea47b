// VOleControl: construction, the interface and connection maps, the
// connection getters, host data, language, the host's item texts and the
// focus rule. The command target is in VOleControlCmdTarget.cpp, help in
// VOleControlHelp.cpp.
#include "framework/VOleControl.h"

#include "framework/VOleControlModule.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"

BEGIN_INTERFACE_MAP(VOleControl, COleControl)
  INTERFACE_PART(VOleControl, IID_IOleCommandTarget, CmdTargetObj)
END_INTERFACE_MAP()

BEGIN_CONNECTION_MAP(VOleControl, COleControl)
  CONNECTION_POINT(m_xSinkConnPt)
  CONNECTION_POINT(m_xSink2ConnPt)
  CONNECTION_POINT(m_xSink3ConnPt)
  CONNECTION_POINT(m_xSink4ConnPt)
  CONNECTION_POINT(m_xSink5ConnPt)
  CONNECTION_POINT(m_xSink6ConnPt)
  CONNECTION_POINT(m_xSink7ConnPt)
  CONNECTION_POINT(m_xSink8ConnPt)
  CONNECTION_POINT(m_xSink9ConnPt)
  CONNECTION_POINT(m_xSink10ConnPt)
  CONNECTION_POINT(m_xSink11ConnPt)
  CONNECTION_POINT(m_xSink12ConnPt)
  CONNECTION_POINT(m_xSink13ConnPt)
  CONNECTION_POINT(m_xSink14ConnPt)
  CONNECTION_POINT(m_xDiagSinkConnPt)
  CONNECTION_POINT(m_xTraceSinkConnPt)
  CONNECTION_POINT(m_xFigraSinkConnPt)
END_CONNECTION_MAP()

VOleControl::VOleControl() = default;

VOleControl::~VOleControl() = default;

template <class T>
T* VOleControl::FirstConnection(const CConnectionPoint& point) {
  // Read under the point's lock (GetSink runs on the analysis thread too);
  // the point keeps its own reference, so dropping ours leaves the sink alive.
  IUnknown* first = point.GetFirstConnection();
  if (!first) return nullptr;
  first->Release();
  // The point stored the sink's answer for its IID, which is a T.
  return static_cast<T*>(first);
}

IHostSink* VOleControl::GetSink() const { return FirstConnection<IHostSink>(m_xSinkConnPt); }
IHostSink2* VOleControl::GetSink2() const { return FirstConnection<IHostSink2>(m_xSink2ConnPt); }
IHostSink3* VOleControl::GetSink3() const { return FirstConnection<IHostSink3>(m_xSink3ConnPt); }
IHostSink4* VOleControl::GetSink4() const { return FirstConnection<IHostSink4>(m_xSink4ConnPt); }
IHostSink5* VOleControl::GetSink5() const { return FirstConnection<IHostSink5>(m_xSink5ConnPt); }
IHostSink6* VOleControl::GetSink6() const { return FirstConnection<IHostSink6>(m_xSink6ConnPt); }
IHostSink7* VOleControl::GetSink7() const { return FirstConnection<IHostSink7>(m_xSink7ConnPt); }
IHostSink8* VOleControl::GetSink8() const { return FirstConnection<IHostSink8>(m_xSink8ConnPt); }
IHostSink9* VOleControl::GetSink9() const { return FirstConnection<IHostSink9>(m_xSink9ConnPt); }
IHostSink10* VOleControl::GetSink10() const {
  return FirstConnection<IHostSink10>(m_xSink10ConnPt);
}
IHostSink11* VOleControl::GetSink11() const {
  return FirstConnection<IHostSink11>(m_xSink11ConnPt);
}
IHostSink12* VOleControl::GetSink12() const {
  return FirstConnection<IHostSink12>(m_xSink12ConnPt);
}
IHostSink13* VOleControl::GetSink13() const {
  return FirstConnection<IHostSink13>(m_xSink13ConnPt);
}
IHostSink14* VOleControl::GetSink14() const {
  return FirstConnection<IHostSink14>(m_xSink14ConnPt);
}
IHostTraceSink* VOleControl::GetTraceSink() const {
  return FirstConnection<IHostTraceSink>(m_xTraceSinkConnPt);
}
IHostFigraSink* VOleControl::GetFigraSink() const {
  return FirstConnection<IHostFigraSink>(m_xFigraSinkConnPt);
}

Base::ComPtr<IHostSink> VOleControl::AcquireSink() const {
  Base::ComPtr<IHostSink> sink;
  sink.Attach(static_cast<IHostSink*>(m_xSinkConnPt.GetFirstConnection()));
  return sink;
}

void VOleControl::SetHostData(uint64_t value) { m_hostData = value; }

uint64_t VOleControl::GetHostData() { return m_hostData; }

void VOleControl::NotifyHostStateChanged() {
  if (IHostSink* sink = GetSink()) sink->NotifyStateChanged();
}

CString VOleControl::GetHostItemText(uint32_t id) {
  IHostSink* sink = GetSink();
  if (id == 0 || !sink) return CString();
  BSTR text = nullptr;
  LONG number = 1;
  const HRESULT hr = sink->GetSignalText(id, 16, &text, &number);
  // A failed call's outputs belong to nobody: neither read nor freed.
  if (FAILED(hr)) return CString();
  Base::Bstr owned;
  owned.Attach(text);
  return owned.ToMb(CP_THREAD_ACP);
}

void VOleControl::SetLanguage(uint32_t code, HMODULE* phResource) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (auto* module = dynamic_cast<VOleControlModule*>(AfxGetApp())) {
    module->LoadLanguage(code, phResource);
  } else if (phResource) {
    // No library was loaded: the caller must not read a stale handle.
    *phResource = nullptr;
  }
  m_language = code;
}

void VOleControl::OnSetFocus(HWND hWndOld) {
  COleControl::OnSetFocus(hWndOld);
  const HWND focus = ::GetFocus();
  for (HWND walk = focus; walk; walk = ::GetParent(walk)) {
    if (walk == m_hWnd) return;
  }
  if (m_hWnd) ::SetFocus(m_hWnd);
}
