// Figra::IFigraControl: what the configuration page and its dialogs see of
// the control whose graphic objects they configure. The control implements
// it; tests implement it with a recorder. Every call is made on the GUI
// thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "figra/FigraTypes.h"
#include "framework/HostInterfaces.h"
#include "platform/CString.h"

namespace Figra {

// The request of a mapping-file load: the file and the selection text that
// says which of its objects are shown.
struct VMappingRecord {
  CString fileName;
  CString selection;
};

class IFigraControl {
 public:
  // The owner and objects controller that template objects are read with.
  virtual VOleControl* GetFigraHostControl() = 0;
  virtual IObjectsController* GetFigraObjectsController() = 0;
  // The mapping file and selection text in force.
  virtual VMappingRecord GetMappingRecord() const = 0;
  // Host directory of kind 0: the base of a template's relative paths.
  virtual const CString& GetHostDirectory() const = 0;
  // Telephone country code of the user-interface language (1, 49, 81).
  virtual int32_t GetLanguageCode() const = 0;
  virtual bool IsMeasurementRunning() const = 0;
  // Takes the request: reloads the graphic objects when the file name or
  // its write time changed, then applies the selection.
  virtual void LoadFigraObjectSelection(const VMappingRecord& request) = 0;
  // The host's callbacks the page asks for sources, or null.
  virtual IHostSink* GetHostSink() const = 0;
  virtual IHostSink8* GetHostSink8() const = 0;
  // A help request (help data, help command).
  virtual void ShowHelp(uint32_t data, uint32_t command) = 0;

 protected:
  // Not deleted through this interface: the control owns itself.
  ~IFigraControl() = default;
};

}  // namespace Figra
