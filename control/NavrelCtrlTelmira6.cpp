// CNavrelCtrl::XTelmiraActiveX6: a signal of the host has a new id. Every
// binding of the GPS objects and every colour signal on the old id moves to
// the signal that now has the new one.
#include <windows.h>

#include <vector>

#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"

// E_FAIL without IHostSink or IHostSink12; S_OK otherwise. Both locks.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX6::OnSignalChanged(ULONG oldId, ULONG newId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX6)
  IHostSink* sink = pThis->GetSink();
  IHostSink12* sink12 = pThis->GetSink12();
  if (!sink || !sink12) return E_FAIL;
  return Base::ComBoundary([&]() -> HRESULT {
    BothLocks locks(*pThis);
    POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
    if (pos) pThis->m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
    while (pos) {
      VGPSObject* object = pThis->m_gpsObjects.GetNext(pos);
      // The keys first: rebinding changes the map being walked.
      std::vector<CString> keys;
      for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
        CString key;
        uint32_t handle = 0;
        object->GetNextSignal(sig, key, handle);
        if (handle == oldId) keys.push_back(key);
      }
      for (const CString& key : keys) {
        uint32_t type = 0;
        object->LookupSignalId(key, type);
        sink12->ReleaseSignal(oldId, type);
        Base::Bstr name;
        if (sink->GetSignalName(newId, &name) != S_OK) {
          // Released: the old id must not be released a second time later.
          object->SetSignalHandle(key, 0);
          continue;
        }
        ULONG boundId = 0, boundType = 0;
        const CString qualified = BuildQualifiedName(object, key);
        if (FAILED(sink12->BindSignal(name, Base::Bstr::FromMb(qualified, CP_THREAD_ACP),
                                      &boundId, &boundType, 0))) {
          object->SetSignalHandle(key, 0);
          object->SetAttribute(key, "0");
        } else {
          Base::Bstr text;
          LONG number = 1;
          CString shown;
          if (SUCCEEDED(sink->GetSignalText(boundId, 31, &text, &number)))
            shown = text.ToMb(CP_THREAD_ACP);
          object->SetAttribute(key, shown);
          object->SetSignalHandle(key, boundId);
          object->SetSignalId(key, boundType);
        }
        pThis->UpdateScreenPositions();
        pThis->RedrawTracks(nullptr);
      }
    }
    for (uint32_t kind = 0; kind < 3; ++kind) {
      VHostSignalRecord* record = pThis->GetColorSignalRecord(kind);
      if (record && record->GetId() == oldId) pThis->RebindColorSignal(record, newId);
    }
    pThis->ReconnectFigraSignal(oldId, newId);
    pThis->InvalidateControl(true);
    return S_OK;
  });
}
