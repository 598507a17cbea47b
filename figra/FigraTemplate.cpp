// Template files: reading sources, objects and selections; writing the
// source sections back; selection texts; the error-list dialog.
#include "figra/FigraTemplate.h"

#include <algorithm>
#include <memory>

#include "figra/FigraKinds.h"
#include "figra/IniFile.h"
#include "figra/ObjectsController.h"
#include "framework/VOleControl.h"
#include "res/NavrelResource.h"

namespace Figra {

namespace {

// The error list names at most this many TYPEs; a file with more says so
// with a last line "...".
constexpr int kMaxListedTypes = 100;

CString Numbered(const char* format, int number) {
  CString text;
  text.Format(format, number);
  return text;
}

// Limits how many sections a file can make the loader read. A missing COUNT gives 0, and a
// negative one passes through but makes the loops, which start at 1, do nothing.
int CappedCount(VIniFile& ini, const char* section, int cap) {
  return std::min(ini.GetInt(section, "COUNT", 0), cap);
}

}  // namespace

// ---------------------------------------------------------------------------
// VObjectSelection

void VObjectSelection::Load(VIniFile* ini, const CString& section) {
  // A null file leaves the selection as it is, whereas a key absent from the file empties its
  // member.
  if (!ini) return;
  m_name = ini->GetString(section, "NAME", "");
  m_selection = ini->GetString(section, "SELECTION", "");
}

void VObjectSelection::Save(VIniFile* ini, const CString& section) const {
  if (!ini) return;
  ini->SetString(section, "NAME", m_name);
  ini->SetString(section, "SELECTION", m_selection);
}

void VObjectSelection::GetProperties(CStringArray& keys, CStringArray& values) const {
  keys.Add("Name");
  keys.Add("Selection");
  values.Add(m_name);
  values.Add(m_selection);
}

// ---------------------------------------------------------------------------
// VErrorMessageDialog

VErrorMessageDialog::VErrorMessageDialog(HWND parent, const CString& text)
    : CDialog(IDD_FIGRA_ERROR_MESSAGE, CWnd::FromHandle(parent)), m_text(text) {}

// The text is set here and not in the constructor, because its control exists only once the dialog
// window has been created.
BOOL VErrorMessageDialog::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  ::SetDlgItemTextA(m_hWnd, IDC_FIGRA_ERROR_TEXT, m_text);
  return result;
}

// ---------------------------------------------------------------------------
// Reading

