// VSignalMappingForm: the rows model, the module's messages, and the
// dialog that edits the rows.
#include "control/forms/SignalMappingForm.h"

#include <commdlg.h>

#include <algorithm>

#include "platform/ComBoundary.h"
#include "res/ids/mappoint.h"
#include "util/OpenFileDialog.h"

namespace NavrelForms {

namespace {

// The module's 8-bit texts are in the thread's ANSI code page.
std::wstring FromAnsi(const void* data, uint32_t size) {
  if (data == nullptr || size == 0) return std::wstring();
  const auto* text = static_cast<const char*>(data);
  // Capped to the range of int: a larger size would turn negative, and -1 makes the conversion
  // search for a terminator.
  const int length = static_cast<int>(std::min<uint32_t>(size, 0x7FFFFFFF));
  // The first call only measures, since one byte need not give one wide character; the second
  // fills a string of that size.
  const int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, result.data(), n);
  return result;
}

// Stops at the first null or at the end of the data, so a terminator is optional. An odd last byte
// is dropped: 7 bytes hold 3 characters.
std::wstring FromWide(const void* data, uint32_t size) {
  if (data == nullptr) return std::wstring();
  const auto* text = static_cast<const wchar_t*>(data);
  const size_t units = size / sizeof(wchar_t);
  size_t length = 0;
  while (length < units && text[length] != L'\0') ++length;
  return std::wstring(text, length);
}

// Keeps empty parts, so field positions stay reliable: "a,,b" gives three parts, and an empty text
// gives one empty part.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
    if (at == std::wstring::npos) return parts;
    start = at + 1;
  }
}

// A field may hold neither separator of the rows text, and is never empty
// (the control's row reader skips empty fields).
std::wstring CleanField(std::wstring text) {
  // "1,5" becomes "15" and ";" becomes "0". A separator left inside a field would shift the later
  // fields of its row.
  text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L',' || c == L';'; }),
             text.end());
  return text.empty() ? std::wstring(L"0") : text;
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int n = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// Codes other than 49 and 81 give US English, which is also the language FindInLanguage falls back
// to.
LANGID LanguageOf(uint32_t code) {
  switch (code) {
    case 49: return MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    case 81: return MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    default: return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  }
}

// A resource in the language, else in English.
HRSRC FindInLanguage(HINSTANCE module, LPCWSTR type, LPCWSTR name, LANGID language) {
  HRSRC found = ::FindResourceExW(module, type, name, language);
  if (found == nullptr)
    found = ::FindResourceExW(module, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  return found;
}

// The buttons have consecutive ids in the order of kFormAttributes, so the id minus the first id
// is the attribute index.
bool IsPickButton(int id) {
  return id >= IDC_SMF_PICK_FIRST && id < IDC_SMF_PICK_FIRST + kFormAttributeCount;
}
bool IsValueEdit(int id) {
  return id >= IDC_SMF_VALUE_FIRST && id < IDC_SMF_VALUE_FIRST + kFormAttributeCount;
}

}  // namespace

// Send calls through this pointer later, so the listener must stay alive until it is replaced.
// With null, Send returns false.
void VSignalMappingForm::SetListener(NPeltrix::IDotNetListener* listener) { m_listener = listener; }

void VSignalMappingForm::SetLanguage(uint32_t languageCode) { m_language = LanguageOf(languageCode); }

