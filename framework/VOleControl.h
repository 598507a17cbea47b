// VOleControl: the control base towards the measurement host. It offers the
// seventeen connection points for the host's callback interfaces with a
// getter for the first connection of each, an IOleCommandTarget part that
// routes the host's menu and toolbar commands into the control, help that
// asks the host first, the switch of the user-interface language, a value
// stored for the host and the host's text for a signal id. VOleCmdUI
// answers command-state queries into an OLECMD entry.
#pragma once

#include <windows.h>
#include <docobj.h>

#include <cstdint>

#include "framework/HostInterfaces.h"
#include "platform/CString.h"
#include "platform/ComPtr.h"
#include "platform/ole/CmdTarget.h"
#include "platform/ole/ConnectionPoint.h"
#include "platform/ole/OleControl.h"

// A command-state query for one OLECMD entry: Enable and SetCheck set or
// clear OLECMDF_ENABLED and OLECMDF_LATCHED in the entry's cmdf. With a null
// entry every operation does nothing.
class VOleCmdUI : public CCmdUI {
 public:
  explicit VOleCmdUI(OLECMD* pCmd) noexcept;

  // 1 sets OLECMDF_ENABLED; any other value clears it.
  void Enable(BOOL bOn = TRUE) override;
  // 1 sets OLECMDF_LATCHED; any other value clears it.
  void SetCheck(int nCheck = 1) override;
  // SetCheck(1) when on, else SetCheck(0).
  void SetRadio(BOOL bOn = TRUE) override;
  // An OLECMD entry has no text.
  void SetText(const char* lpszText) override;

  OLECMD* m_pCmd;
};

class VOleControl : public COleControl {
 public:
  VOleControl();
  ~VOleControl() override;

  // Shows help for a help context id (data) and a WinHelp command: the
  // host's IHostSink5 first, then the application's HTML Help file, and a
  // warning message when neither shows it. Callers pass command 1.
  virtual void ShowHelp(uint32_t data, uint32_t command);
  // Loads the resource library and help file of a language through the
  // application object (when it is a VOleControlModule) and stores the code
  // in any case. phResource (may be null) receives the library, null when
  // none loaded.
  virtual void SetLanguage(uint32_t code, HMODULE* phResource);
  virtual void SetHostData(uint64_t value);
  virtual uint64_t GetHostData();
  // Tells the host (IHostSink) that settings it keeps with its configuration
  // changed; nothing when IHostSink is not connected.
  virtual void NotifyHostStateChanged();
  // The host's text of code 16 for a host id; empty for id 0, without
  // IHostSink, or when the host fails.
  virtual CString GetHostItemText(uint32_t id);

  // The current language code; 1 after construction.
  uint32_t GetLanguage() const noexcept { return m_language; }

  // The first object connected to each point, without a reference added, or
  // null. Valid only while the host keeps that connection. GetSink may also
  // be called from another thread; the others belong to the GUI thread.
  IHostSink* GetSink() const;
  IHostSink2* GetSink2() const;
  IHostSink3* GetSink3() const;
  IHostSink4* GetSink4() const;
  IHostSink5* GetSink5() const;
  IHostSink6* GetSink6() const;
  IHostSink7* GetSink7() const;
  IHostSink8* GetSink8() const;
  IHostSink9* GetSink9() const;
  IHostSink10* GetSink10() const;
  IHostSink11* GetSink11() const;
  IHostSink12* GetSink12() const;
  IHostSink13* GetSink13() const;
  IHostSink14* GetSink14() const;
  IHostTraceSink* GetTraceSink() const;
  IHostFigraSink* GetFigraSink() const;
  // The first IHostSink with a reference of the caller's own, for a worker
  // thread that must not lose the object when the host disconnects it.
  Base::ComPtr<IHostSink> AcquireSink() const;

 protected:
  // Seams of the help display; tests replace them so nothing waits for a
  // person. CallHtmlHelp runs HtmlHelpA of the system's HTML Help library
  // (loaded at run time) and gives null when that library is missing.
  virtual HWND CallHtmlHelp(HWND hwndCaller, const char* file, UINT command, DWORD_PTR data);
  virtual int ShowMessageBox(HWND hwndOwner, const char* text, const char* caption, UINT type);

  // Keeps the keyboard focus inside the control: when the framework's
  // handling leaves it on a window outside, the control window takes it.
  void OnSetFocus(HWND hWndOld) override;

  DECLARE_INTERFACE_MAP()
  DECLARE_CONNECTION_MAP()

 private:
  // The first connection of a point as its interface, without a reference.
  template <class T>
  static T* FirstConnection(const CConnectionPoint& point);

  uint64_t m_hostData = 0;

 protected:
  // IOleCommandTarget: the host's command-state queries and commands.
  BEGIN_INTERFACE_PART(CmdTargetObj, IOleCommandTarget)
    // Answers the first entry only: OLECMDF_SUPPORTED, and further bits from
    // the control's update handlers. S_OK.
    STDMETHOD(QueryStatus)(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[],
                           OLECMDTEXT* pCmdText) override;
    // OLECMDEXECOPT_SHOWHELP shows the command's help; any other option runs
    // the command as if chosen from a menu. S_OK.
    STDMETHOD(Exec)(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt,
                    VARIANT* pvaIn, VARIANT* pvaOut) override;
  END_INTERFACE_PART(CmdTargetObj)

  // One connection point per host callback interface, in map order.
#define VOLECONTROL_CONNECTION_POINT(Name, Interface)            \
  class X##Name : public CConnectionPoint {                      \
   public:                                                       \
    ~X##Name() override = default;                               \
    REFIID GetIID() override { return __uuidof(Interface); }     \
  } m_x##Name;

  VOLECONTROL_CONNECTION_POINT(SinkConnPt, IHostSink)
  VOLECONTROL_CONNECTION_POINT(Sink2ConnPt, IHostSink2)
  VOLECONTROL_CONNECTION_POINT(Sink3ConnPt, IHostSink3)
  VOLECONTROL_CONNECTION_POINT(Sink4ConnPt, IHostSink4)
  VOLECONTROL_CONNECTION_POINT(Sink5ConnPt, IHostSink5)
  VOLECONTROL_CONNECTION_POINT(Sink6ConnPt, IHostSink6)
  VOLECONTROL_CONNECTION_POINT(Sink7ConnPt, IHostSink7)
  VOLECONTROL_CONNECTION_POINT(Sink8ConnPt, IHostSink8)
  VOLECONTROL_CONNECTION_POINT(Sink9ConnPt, IHostSink9)
  VOLECONTROL_CONNECTION_POINT(Sink10ConnPt, IHostSink10)
  VOLECONTROL_CONNECTION_POINT(Sink11ConnPt, IHostSink11)
  VOLECONTROL_CONNECTION_POINT(Sink12ConnPt, IHostSink12)
  VOLECONTROL_CONNECTION_POINT(Sink13ConnPt, IHostSink13)
  VOLECONTROL_CONNECTION_POINT(Sink14ConnPt, IHostSink14)
  VOLECONTROL_CONNECTION_POINT(DiagSinkConnPt, IHostDiagSink)
  VOLECONTROL_CONNECTION_POINT(TraceSinkConnPt, IHostTraceSink)
  VOLECONTROL_CONNECTION_POINT(FigraSinkConnPt, IHostFigraSink)
#undef VOLECONTROL_CONNECTION_POINT

 private:
  uint32_t m_language = 1;
};
