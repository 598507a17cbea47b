// CNavrelCtrl: the graphic objects it holds. Its side of
// Figra::IObjectsController, instances made from templates and deleted by
// the host, the display list the overlay draws and the info window lists,
// bringing an object into view, and dropping every pointer to an object
// before it is deleted. The files are read in NavrelCtrlFigraFiles.cpp, the
// host's interface is NavrelCtrlFigraHost.cpp.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlFigraLists.h"
#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/Source.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"

namespace {

using FigraLists::DeleteAll;
using FigraLists::IndexOf;

// Every instance, then every mapping-file object: the objects that are
// connected to the host (templates never are).
template <class Fn>
void ForEachConnected(const Figra::VFigraObjectArray& instances,
                      const Figra::VFigraObjectArray& mappingObjects, Fn fn) {
  for (Figra::VFigraObject* object : instances) {
    if (object) fn(*object);
  }
  for (Figra::VFigraObject* object : mappingObjects) {
    if (object) fn(*object);
  }
}

// The display order: smallest PRIORITY first (the painter draws from the
// last to the first, so it lies on top), then the index in the file.
bool DrawnBefore(const Figra::VFigraObject* a, const Figra::VFigraObject* b) {
  if (a->GetPriority() != b->GetPriority()) return a->GetPriority() < b->GetPriority();
  return a->GetIndex() < b->GetIndex();
}

}  // namespace

// ---------------------------------------------------------------------------
// Figra::IObjectsController

CString CNavrelCtrl::ResolveSourceReference(Figra::VParameter* parameter,
                                            Figra::VFigraObject* object) {
  // Instances come from the template file and refer to its sources; every
  // other object to those of the mapping file.
  const Figra::VSourceArray* sources =
      FindFigraInstance(object) ? &m_templateSources : &m_mappingSources;
  return Figra::ResolveSourceReference(sources, parameter);
}

bool CNavrelCtrl::IsTextHidden(LONG, double) { return false; }

