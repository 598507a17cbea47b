// VSignalMappingForm: the signal-mapping form of the forms adapter library,
// a native modal dialog behind the bridge's form wrapper. It lists the GPS
// objects of the rows it is given (message 16), edits each object's
// attributes as constants or host signals, and answers in the module's
// message protocol: 48 pick a signal (the pick comes back as 64), 50 make an
// image path relative (65), 51 help, 52 retarget the object to the host's
// current source (66 errors, 67 the row), 49 the rows when the user
// confirms ("nothing" when no object is left).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bridge/Peltrix.h"

namespace NavrelForms {

// The form's type name and the adapter's (assembly's) name.
inline constexpr const char kSignalMappingFormType[] = "NavrelForms.SignalMappingDlg";
inline constexpr const char kAssemblyName[] = "Halvor.NavrelForms";

// The 22 fields of an object row: 0 the handle, then each attribute's text,
// followed by its host id where it can be a signal.
inline constexpr int kRowFieldCount = 22;
inline constexpr int kMasterField = 19;

// One attribute the form edits: its text field, its host-id field (-1 for
// none), and whether its button browses for a picture.
struct VFormAttribute {
  int textField;
  int idField;
  bool browse;
};
inline constexpr VFormAttribute kFormAttributes[] = {
    {1, -1, false},  {2, 3, false},   {4, 5, false},   {6, 7, false},
    {8, 9, false},   {10, 11, false}, {12, -1, true},  {13, 14, false},
    {15, 16, false}, {17, 18, false}, {20, 21, false},
};
inline constexpr int kFormAttributeCount = sizeof kFormAttributes / sizeof kFormAttributes[0];

class VSignalMappingForm final : public NPeltrix::IStandardWrapperForm {
 public:
  // resources: the module whose dialogs and strings the form shows.
  explicit VSignalMappingForm(HINSTANCE resources) noexcept : m_resources(resources) {}
  virtual ~VSignalMappingForm() = default;
  VSignalMappingForm(const VSignalMappingForm&) = delete;
  VSignalMappingForm& operator=(const VSignalMappingForm&) = delete;

  // --- NPeltrix::IStandardWrapperForm ---
  void STDMETHODCALLTYPE SetListener(NPeltrix::IDotNetListener* listener) override;
  void STDMETHODCALLTYPE SendData(uint32_t id, const void* data, uint32_t size) override;
  int32_t STDMETHODCALLTYPE ShowModal(HWND owner) override;
  void STDMETHODCALLTYPE SetLanguage(uint32_t languageCode) override;

  // A row's fields; rows with another number of fields pass through unedited.
  struct Row {
    std::vector<std::wstring> fields;
    bool editable = false;
  };
  const std::vector<Row>& GetRows() const noexcept { return m_rows; }
  // The rows text as message 49 carries it.
  std::wstring ComposeRows() const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id, int code);
  void FillObjectList();
  // The selected row's fields into the controls, and back.
  void LoadFields();
  void StoreFields();
  void UpdateKind(int attribute);
  void OnPick(int attribute);
  void OnBrowse(int attribute);
  void OnRetarget();
  void OnAdd();
  void OnRemove();
  void OnMasterClicked();
  void OnOk();
  bool Send(uint32_t id, const std::wstring& text);
  Row* Selected();
  std::wstring LoadText(UINT id) const;
  void ParseRows(const std::wstring& text);

  HINSTANCE m_resources;
  LANGID m_language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  NPeltrix::IDotNetListener* m_listener = nullptr;
  std::wstring m_moduleDirectory;
  std::vector<Row> m_rows;
  HWND m_dialog = nullptr;
  int m_selected = -1;
  // The attribute a pick or browse is running for (-1: none).
  int m_pending = -1;
  std::wstring m_retargetErrors;
  // Controls are being filled: their change notifications are not the user's.
  bool m_filling = false;
};

}  // namespace NavrelForms
