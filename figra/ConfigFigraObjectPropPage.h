// VConfigFigraObjectPropPage: the option page of the graphic objects. The
// user chooses the template file (the control's mapping file), sees its
// signal sources, points chosen sources at a source the host names, picks a
// named object selection and edits the file in the external editor. The
// page works on its own copy of the file's content; Apply writes changed
// sources back into the file and hands file and selection to the control,
// which reloads its graphic objects. It reaches the control only through
// Figra::IFigraControl; a page made by its class factory has none.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>

#include "figra/FigraControl.h"
#include "figra/FigraTypes.h"
#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "platform/CString.h"
#include "platform/ole/CommonControls.h"

class VConfigFigraObjectPropPage : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8025;
  static constexpr UINT kIdsCaption = 8005;
  // "Could not find the FGR Editor": the message of an editor that did not start.
  static const char* const kEditorMissingText;
  // The page's class id ("GPS.VConfigFigraObjectPropPage.1").
  static const CLSID kClsid;

  // The file dialog, replaceable so that tests never show it: the owner
  // and the current path; TRUE with the chosen file in path.
  using FileChooser = std::function<BOOL(HWND owner, CString& path)>;
  // Shows the context menu at a screen point (TrackPopupMenu unless
  // replaced by a test).
  using MenuTracker = std::function<void(HMENU menu, POINT screen, HWND owner)>;

  // control may be null (a page made by its class factory).
  explicit VConfigFigraObjectPropPage(Figra::IFigraControl* control);
  // Deletes the page's own sources, objects and selections.
  ~VConfigFigraObjectPropPage() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();
  HRESULT GetClassID(LPCLSID pClsid);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // StoreValues; 1.
  int OnApply() override;
  BOOL OnHelp() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  void OnSize(UINT nType, int cx, int cy) override;

  void OnBrowse();
  void OnEditTemplate();
  void OnClearTemplate();
  void OnGroupSelection();
  void OnAssignSource();
  LRESULT OnSourceListRightClick(const NMHDR* header);
  void OnSourceItemChanged();

  // The page's internal steps.
  void LoadTemplate();
  void FillSourceList();
  void UpdateControls();
  void StoreValues();

  // The control is going away: the page no longer reaches it, and lets go
  // of its copy of the file (whose objects name the control as their owner).
  void DetachOwner();

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
  void SetMenuTracker(MenuTracker tracker) { m_menuTracker = std::move(tracker); }
  // The folder the editor is looked for in (empty: beside the module).
  void SetEditorFolder(const CString& folder) { m_editorFolder = folder; }

  const Figra::VSourceArray& GetSources() const { return m_sources; }
  const Figra::VFigraObjectArray& GetObjects() const { return m_objects; }
  const Figra::VObjectSelectionArray& GetSelections() const { return m_selections; }
  bool AreSourcesModified() const { return m_sourcesModified; }
  CListCtrl& GetSourceList() { return m_listSources; }

  CWnd m_buttonBrowse;
  CWnd m_buttonEditor;
  CWnd m_buttonClear;
  CWnd m_buttonAssignSource;
  CWnd m_buttonGroupSelection;
  CListCtrl m_listSources;
  CString m_strTemplatePath;
  CString m_strObjectSelection;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  bool IsMeasuring() const { return m_pControl && m_pControl->IsMeasurementRunning(); }
  void DeleteContent();
  void SetUpSourceList();

  Figra::IFigraControl* m_pControl;
  Figra::VSourceArray m_sources;
  Figra::VFigraObjectArray m_objects;
  Figra::VObjectSelectionArray m_selections;
  CImageList m_sourceImages;
  bool m_sourcesModified = false;
  FileChooser m_fileChooser;
  MenuTracker m_menuTracker;
  CString m_editorFolder;
};