Figra::VFigraObject* CNavrelCtrl::CreateExternalObject(Figra::VFigraType, VOleControl*,
                                                       const CString&, int, const CString&) {
  // No classes of our own: the template reader lists such a TYPE.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Instances

Figra::VFigraObject* CNavrelCtrl::FindFigraInstance(const void* object) const {
  if (!object || m_instanceSet.find(object) == m_instanceSet.end()) return nullptr;
  // One of ours: the address is the instance's own.
  return static_cast<Figra::VFigraObject*>(const_cast<void*>(object));
}

Figra::VFigraObject* CNavrelCtrl::CreateFigraInstance(int32_t templateIndex) {
  BothLocks locks(*this);
  Figra::VFigraObject* pattern = FigraLists::FindTemplate(m_templates, templateIndex);
  if (!pattern) return nullptr;
  std::unique_ptr<Figra::VFigraObject> clone(pattern->Clone());
  if (!clone) return nullptr;
  // Numbers count per TYPE, not per template, and are never given again.
  const Figra::VFigraType type = clone->GetType();
  int32_t number = 0;
  m_instanceCounters.Lookup(type, number);
  CString key;
  key.Format("%s/Instance.%d", clone->GetKey().GetString(), static_cast<int>(number));
  clone->SetKey(key);
  m_instances.Add(clone.get());
  try {
    m_instanceSet.insert(clone.get());
    m_instanceCounters.SetAt(type, number < std::numeric_limits<int32_t>::max() ? number + 1 : number);
  } catch (...) {
    m_instances.RemoveAt(m_instances.GetSize() - 1);
    m_instanceSet.erase(clone.get());
    throw;
  }
  return clone.release();
}

void CNavrelCtrl::ShowFigraInstance(Figra::VFigraObject* instance) {
  BothLocks locks(*this);
  if (!instance || !IsFigraDisplayListCurrent(m_instances.GetSize() - 1)) {
    RebuildFigraDisplayList();
    return;
  }
  // Where the rebuild's stable sort puts the newest instance: after every
  // object drawn before it and every instance level with it, before the
  // mapping-file objects level with it.
  const auto at = std::partition_point(
      m_displayList.begin(), m_displayList.end(), [&](const Figra::VFigraObject* shown) {
        if (DrawnBefore(shown, instance)) return true;
        return !DrawnBefore(instance, shown) && FindFigraInstance(shown) != nullptr;
      });
  const INT_PTR index = static_cast<INT_PTR>(at - m_displayList.begin());
  m_displayList.InsertAt(index, instance);
  // One new row, not all of them made again: a host creating many instances
  // one by one would otherwise pay for every row each time.
  if (m_pInfoWnd) m_pInfoWnd->InsertFigraRow(m_displayList, index);
}

bool CNavrelCtrl::DeleteFigraInstance(Figra::VFigraObject* object) {
  BothLocks locks(*this);
  const INT_PTR at = IndexOf(m_instances, object);
  if (at < 0) return false;
  ForgetFigraObject(object);
  object->DisconnectSignals();
  // Out of every list, and out of the info window's rows, before it goes.
  const bool current = IsFigraDisplayListCurrent(m_instances.GetSize());
  m_instances.RemoveAt(at);
  m_instanceSet.erase(object);
  const INT_PTR shown = current ? IndexOf(m_displayList, object) : -1;
  if (shown >= 0) {
    // Taking one out leaves the rest in order.
    m_displayList.RemoveAt(shown);
    if (m_pInfoWnd) m_pInfoWnd->RemoveFigraRow(m_displayList, shown, object);
  } else {
    RebuildFigraDisplayList();
  }
  delete object;
  return true;
}

// ---------------------------------------------------------------------------
// The display list

void CNavrelCtrl::ClearFigraDisplay() {
  BothLocks locks(*this);
  for (Figra::VFigraObject* object : m_mappingObjects) {
    if (object) object->SetSelected(false);
  }
  m_displayList.RemoveAll();
  InvalidateControl(true);
}

void CNavrelCtrl::ApplyFigraSelection(const CString& selection) {
  Figra::MarkObjectsByNumberList(m_mappingObjects, selection, true);
  RebuildFigraDisplayList();
  InvalidateControl(true);
}

void CNavrelCtrl::RebuildFigraDisplayList() {
  BothLocks locks(*this);
  std::vector<Figra::VFigraObject*> shown;
  shown.reserve(static_cast<size_t>(m_instances.GetSize() + m_mappingObjects.GetSize()));
  for (Figra::VFigraObject* object : m_instances) {
    if (object) shown.push_back(object);
  }
  for (Figra::VFigraObject* object : m_mappingObjects) {
    if (object && object->IsSelected()) shown.push_back(object);
  }
  // Stable: objects level in the order are kept as listed (instances in
  // creation order, then the file's objects), so one shown later can be
  // put in its place without sorting again.
  std::stable_sort(shown.begin(), shown.end(), DrawnBefore);
  m_displayList.SetSize(static_cast<INT_PTR>(shown.size()));
  for (size_t i = 0; i < shown.size(); ++i) m_displayList[static_cast<INT_PTR>(i)] = shown[i];
  if (m_pInfoWnd) m_pInfoWnd->RebuildFigraRows(m_displayList);
}

bool CNavrelCtrl::IsFigraDisplayListCurrent(INT_PTR shownInstances) const {
  INT_PTR expected = shownInstances;
  for (const Figra::VFigraObject* object : m_mappingObjects) {
    if (object && object->IsSelected()) ++expected;
  }
  if (m_displayList.GetSize() != expected) return false;
  for (const Figra::VFigraObject* object : m_displayList) {
    if (!object) return false;
  }
  return std::is_sorted(m_displayList.begin(), m_displayList.end(), DrawnBefore);
}

// ---------------------------------------------------------------------------
// Bringing an object into view

bool CNavrelCtrl::IsFigraPointVisible(Figra::VFigraObject* object) {
  if (!object || !m_pMapWnd) return false;
  LockScope lock(m_objectsLock);
  object->UpdateValues();
  const Figra::VPoint3D point = object->GetPosition();
  int32_t longitude = 0, latitude = 0;
  if (!FigraLists::ToMicroDegrees(point.GetX(), point.GetY(), longitude, latitude)) return false;
  return m_pMapWnd->MoveMap(longitude, latitude);
}

// ---------------------------------------------------------------------------
// Pointers, signals, release and destruction

void CNavrelCtrl::ForgetFigraObject(Figra::VFigraObject* object) {
  const auto drop = [object](Figra::VFigraObject*& pointer) {
    if (pointer && (!object || pointer == object)) pointer = nullptr;
  };
  drop(m_pFollowedFigraObject);
  drop(m_pHighlightedFigraObject);
  if (VLayeredWnd* overlay = m_pOverlayHolder ? m_pOverlayHolder->GetOverlay() : nullptr)
    overlay->ForgetFigraObject(object ? object : overlay->GetHovered());
}

void CNavrelCtrl::DisconnectFigraSignal(ULONG hostId) {
  ForEachConnected(m_instances, m_mappingObjects,
                   [hostId](Figra::VFigraObject& object) { object.DisconnectSignal(hostId); });
}

void CNavrelCtrl::ReconnectFigraSignal(ULONG oldId, ULONG newId) {
  ForEachConnected(m_instances, m_mappingObjects, [oldId, newId](Figra::VFigraObject& object) {
    object.ReconnectSignal(oldId, newId);
  });
}

void CNavrelCtrl::ReleaseFigraBindings() {
  StopWatchingMappingFile();
  Figra::SaveFigraSources(m_instances, m_templateSources, m_defaultTemplatePath, m_templateFileTime);
  SaveMappingFileSources();
  m_pFollowedFigraObject = nullptr;
  DisconnectFigraObjects();
}

void CNavrelCtrl::DisconnectFigraObjects() {
  BothLocks locks(*this);
  ForEachConnected(m_instances, m_mappingObjects,
                   [](Figra::VFigraObject& object) { object.DisconnectSignals(); });
}

void CNavrelCtrl::SaveMappingFileSources() {
  Figra::SaveFigraSources(m_mappingObjects, m_mappingSources, m_mappingFile, m_mappingFileTime);
}

void CNavrelCtrl::DeleteFigraObjects() {
  StopWatchingMappingFile();
  ForgetFigraObject(nullptr);
  DeleteAll(m_templateSources);
  m_displayList.RemoveAll();
  if (m_pInfoWnd) m_pInfoWnd->RebuildFigraRows(m_displayList);
  DeleteAll(m_templates);
  m_instanceSet.clear();
  DeleteAll(m_instances);
  DeleteAll(m_mappingSources);
  DeleteAll(m_mappingObjects);
  DeleteAll(m_objectSelections);
}

void CNavrelCtrl::DeleteMappingFileContent() {
  BothLocks locks(*this);
  // Whatever points at these objects lets go of them first.
  const auto points = [this](Figra::VFigraObject* pointer) {
    return pointer && IndexOf(m_mappingObjects, pointer) >= 0;
  };
  for (Figra::VFigraObject* pointer : {m_pFollowedFigraObject, m_pHighlightedFigraObject}) {
    if (points(pointer)) ForgetFigraObject(pointer);
  }
  if (VLayeredWnd* overlay = m_pOverlayHolder ? m_pOverlayHolder->GetOverlay() : nullptr) {
    if (points(overlay->GetHovered())) ForgetFigraObject(overlay->GetHovered());
  }
  for (Figra::VFigraObject* object : m_mappingObjects) {
    if (object) object->DisconnectSignals();
  }
  m_displayList.RemoveAll();
  if (m_pInfoWnd) m_pInfoWnd->RebuildFigraRows(m_displayList);
  DeleteAll(m_mappingSources);
  DeleteAll(m_mappingObjects);
  DeleteAll(m_objectSelections);
}
