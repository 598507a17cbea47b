// Figra::VFigraObject: the abstract graphic object. The virtual operations
// are declared in their slot order; the kinds override them.
#pragma once

#include "figra/FigraTypes.h"
#include "geometry/Point3D.h"
#include "platform/WinTypes.h"

namespace Figra {

class VFigraObject {
 public:
  VFigraObject(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
               int index, const CString& key);
  VFigraObject(const VFigraObject&) = delete;

  // Releases the host binding of every parameter and frees them.
  virtual ~VFigraObject();
  virtual bool CanBeMarked() const;
  virtual void LoadFromIni(VIniFile& ini, const CString& section);
  // Sets the key and hands it to every parameter (their binding names).
  virtual void SetKey(const CString& key);
  // Binds every parameter; a refused reference appends itself and "\r\n".
  virtual void ConnectSignals(CString& errorText);
  virtual void DisconnectSignals();
  virtual void DisconnectSignal(ULONG hostId);
  virtual void ReconnectSignal(ULONG oldHostId, ULONG newHostId);
  virtual bool UpdateValues();
  // Appends (display name, text) pairs to the two lists.
  virtual void GetProperties(CStringArray& names, CStringArray& values);
  // Appends (display name, "%g" value) of every custom parameter.
  virtual void GetCustomParameterValues(VStringPairList& values);
  virtual void UpdateSourceDefinitions(VSourceArray* sources);
  // Draws the legend symbol into rect of the context's main picture.
  virtual void DrawLegendSymbol(VFigraDC* dc, const CRect& rect);
  virtual int GetPropertyCount();
  virtual void SetPropertyFromText(int index, const CString& text);
  virtual bool SetPropertyInt(int index, LONG value);
  virtual bool SetPropertyDouble(int index, double value, double factor, double offset);
  virtual bool SetCustomProperty(int index, double value, double factor, double offset,
                                 const CString& displayName);
  virtual bool SetPropertyText(int index, const CString& text);
  virtual bool SetPropertyArray(int index, const CString& text);
  virtual bool SetPropertyConfig(int index, const CString& config, bool deferBinding,
                                 CString& errorText);
  virtual CString GetPropertyText(int index);
  virtual bool GetPropertyInt(int index, LONG& value);
  virtual bool GetPropertyDouble(int index, double& value, double& factor, double& offset);
  virtual bool GetCustomProperty(int index, double& value, double& factor, double& offset,
                                 CString& displayName);
  virtual bool GetPropertyString(int index, CString& text);
  virtual bool GetPropertyArray(int index, CString& text, double& factor, double& offset);
  virtual bool GetPropertyConfigString(int index, CString& config);
  virtual void GetIniKeyList(VIniKeyList& keys);
  // Draws into every drawing context whose view mask meets VISIBLE.
  virtual void Draw(const VDrawContext& context) = 0;
  // A new object of the same kind with all values of this one (unbound);
  // owned by the caller, null when it cannot be made.
  virtual VFigraObject* Clone() = 0;

  const CString& GetKey() const { return m_key; }
  int GetIndex() const { return m_index; }
  const CString& GetName() const { return m_name; }
  VFigraType GetType() const { return m_type; }
  int GetPriority() const { return m_priority; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected) { m_selected = selected; }
  bool IsMarked() const { return m_marked; }
  // Marked only where the kind can be marked.
  void SetMarked(bool marked) { m_marked = marked && CanBeMarked(); }
  // The first point after offsets and interpretation flags (degrees on the
  // map).
  VPoint3D GetPosition() const;

 private:
  VOleControl* m_pHostControl = nullptr;       // borrowed
  IObjectsController* m_pController = nullptr;  // borrowed
  VFigraType m_type = 0;
  int m_index = 0;
  CString m_key;
  bool m_isGps = false;
  bool m_selected = true;
  bool m_marked = false;
  int m_priority = 1;
  CString m_name;
};

}  // namespace Figra
