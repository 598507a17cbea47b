// VSignalMappingDlg: opening the form, the texts it is handed and the
// answers to its requests.
#include "control/SignalMappingDlg.h"

#include <cwchar>
#include <new>
#include <string>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"
#include "util/PathUtil.h"

// Runs the signal-mapping form as a modal conversation. Show creates the form, registers this
// object as its listener, sends the module directory and the rows, and blocks in ShowModal.
// Meanwhile the form's requests arrive through OnMessage and are dispatched by HandleMessage,
// which answers with SendText or stores the rows. m_pForm is set only during Show and marks
// whether there is a form to answer. Text goes out at the start as UTF-16 but in replies as 8-bit,
// while text from the form comes in through ConvertFormText.
bool SignalMapping::ConvertFormText(const wchar_t* data, uint32_t size, UINT codePage,
                                    std::string& text) {
  try {
    // The form's buffer is read no further than its size says, and no
    // further than its first zero.
    const size_t units = data != nullptr ? size / sizeof(wchar_t) : 0;
    // An odd last byte is dropped: a size of 7 gives 3 units, so the scan stops after three
    // characters even without a zero.
    const size_t length = units != 0 ? wcsnlen(data, units) : 0;
    if (length == 0) {
      text.clear();
      return true;
    }
    // The API takes int lengths; at two bytes for a unit the capped count still yields a size that
    // fits an int.
    const int count = static_cast<int>(length > 0x3FFFFFFF ? 0x3FFFFFFF : length);
    const int bytes = ::WideCharToMultiByte(codePage, 0, data, count, nullptr, 0, nullptr, nullptr);
    // A failed conversion counts as empty text; false is kept for lack of memory.
    if (bytes <= 0) {
      text.clear();
      return true;
    }
    std::string converted(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(codePage, 0, data, count, converted.data(), bytes, nullptr, nullptr);
    // Handed over only when complete, so an allocation that throws above leaves the caller's text
    // as it was.
    text = std::move(converted);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

VSignalMappingDlg::VSignalMappingDlg(CNavrelCtrl* control, IHostSink* hostSink, CString* rows,
                                     const CString& moduleDirectory)
    : m_pControl(control), m_pHostSink(hostSink), m_pRows(rows), m_moduleDirectory(moduleDirectory) {}

VSignalMappingDlg::~VSignalMappingDlg() = default;

// Uses m_pForm unchecked, so it may be called only while Show holds a form. "abc" goes out with
// size 6; an empty text goes out as L"", so the form gets a valid pointer.
bool VSignalMappingDlg::SendWide(uint32_t id, const CString& text) {
  const Base::Bstr wide = Base::Bstr::FromMb(text, CP_THREAD_ACP);
  if (!text.IsEmpty() && wide.IsNull()) return false;
  const wchar_t* data = wide.IsNull() ? L"" : wide.Get();
  m_pForm->SendData(id, data, wide.Length() * static_cast<uint32_t>(sizeof(wchar_t)));
  return true;
}

void VSignalMappingDlg::SendText(uint32_t id, const CString& text) {
  if (m_pForm == nullptr) return;
  m_pForm->SendData(id, text.GetString(), static_cast<uint32_t>(text.GetLength()));
}

bool VSignalMappingDlg::Show() {
  // One object drives one form at a time; a nested call is refused.
  if (m_pRows == nullptr || m_pForm != nullptr) return false;
  NPeltrix::VAssembly assembly(SignalMapping::kAssemblyName);
  NPeltrix::IStandardWrapperForm* form = assembly.GetFormWrapper(SignalMapping::kFormType);
  if (form == nullptr) return false;
  // Set before the listener is registered, so requests can be answered from the first one on.
  m_pForm = form;
  int32_t result = 0;
  try {
    form->SetListener(this);
    form->SetLanguage(static_cast<uint32_t>(m_pControl ? m_pControl->GetLanguageCode() : 1));
    // If either text cannot be made, the form is not shown and the result stays 0.
    if (SendWide(SignalMapping::kModuleDirectory, m_moduleDirectory) &&
        SendWide(SignalMapping::kRows, *m_pRows))
      result = form->ShowModal(m_pControl ? m_pControl->GetControlWindow() : nullptr);
  } catch (...) {
    // A form that throws counts as cancelled.
    result = 0;
  }
  // Cleared before the wrapper is deleted, so a late SendText or SignalPicked finds no form.
  m_pForm = nullptr;
  assembly.DeleteFormWrapper(form);
  return result == 1;
}

void VSignalMappingDlg::SignalPicked(uint32_t hostId) {
  if (m_pForm == nullptr) return;
  CString name;
  // Without a host text the id still goes out: id 42 is sent as ";42".
  if (!NavrelHost::HostSignalText(m_pHostSink, hostId, 31, name)) name.Empty();
  name.AppendFormat(";%u", hostId);
  SendText(SignalMapping::kPickedSignal, name);
}

int32_t VSignalMappingDlg::OnMessage(uint32_t id, const wchar_t* data, uint32_t size) {
  // Nothing the control throws may reach the form.
  return Base::NoThrowBoundary(0, [&] { return HandleMessage(id, data, size) ? 1 : 0; });
}

int32_t VSignalMappingDlg::OnNotify(uint32_t, intptr_t) { return 0; }

bool VSignalMappingDlg::HandleMessage(uint32_t id, const wchar_t* data, uint32_t size) {
  using namespace SignalMapping;
  std::string text;
  switch (id) {
    case kPickSignal: {
      if (m_pHostSink == nullptr) return false;
      ULONG picked = 0;
      const HRESULT hr = m_pHostSink->SelectSignal(
          m_pControl ? m_pControl->GetControlWindow() : nullptr, nullptr, &picked, 2);
      // A successful call with id 0 picked nothing: no reply is sent, yet the request counts as
      // handled.
      if (SUCCEEDED(hr) && picked != 0) SignalPicked(picked);
      return SUCCEEDED(hr);
    }
    case kResultRows:
      if (size < 1) {
        m_pRows->Empty();
      } else if (ConvertFormText(data, size, CP_THREAD_ACP, text)) {
        *m_pRows = CString(text.c_str(), static_cast<int>(text.size()));
      }
      // Without a buffer the rows stay as handed out: nothing is lost.
      return true;
    case kMakeRelative: {
      if (!ConvertFormText(data, size, CP_THREAD_ACP, text)) return true;
      CString path(text.c_str(), static_cast<int>(text.size()));
      if (m_pControl)
        MakePathRelative(path, m_pControl->GetHostDirectory(), m_pControl->GetHostDirectory3());
      // The reply is sent even without a control; the path then goes back unchanged.
      SendText(kRelativePath, path);
      return true;
    }
    case kShowHelp:
      if (m_pControl) m_pControl->ShowHelp(kHelpTopic, 1);
      return true;
    case kRetarget: {
      if (size < 1 || !ConvertFormText(data, size, CP_THREAD_ACP, text)) return true;
      CString row(text.c_str(), static_cast<int>(text.size()));
      CString errors;
      const bool allFound = m_pControl == nullptr || m_pControl->RestoreGpsObjects(row, errors);
      // Errors go out before the row, and the row is sent in either case. Without a control it
      // returns as it came and counts as found.
      if (!allFound) SendText(kRetargetErrors, errors);
      SendText(kRetargetedRow, row);
      return allFound;
    }
    default:
      return true;
  }
}