// Receives what the listener sends, both before the dialog opens and during a Send. 64 and 65 take
// effect only while OnPick or OnBrowse waits in Send, because m_pending is set just then; 66 and
// 67 carry the results that OnRetarget shows. Other ids are ignored.
void VSignalMappingForm::SendData(uint32_t id, const void* data, uint32_t size) {
  Base::NoThrowBoundary(0, [&] {
    switch (id) {
      case 16: ParseRows(FromWide(data, size)); break;
      case 17: m_moduleDirectory = FromWide(data, size); break;
      case 64: {
        // "name;id": the name may hold ";" itself, the id never does.
        const std::wstring text = FromAnsi(data, size);
        // Splits at the last semicolon: "a;b;12" gives the name "a;b", which CleanField stores as
        // "ab", and the id "12".
        const size_t at = text.rfind(L';');
        Row* row = Selected();
        if (row == nullptr || m_pending < 0 || at == std::wstring::npos) break;
        const VFormAttribute& attribute = kFormAttributes[m_pending];
        if (attribute.idField < 0) break;
        row->fields[attribute.textField] = CleanField(text.substr(0, at));
        row->fields[attribute.idField] = CleanField(text.substr(at + 1));
        break;
      }
      case 65: {
        Row* row = Selected();
        if (row != nullptr && m_pending >= 0)
          row->fields[kFormAttributes[m_pending].textField] = CleanField(FromAnsi(data, size));
        break;
      }
      case 66: m_retargetErrors = FromAnsi(data, size); break;
      case 67: {
        Row* row = Selected();
        if (row == nullptr) break;
        std::vector<std::wstring> fields = Split(FromAnsi(data, size), L',');
        // Fields are addressed by fixed position elsewhere, so a row of another length is refused
        // and the old one stays.
        if (static_cast<int>(fields.size()) != kRowFieldCount) break;
        // The retargeted row comes from a scratch object: the handle stays ours.
        fields[0] = row->fields[0];
        row->fields = std::move(fields);
        break;
      }
      default: break;
    }
    return 0;
  });
}

// Replaces all rows and selects the first. An empty text or "nothing", in upper or lower case,
// leaves no rows and selection -1.
void VSignalMappingForm::ParseRows(const std::wstring& text) {
  m_rows.clear();
  m_selected = -1;
  if (text.empty() || _wcsicmp(text.c_str(), L"nothing") == 0) return;
  for (const std::wstring& piece : Split(text, L';')) {
    if (piece.empty()) continue;
    Row row;
    row.fields = Split(piece, L',');
    row.editable = static_cast<int>(row.fields.size()) == kRowFieldCount;
    // A row of unexpected length is kept as one raw field, so ComposeRows returns it unchanged
    // while Selected refuses it for editing.
    if (!row.editable) row.fields = {piece};
    m_rows.push_back(std::move(row));
  }
  if (!m_rows.empty()) m_selected = 0;
}

// Reverses ParseRows, down to the word for an empty list. CleanField keeps separators out of
// edited fields, so the text splits at the same places again.
std::wstring VSignalMappingForm::ComposeRows() const {
  if (m_rows.empty()) return L"nothing";
  std::wstring text;
  for (const Row& row : m_rows) {
    if (!text.empty()) text += L';';
    for (size_t i = 0; i < row.fields.size(); ++i) {
      if (i > 0) text += L',';
      text += row.fields[i];
    }
  }
  return text;
}

// Null without a selection and for a raw row. The pointer goes stale as soon as m_rows is parsed
// again or gains or loses a row.
VSignalMappingForm::Row* VSignalMappingForm::Selected() {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size())) return nullptr;
  Row& row = m_rows[static_cast<size_t>(m_selected)];
  return row.editable ? &row : nullptr;
}

// Reads the string table by hand so that m_language decides, for which LoadString has no
// parameter. Id 100 lies in block 100 / 16 + 1 = 7 at position 100 % 16 = 4.
std::wstring VSignalMappingForm::LoadText(UINT id) const {
  // A string table block holds 16 counted strings.
  HRSRC block = FindInLanguage(m_resources, reinterpret_cast<LPCWSTR>(RT_STRING),
                               MAKEINTRESOURCEW(id / 16 + 1), m_language);
  if (block == nullptr) return std::wstring();
  HGLOBAL loaded = ::LoadResource(m_resources, block);
  const auto* p = static_cast<const WORD*>(::LockResource(loaded));
  const DWORD bytes = ::SizeofResource(m_resources, block);
  if (p == nullptr) return std::wstring();
  const WORD* end = p + bytes / sizeof(WORD);
  // Each entry is a length word followed by that many characters, so 1 + *p leads to the next one;
  // an unused entry has length 0.
  for (UINT i = 0; i < id % 16 && p < end; ++i) p += 1 + *p;
  if (p >= end || p + 1 + *p > end) return std::wstring();
  return std::wstring(reinterpret_cast<const wchar_t*>(p + 1), *p);
}

