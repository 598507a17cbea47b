// Template files of the graphic objects: the reader of sources, objects and
// named selections, the writer of the source sections, the selection texts
// that mark objects by number, and the dialog that shows a template's error
// list.
#pragma once

#include <windows.h>

#include "figra/FigraTypes.h"
#include "figra/Source.h"
#include "platform/ole/Dialog.h"

namespace Figra {

// The most sources, objects and selections a file yields, whatever its
// COUNT keys say.
constexpr int kMaxTemplateSources = 1000;
constexpr int kMaxTemplateObjects = 10000;
constexpr int kMaxTemplateSelections = 1000;

// A named selection of objects (its NAME and SELECTION texts).
class VObjectSelection {
 public:
  VObjectSelection() = default;
  VObjectSelection(const CString& name, const CString& selection)
      : m_name(name), m_selection(selection) {}
  virtual ~VObjectSelection() = default;

  // NAME and SELECTION (empty by default); nothing without a file.
  virtual void Load(VIniFile* ini, const CString& section);
  virtual void Save(VIniFile* ini, const CString& section) const;

  const CString& GetName() const { return m_name; }
  const CString& GetSelection() const { return m_selection; }
  // ("Name", "Selection") and the two texts, appended.
  void GetProperties(CStringArray& keys, CStringArray& values) const;

 private:
  CString m_name;
  CString m_selection;
};

// Modal dialog (template 19 of the language resources) that shows text in
// its control 2003; its OK button closes it.
class VErrorMessageDialog : public CDialog {
 public:
  VErrorMessageDialog(HWND parent, const CString& text);
  BOOL OnInitDialog() override;

 private:
  CString m_text;
};

// Reads sources, objects and selections of a template file and appends them
// to the arrays (the caller owns what was appended). False at once for an
// empty path. The file's last-write time goes to lastWrite when it opens.
// TYPEs without a class of their own are asked of the objects controller;
// those still without an object are listed and, with showErrors, shown in
// one VErrorMessageDialog with the owner's window as parent.
bool LoadFigraTemplate(VOleControl* owner, IObjectsController* controller,
                       const CString& baseDirectory, const CString& path, int fileNumber,
                       FILETIME& lastWrite, VSourceArray& sources, VFigraObjectArray& objects,
                       VObjectSelectionArray& selections, bool showErrors);

// Lets every object update the sources, then rewrites the file's source
// sections (COUNT, NAME, COMMENT, SOURCE) and keeps everything else of it.
// lastWrite follows the file only when it was unchanged before. A file that
// is missing, or exists but cannot be read, is not written; nor is one whose
// source sections already say the same.
void SaveFigraSources(VFigraObjectArray& objects, VSourceArray& sources,
                      const CString& fileName, FILETIME& lastWrite);

// Sets the selected flag of the objects the text names by 1-based number
// ("1,3-5;7", other characters skipped); an empty text marks all when
// allWhenEmpty. Flags are only set, never cleared.
void MarkObjectsByNumberList(VFigraObjectArray& objects, const CString& text,
                             bool allWhenEmpty);

}  // namespace Figra