bool LoadFigraTemplate(VOleControl* owner, IObjectsController* controller,
                       const CString& baseDirectory, const CString& path, int fileNumber,
                       FILETIME& lastWrite, VSourceArray& sources, VFigraObjectArray& objects,
                       VObjectSelectionArray& selections, bool showErrors) {
  // An empty path is the only case that returns false. Objects of unknown type are skipped and the
  // load still counts as done.
  if (path.IsEmpty()) return false;
  VIniFile ini;
  FILETIME time{};
  // The time is taken before the file is read. If the file changes in between, the older time is
  // kept and SaveFigraSources will notice the difference.
  if (ini.GetFileWriteTime(path, time)) lastWrite = time;
  ini.Load(path);

  const int sourceCount = CappedCount(ini, "FIGRA_SOURCES", kMaxTemplateSources);
  for (int i = 1; i <= sourceCount; ++i) {
    auto source = std::make_unique<VSource>(baseDirectory);
    source->Load(ini, Numbered("FIGRA_SOURCE_%d", i));
    sources.Add(source.get());
    // Ownership is given up only after Add has returned, so a source is not lost if Add throws.
    // Objects and selections follow the same order.
    source.release();
  }

  CString errors;
  int listed = 0;
  const int objectCount = CappedCount(ini, "FIGRA_OBJECTS", kMaxTemplateObjects);
  for (int i = 1; i <= objectCount; ++i) {
    const CString section = Numbered("FIGRA_OBJECT_%d", i);
    const VFigraType type = ini.GetInt(section, "TYPE", -1);
    // Sections count from 1 but the key counts from 0: the first object of file 2 gets
    // "File.2/Object.0".
    const CString key = Numbered("File.%d", fileNumber) + "/" + Numbered("Object.%d", i - 1);
    std::unique_ptr<VFigraObject> object;
    // Types with a class of their own are created here, all others by the controller. Without a
    // controller those others end up in the error list.
    if (HasOwnClass(type)) {
      object.reset(CreateFigraObject(type, owner, controller, i, key));
      if (auto* bitmap = dynamic_cast<VFigraObjectBitmap*>(object.get())) {
        // The folder is set before LoadFromIni runs, so the object already has it while its
        // entries are read.
        bitmap->SetImageFolder(baseDirectory);
      } else if (auto* park = dynamic_cast<VFigraObject3DParkControl*>(object.get())) {
        park->SetImageFolder(baseDirectory);
      }
    } else if (controller) {
      object.reset(controller->CreateExternalObject(type, owner, baseDirectory, i, key));
    }
    if (!object) {
      // The counter goes on past the limit, so the dots are added once, at the 101st object. Types
      // are listed per object, and one that occurs twice appears twice.
      if (listed < kMaxListedTypes) {
        if (listed > 0) errors += ",\r\n";
        errors += Numbered("%d", type);
      } else if (listed == kMaxListedTypes) {
        errors += ",\r\n...";
      }
      ++listed;
      // A skipped object leaves no gap: if section 2 is unknown, the object of section 3 sits at
      // array position 1, though it was created with number 3.
      continue;
    }
    object->LoadFromIni(ini, section);
    objects.Add(object.get());
    object.release();
  }

  const int selectionCount = CappedCount(ini, "FIGRA_OBJECT_SELECTIONS", kMaxTemplateSelections);
  for (int i = 1; i <= selectionCount; ++i) {
    auto selection = std::make_unique<VObjectSelection>();
    selection->Load(&ini, Numbered("FIGRA_OBJECT_SELECTION_%d", i));
    selections.Add(selection.get());
    selection.release();
  }

  if (showErrors && !errors.IsEmpty()) {
    CString message;
    if (!message.LoadString(IDS_FIGRA_UNKNOWN_TYPES)) message = "%1";
    const int at = message.Find("%1");
    // Puts the list in place of the first "%1". A message without that mark is shown as it is,
    // without the types.
    if (at >= 0) message = message.Left(at) + errors + message.Mid(at + 2);
    VErrorMessageDialog dialog(owner ? owner->GetSafeHwnd() : nullptr, message);
    dialog.DoModal();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writing the sources

void SaveFigraSources(VFigraObjectArray& objects, VSourceArray& sources, const CString& fileName,
                      FILETIME& lastWrite) {
  // The objects bring their source definitions up to date first, because the sections below are
  // written from the sources array.
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    if (objects[i]) objects[i]->UpdateSourceDefinitions(&sources);
  }
  VIniFile ini;
  FILETIME before{};
  // A file that is not there (deleted while it was shown, say) is not made
  // again from its sources alone.
  if (!ini.GetFileWriteTime(fileName, before)) return;
  // Compared before saving, since saving changes the file's time.
  const bool changedElsewhere = ::CompareFileTime(&before, &lastWrite) != 0;
  ini.Load(fileName);
  // An existing file that could not be read (held by the editor, say) would
  // be replaced by its source sections alone.
  if (ini.IsUnreadable()) return;
  const int count = static_cast<int>(sources.GetSize());
  ini.SetInt("FIGRA_SOURCES", "COUNT", count);
  for (int i = 1; i <= count; ++i) {
    // A null source still counts in COUNT, and its section stays as it was loaded. The rest of the
    // file, objects included, is kept because it was loaded before these changes.
    if (sources[i - 1]) sources[i - 1]->Save(ini, Numbered("FIGRA_SOURCE_%d", i));
  }
  // Sources as the file has them already: the file, and its time, stay.
  if (!ini.IsModified()) return;
  if (!ini.Save(fileName)) return;
  FILETIME after{};
  // If someone else changed the file, lastWrite keeps its old value, so a later comparison still
  // shows that the file differs from what was loaded.
  if (!changedElsewhere && ini.GetFileWriteTime(fileName, after)) lastWrite = after;
}

// ---------------------------------------------------------------------------
// Selection texts

void MarkObjectsByNumberList(VFigraObjectArray& objects, const CString& text, bool allWhenEmpty) {
  // Numbers are array positions counted from 1. "1,3-5" selects 1, 3, 4 and 5. Objects are only
  // ever selected here, so a caller wanting just these must clear the others first.
  const int64_t count = objects.GetSize();
  const auto mark = [&objects](int64_t position) {
    if (VFigraObject* object = objects[static_cast<INT_PTR>(position - 1)]) object->SetSelected(true);
  };
  if (text.IsEmpty()) {
    if (allWhenEmpty) {
      for (int64_t i = 1; i <= count; ++i) mark(i);
    }
    return;
  }
  int64_t last = 0;  // the last plain number: where a range starts
  bool range = false;
  const char* p = text.GetString();
  while (*p) {
    if (*p == '-') {
      range = true;
      ++p;
      continue;
    }
    // Any other character separates numbers. It does not cancel a pending range, so "3 - 5" works
    // like "3-5".
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      // Digits stop adding up once the number exceeds the count, which rules out an overflow: with
      // 20 objects "99999" stays at 99 and is simply out of range.
      if (number <= count) number = number * 10 + (*p - '0');  // held just above the count
    }
    if (range) {
      // The start was already marked as a plain number, so the range begins one after it. "-4" has
      // no start and selects 1 to 4; "5-3" adds nothing beyond 5.
      for (int64_t i = std::max<int64_t>(last + 1, 1); i <= std::min(number, count); ++i) mark(i);
      range = false;
    } else {
      if (number >= 1 && number <= count) mark(number);
      last = number;
    }
  }
}

}  // namespace Figra