// The size counts bytes without the terminator: 3 characters give 6. The listener can call
// SendData before this returns, and OnPick, OnBrowse and OnRetarget rely on that.
bool VSignalMappingForm::Send(uint32_t id, const std::wstring& text) {
  if (m_listener == nullptr) return false;
  return m_listener->OnMessage(id, text.c_str(),
                               static_cast<uint32_t>(text.size() * sizeof(wchar_t))) != 0;
}

// Returns 1 after OK and IDCANCEL after Cancel, the values given to EndDialog. A template that
// cannot be loaded, a dialog that cannot be created or an exception gives -1.
int32_t VSignalMappingForm::ShowModal(HWND owner) {
  return Base::NoThrowBoundary(-1, [&]() -> int32_t {
    HRSRC found = FindInLanguage(m_resources, reinterpret_cast<LPCWSTR>(RT_DIALOG),
                                 MAKEINTRESOURCEW(IDD_SIGNAL_MAPPING_FORM), m_language);
    if (found == nullptr) return -1;
    auto* dialogTemplate =
        static_cast<LPCDLGTEMPLATEW>(::LockResource(::LoadResource(m_resources, found)));
    if (dialogTemplate == nullptr) return -1;
    const INT_PTR result = ::DialogBoxIndirectParamW(m_resources, dialogTemplate, owner,
                                                     &VSignalMappingForm::DialogProc,
                                                     reinterpret_cast<LPARAM>(this));
    m_dialog = nullptr;
    return static_cast<int32_t>(result);
  });
}

INT_PTR CALLBACK VSignalMappingForm::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<VSignalMappingForm*>(lParam)->m_dialog = dialog;
  }
  auto* self = reinterpret_cast<VSignalMappingForm*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored in the
  // window yet.
  if (self == nullptr) return FALSE;
  // Exceptions must not pass through the system's dialog code; one caught here counts as an
  // unhandled message.
  return Base::NoThrowBoundary<INT_PTR>(FALSE, [&] { return self->HandleMessage(message, wParam, lParam); });
}

INT_PTR VSignalMappingForm::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
      Send(51, std::wstring());
      return TRUE;
    default:
      return FALSE;
  }
}

void VSignalMappingForm::OnInitDialog() {
  FillObjectList();
  LoadFields();
}

// List positions serve as row indexes when OnCommand reads the selection, so the list box must not
// sort. Setting the selection by message raises no LBN_SELCHANGE, so this does not call back into
// OnCommand.
void VSignalMappingForm::FillObjectList() {
  HWND list = ::GetDlgItem(m_dialog, IDC_SMF_OBJECTS);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Row& row : m_rows) {
    const std::wstring& name = row.editable ? row.fields[1] : row.fields[0];
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(m_selected), 0);
}

