// CNavrelCtrl: the option pages. The track options and the map's options run
// in the module's page host from their commands; for the host's own options
// dialog the control makes the pages, keeps them by id and cancels their
// edits on request. Applying the track options to the control is here too.
#include "control/NavrelCtrl.h"

#include <memory>
#include <vector>

#include "control/TrackOptionsPropPage.h"
#include "figra/ConfigFigraObjectPropPage.h"
#include "framework/PropertyPageWrapper.h"
#include "maps/MapWnd.h"
#include "res/NavrelResource.h"

namespace {

// The smallest page area of the track options in the second host.
constexpr int32_t kBrisenTrackPageWidth = 505;
constexpr int32_t kBrisenTrackPageHeight = 525;

}  // namespace

void CNavrelCtrl::RunOptionPage(VOlePropertyPage* page, UINT titleId, bool trackOptions) {
  VPropertyPageWrapper wrapper(this, page, titleId, static_cast<uint32_t>(m_languageCode));
  if (trackOptions && m_isBrisen) wrapper.SetMinTrackSize(kBrisenTrackPageWidth, kBrisenTrackPageHeight);
  wrapper.DoModal();
}

void CNavrelCtrl::OnPopupTrackOptions() {
  if (!m_pMapWnd) return;
  auto* page = new VTrackOptionsPropPage(this);
  RunOptionPage(page, IDS_TRACK_OPTIONS_TITLE, true);
}

void CNavrelCtrl::OnPopupMapOptions() {
  if (!m_pMapWnd) return;
  if (VOlePropertyPage* page = m_pMapWnd->CreateOptionPage(m_measurementRunning))
    RunOptionPage(page, IDS_MAP_OPTIONS_TITLE, false);
}

void CNavrelCtrl::ApplyTrackOptions(const VTrackOptions& options) {
  if (!m_pMapWnd) return;
  {
    LockScope lock(m_objectsLock);
    if (!m_measurementRunning && options.TrackGranularity != m_trackOptions.TrackGranularity) {
      // Rebuilt with the new granularity at the next rebuild.
      POSITION pos = m_gpsObjects.GetHeadPosition();
      if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
      while (pos) m_gpsObjects.GetNext(pos)->GetTrack()->Reset();
    }
    int32_t size = 0, granularity = 0, style = 0, width = 0, markType = 0, markWidth = 0,
            markSize = 0;
    COLORREF colour = 0, markColour = 0, fillColour = 0;
    options.GetSizeAndGranularity(size, granularity);
    options.GetLineOptions(style, width, colour);
    options.GetMarkOptions(markType, markWidth, markSize, markColour, fillColour);
    m_trackOptions.SetSizeAndGranularity(size, granularity);
    m_trackOptions.SetLineOptions(style, width, colour);
    m_trackOptions.SetMarkOptions(markType, markWidth, markSize, markColour, fillColour);
  }
  m_pMapWnd->SetMaxTrackPoints(m_trackOptions.TrackSize);
  if (m_measurementRunning) {
    InvalidateControl(true);
    return;
  }
  RebuildTracks();
  m_pMapWnd->UpdateObjectPositions();
  m_pMapWnd->DrawObjects(nullptr);
  InvalidateControl(true);
}

// ---------------------------------------------------------------------------
// Pages for the host's options dialog

HRESULT CNavrelCtrl::CreateOptionPages(VARIANT* ids, ULONG* start) {
  // Both outputs are checked before anything is made.
  if (!ids || !start) return E_POINTER;
  // Each page with its creator's reference until the table takes it.
  struct PageRef {
    VOlePropertyPage* page = nullptr;
    ~PageRef() {
      if (page) page->ExternalRelease();
    }
  };
  std::vector<std::unique_ptr<PageRef>> pages;
  auto add = [&](VOlePropertyPage* page) {
    auto ref = std::make_unique<PageRef>();
    ref->page = page;
    pages.push_back(std::move(ref));
  };
  add(new VTrackOptionsPropPage(this));
  const uint32_t wanted = m_startPageId;
  uint32_t first = pages[0]->page->GetDialogId();
  uint32_t chosen = (wanted >= 1 && wanted != first) ? 0 : first;
  if (m_pMapWnd) {
    if (VOlePropertyPage* mapPage = m_pMapWnd->CreateOptionPage(m_measurementRunning)) {
      add(mapPage);
      if (mapPage->GetDialogId() == wanted) chosen = wanted;
    }
  }
  // The graphic objects' page, last, reads the mapping file with the sources
  // the objects have now.
  SaveMappingFileSources();
  add(new VConfigFigraObjectPropPage(this));
  if (pages.back()->page->GetDialogId() == wanted) chosen = wanted;
  if (chosen == 0 && wanted > 0) chosen = first;

  SAFEARRAY* array = SafeArrayCreateVector(VT_UINT, 0, static_cast<ULONG>(pages.size()));
  if (!array) return E_FAIL;
  for (LONG i = 0; i < static_cast<LONG>(pages.size()); ++i) {
    UINT id = pages[static_cast<size_t>(i)]->page->GetDialogId();
    if (FAILED(SafeArrayPutElement(array, &i, &id))) {
      SafeArrayDestroy(array);
      return E_FAIL;
    }
  }
  // Nothing can fail from here on: the table takes the pages.
  for (auto& ref : pages) {
    const UINT id = ref->page->GetDialogId();
    VOlePropertyPage* previous = nullptr;
    if (m_optionPages.Lookup(id, previous) && previous && previous != ref->page) {
      LetGoOfOptionPage(previous);
    }
    m_optionPages.SetAt(id, ref->page);
    ref->page = nullptr;
  }
  *start = chosen;
  VariantInit(ids);
  ids->vt = VT_ARRAY | VT_UINT;
  ids->parray = array;
  return S_OK;
}

IPropertyPage* CNavrelCtrl::GetOptionPage(uint32_t pageId) const {
  VOlePropertyPage* page = nullptr;
  if (!m_optionPages.Lookup(pageId, page) || !page) return nullptr;
  return static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
}

HRESULT CNavrelCtrl::CloseOptionPage(uint32_t pageId) {
  VOlePropertyPage* page = nullptr;
  if (m_optionPages.Lookup(pageId, page) && page) page->OnCancel();
  return S_OK;
}

void CNavrelCtrl::ReleaseOptionPages() {
  std::vector<VOlePropertyPage*> pages;
  for (const auto& entry : m_optionPages) pages.push_back(entry.second);
  m_optionPages.RemoveAll();
  for (VOlePropertyPage* page : pages) {
    if (!page) continue;
    LetGoOfOptionPage(page);
  }
}

void CNavrelCtrl::LetGoOfOptionPage(VOlePropertyPage* page) {
  // A host that still holds a page must not reach a control that is gone.
  if (auto* track = dynamic_cast<VTrackOptionsPropPage*>(page)) track->DetachOwner();
  if (auto* figra = dynamic_cast<VConfigFigraObjectPropPage*>(page)) figra->DetachOwner();
  page->ExternalRelease();
}
