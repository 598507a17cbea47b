// VSignalMappingDlg: the control's side of the signal-mapping form. It opens
// the form of the forms assembly through the bridge, hands it the module
// directory and the object rows, answers the form's requests (a signal
// picked in the host, a path made relative, help, a row retargeted to the
// host's current GPS source) and keeps the rows the form answers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/HostInterfaces.h"
#include "platform/CString.h"
#include "platform/bridge/Peltrix.h"

class CNavrelCtrl;

namespace SignalMapping {

// The forms assembly and the form's type.
inline constexpr const char kAssemblyName[] = "Halvor.NavrelForms";
inline constexpr const char kFormType[] = "NavrelForms.SignalMappingDlg";
// Help topic of the form.
inline constexpr uint32_t kHelpTopic = 8178;

// Messages of the control to the form, and of the form to the control.
enum Message : uint32_t {
  kRows = 16,             // rows text, UTF-16
  kModuleDirectory = 17,  // UTF-16
  kPickSignal = 48,
  kResultRows = 49,       // UTF-16 rows text (or "nothing")
  kMakeRelative = 50,     // UTF-16 path
  kShowHelp = 51,
  kRetarget = 52,         // UTF-16 row
  kPickedSignal = 64,     // "name;id", 8-bit
  kRelativePath = 65,     // 8-bit
  kRetargetErrors = 66,   // 8-bit
  kRetargetedRow = 67,    // 8-bit
};

// A form's UTF-16 text: at most size bytes (size / 2 units), ending at the
// first zero within them, converted to 8-bit text in codePage with room for
// every byte the conversion needs. False (text untouched) when no buffer
// could be had.
bool ConvertFormText(const wchar_t* data, uint32_t size, UINT codePage, std::string& text);

}  // namespace SignalMapping

class VSignalMappingDlg : public NPeltrix::IDotNetListener {
 public:
  // control may be null (no help, no owner window, no host directories);
  // rows is the caller's and receives the form's answer.
  VSignalMappingDlg(CNavrelCtrl* control, IHostSink* hostSink, CString* rows,
                    const CString& moduleDirectory);
  virtual ~VSignalMappingDlg();
  VSignalMappingDlg(const VSignalMappingDlg&) = delete;
  VSignalMappingDlg& operator=(const VSignalMappingDlg&) = delete;

  // Shows the form modally; true exactly when it ended with the result 1.
  // False when the form cannot be had or a text for it cannot be made, or
  // when the form threw.
  bool Show();
  // A signal the host picked goes to the form as "name;id" (message 64);
  // nothing while no form is shown.
  void SignalPicked(uint32_t hostId);

  // --- NPeltrix::IDotNetListener ---
  int32_t STDMETHODCALLTYPE OnMessage(uint32_t id, const wchar_t* data, uint32_t size) override;
  int32_t STDMETHODCALLTYPE OnNotify(uint32_t id, intptr_t value) override;

 private:
  bool HandleMessage(uint32_t id, const wchar_t* data, uint32_t size);
  // An 8-bit text to the form (thread ANSI code page), size without the zero.
  void SendText(uint32_t id, const CString& text);
  // A text to the form as UTF-16, size twice its length in characters.
  bool SendWide(uint32_t id, const CString& text);

  CNavrelCtrl* m_pControl;
  IHostSink* m_pHostSink;
  NPeltrix::IStandardWrapperForm* m_pForm = nullptr;
  CString* m_pRows;
  CString m_moduleDirectory;
};
