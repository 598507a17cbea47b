// What the control uses of template files, signal sources, object
// selections and the graphic-object dialogs.
#pragma once

#include <windows.h>

#include "figra/FigraTypes.h"

namespace Figra {

// A signal source of a template or mapping file.
class VSource {
 public:
  virtual ~VSource();
};

// A named selection of objects (its NAME and SELECTION texts).
class VObjectSelection {
 public:
  CString name;
  CString selection;
};

// Modal dialog (template 19) that shows text in its control 2003.
class VErrorMessageDialog {
 public:
  VErrorMessageDialog(HWND parent, const CString& text);
  INT_PTR DoModal();
};

// Reads sources, objects and selections of a template file and appends them
// to the arrays (the caller empties them first). False at once for an empty
// path; the file's last-write time goes to lastWrite when it opens.
bool LoadFigraTemplate(VOleControl* owner, IObjectsController* controller,
                       const CString& baseDirectory, const CString& path, int fileNumber,
                       FILETIME& lastWrite, VSourceArray& sources, VFigraObjectArray& objects,
                       VObjectSelectionArray& selections, bool showErrors);

// Lets every object update the sources, then rewrites the file's source
// sections; lastWrite follows the file only when it was unchanged before.
void SaveFigraSources(VFigraObjectArray& objects, VSourceArray& sources,
                      const CString& fileName, FILETIME& lastWrite);

// Sets the selected flag of the objects the text names by 1-based number
// ("1-3,5;7"); an empty text marks all when allWhenEmpty.
void MarkObjectsByNumberList(VFigraObjectArray& objects, const CString& text,
                             bool allWhenEmpty);

}  // namespace Figra