// Shows the selected row, or empties and disables the fields when Selected gives null. The remove
// button looks at m_selected alone, so a raw row can be deleted though not edited.
void VSignalMappingForm::LoadFields() {
  // Setting an edit's text raises EN_CHANGE. Without this flag OnCommand would take it for typing
  // and reset signal ids to "0".
  m_filling = true;
  const Row* row = Selected();
  for (int i = 0; i < kFormAttributeCount; ++i) {
    HWND edit = ::GetDlgItem(m_dialog, IDC_SMF_VALUE_FIRST + i);
    ::SetWindowTextW(edit, row != nullptr ? row->fields[kFormAttributes[i].textField].c_str() : L"");
    ::EnableWindow(edit, row != nullptr);
    if (HWND pick = ::GetDlgItem(m_dialog, IDC_SMF_PICK_FIRST + i)) ::EnableWindow(pick, row != nullptr);
    UpdateKind(i);
  }
  HWND master = ::GetDlgItem(m_dialog, IDC_SMF_MASTER);
  ::SendMessageW(master, BM_SETCHECK,
                 row != nullptr && _wtoi(row->fields[kMasterField].c_str()) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  ::EnableWindow(master, row != nullptr);
  ::EnableWindow(::GetDlgItem(m_dialog, IDC_SMF_RETARGET), row != nullptr);
  ::EnableWindow(::GetDlgItem(m_dialog, IDC_SMF_REMOVE), m_selected >= 0);
  m_filling = false;
}

// A nonzero id marks a signal and zero a constant. An attribute without an id field gets an empty
// label.
void VSignalMappingForm::UpdateKind(int attribute) {
  HWND kind = ::GetDlgItem(m_dialog, IDC_SMF_KIND_FIRST + attribute);
  if (kind == nullptr) return;
  const Row* row = const_cast<VSignalMappingForm*>(this)->Selected();
  const int idField = kFormAttributes[attribute].idField;
  std::wstring text;
  if (row != nullptr && idField >= 0)
    text = LoadText(_wtoi(row->fields[idField].c_str()) != 0 ? IDS_SMF_SIGNAL : IDS_SMF_CONSTANT);
  ::SetWindowTextW(kind, text.c_str());
}

// Has to run before m_selected changes or LoadFields refills the edits, or typed text is lost. Id
// fields are left alone, because OnCommand clears them while the user types.
void VSignalMappingForm::StoreFields() {
  Row* row = Selected();
  if (row == nullptr) return;
  for (int i = 0; i < kFormAttributeCount; ++i)
    row->fields[kFormAttributes[i].textField] =
        CleanField(WindowText(::GetDlgItem(m_dialog, IDC_SMF_VALUE_FIRST + i)));
}

void VSignalMappingForm::OnCommand(int id, int code) {
  if (id == IDC_SMF_OBJECTS && code == LBN_SELCHANGE) {
    // Stored under the old index first, because StoreFields writes to the row m_selected names. If
    // the list then reports LB_ERR, which is -1, Selected treats it as no selection.
    StoreFields();
    m_selected = static_cast<int>(::SendDlgItemMessageW(m_dialog, IDC_SMF_OBJECTS, LB_GETCURSEL, 0, 0));
    LoadFields();
    return;
  }
  if (IsValueEdit(id) && code == EN_CHANGE) {
    if (m_filling) return;
    // Typed text is a constant, or a signal the host finds by that name.
    const int attribute = id - IDC_SMF_VALUE_FIRST;
    Row* row = Selected();
    if (row != nullptr && kFormAttributes[attribute].idField >= 0) {
      row->fields[kFormAttributes[attribute].idField] = L"0";
      UpdateKind(attribute);
    }
    // The list is built from the rows, not from the edits, so the text is stored before the list
    // is filled again.
    if (attribute == 0 && row != nullptr) {
      StoreFields();
      FillObjectList();
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (IsPickButton(id)) {
    const int attribute = id - IDC_SMF_PICK_FIRST;
    if (kFormAttributes[attribute].browse)
      OnBrowse(attribute);
    else
      OnPick(attribute);
    return;
  }
  switch (id) {
    case IDC_SMF_ADD: OnAdd(); break;
    case IDC_SMF_REMOVE: OnRemove(); break;
    case IDC_SMF_RETARGET: OnRetarget(); break;
    case IDC_SMF_MASTER: OnMasterClicked(); break;
    case IDHELP: Send(51, std::wstring()); break;
    case IDOK: OnOk(); break;
    case IDCANCEL: ::EndDialog(m_dialog, IDCANCEL); break;
    default: break;
  }
}

void VSignalMappingForm::OnPick(int attribute) {
  if (Selected() == nullptr) return;
  StoreFields();
  // Tells SendData which attribute the answer belongs to. The answer must come before Send
  // returns, since the index is cleared right after.
  m_pending = attribute;
  Send(48, std::wstring());
  m_pending = -1;
  LoadFields();
}

void VSignalMappingForm::OnBrowse(int attribute) {
  if (Selected() == nullptr) return;
  StoreFields();
  // Must stay alive until the dialog closes, as options receives just a pointer to its text.
  const std::wstring filter = FileDialogFilter(LoadText(IDS_SMF_PICTURE_FILTER).c_str());
  VOpenFileOptions<wchar_t> options;
  options.filter = filter.c_str();
  options.initialFolder = m_moduleDirectory.empty() ? nullptr : m_moduleDirectory.c_str();
  options.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  std::wstring path;
  if (!ChooseFileToOpen(m_dialog, path, options)) return;
  m_pending = attribute;
  // The path goes to the listener first; the field changes only if SendData brings an answer
  // during this call.
  Send(50, path);
  m_pending = -1;
  LoadFields();
}

void VSignalMappingForm::OnRetarget() {
  Row* row = Selected();
  if (row == nullptr) return;
  StoreFields();
  std::wstring text;
  for (size_t i = 0; i < row->fields.size(); ++i) {
    if (i > 0) text += L',';
    text += row->fields[i];
  }
  // Cleared first, so that an error from an earlier attempt is not shown again.
  m_retargetErrors.clear();
  Send(52, text);
  LoadFields();
  FillObjectList();
  if (!m_retargetErrors.empty())
    ::MessageBoxW(m_dialog, m_retargetErrors.c_str(), WindowText(m_dialog).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

void VSignalMappingForm::OnAdd() {
  // The current row takes its edits before the selection moves to the new one.
  StoreFields();
  Row row;
  row.editable = true;
  row.fields.assign(kRowFieldCount, L"0");
  row.fields[1] = CleanField(LoadText(IDS_SMF_NEW_OBJECT));
  row.fields[13] = L"1";  // Image_Count
  row.fields[17] = L"1";  // Visible
  row.fields[20] = L"1";  // TrackVisible
  // A new row becomes master only if no editable row has that role yet.
  const bool hasMaster = std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) {
    return r.editable && _wtoi(r.fields[kMasterField].c_str()) != 0;
  });
  row.fields[kMasterField] = hasMaster ? L"0" : L"1";
  m_rows.push_back(std::move(row));
  m_selected = static_cast<int>(m_rows.size()) - 1;
  FillObjectList();
  LoadFields();
}

void VSignalMappingForm::OnRemove() {
  // Tests m_selected itself and not Selected, so that raw rows can be removed too. Pending edits
  // need no storing, as their row goes.
  if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size())) return;
  m_rows.erase(m_rows.begin() + m_selected);
  // The following row moves up into the selection. Removing the last of three rows selects index
  // 1, and removing the sole row gives -1.
  if (m_selected >= static_cast<int>(m_rows.size())) m_selected = static_cast<int>(m_rows.size()) - 1;
  FillObjectList();
  LoadFields();
}

void VSignalMappingForm::OnMasterClicked() {
  Row* row = Selected();
  if (row == nullptr) return;
  const bool checked = ::SendDlgItemMessageW(m_dialog, IDC_SMF_MASTER, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // One master: checking it here clears it everywhere else.
  if (checked) {
    for (Row& other : m_rows)
      if (other.editable) other.fields[kMasterField] = L"0";
  }
  // Set after the loop, which clears this row as well. Unchecking the box leaves no master among
  // the editable rows.
  row->fields[kMasterField] = checked ? L"1" : L"0";
}

void VSignalMappingForm::OnOk() {
  StoreFields();
  // All rows go out in one text, raw ones unchanged, and the listener has them before ShowModal
  // returns. Cancel skips this message.
  Send(49, ComposeRows());
  ::EndDialog(m_dialog, 1);
}

}  // namespace NavrelForms
