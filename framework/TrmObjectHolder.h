// VTrmObjectHolder: the base of everything that holds one host-bound signal,
// and the binding services on it: bind by signal name or by host id, release,
// the host's item info, the split of a signal descriptor, a colour value at a
// time, and the shortening of a display text to a pixel width.
//
// The services take the host connections explicitly (VHostBindingSinks; a
// control passes HostBindingSinksOf(*this)). All run on the host's GUI
// thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/HostInterfaces.h"
#include "framework/HostSignalRecord.h"
#include "platform/CString.h"

class VOleControl;

// The host connections the binding services use; any may be null (not
// connected). None carries a reference of its own.
struct VHostBindingSinks {
  IHostSink* sink = nullptr;
  IHostSink8* sink8 = nullptr;
  IHostSink12* sink12 = nullptr;
};

// The first connections of a control's IHostSink, IHostSink8 and IHostSink12
// points.
VHostBindingSinks HostBindingSinksOf(const VOleControl& control);

// How BuildShortenedObjectName shortens a text that is wider than the width.
struct VShortNameOptions {
  // Put in place of the characters left out.
  const char* ellipsis = "...";
  // Keep the end of the text (the signal's own name) instead of its start.
  bool keepEnd = false;
};

// Shortens the zero-terminated text in buffer (bufferSize bytes) in place so
// that it fits width pixels in the device context's current font, cutting
// whole characters and putting the ellipsis where text was left out; a text
// that fits stays as it is, and the result always fits the buffer.
// *shortened (may be null) tells whether the text was cut. Without options,
// buffer or device context nothing changes. A width too small even for the
// ellipsis gives the ellipsis alone.
void BuildShortenedObjectName(const VShortNameOptions* options, char* buffer, int bufferSize,
                              HDC dc, int width, bool* shortened);

class VTrmObjectHolder {
 public:
  VTrmObjectHolder() noexcept = default;
  // A copy starts unbound: one binding has one holder, which releases it.
  VTrmObjectHolder(const VTrmObjectHolder&) noexcept {}
  // Keeps this holder's own binding for the same reason.
  VTrmObjectHolder& operator=(const VTrmObjectHolder&) noexcept { return *this; }
  // A holder still bound here releases its binding through the host that
  // made it (unless ReleaseHostSignal found nobody to tell) and then frees
  // the record, so neither the record nor the host's binding is left behind.
  virtual ~VTrmObjectHolder();

  // The name under which this holder binds its signal; hostText is the
  // host's item text (code 16) of the signal, empty when the host has none.
  virtual CString GetBindingName(const CString& hostText) const = 0;
  // A record is attached and its host id is not 0.
  virtual bool IsValid() const;
  virtual bool HasId(uint32_t id) const;
  virtual bool HasId(uint32_t id, uint32_t type) const;
  // The record's display text; empty without a record.
  virtual CString GetName() const;
  // Empty without a record; the display text without options; otherwise the
  // display text (at most 2047 characters) shortened to width pixels.
  virtual CString GetShortName(const VShortNameOptions* options, HDC dc, int width) const;

  VHostSignalRecord* GetRecord() const noexcept { return m_pRecord; }
  // Attaches a record without deleting the one attached before.
  void SetRecord(VHostSignalRecord* record) noexcept { m_pRecord = record; }

 private:
  VHostSignalRecord* m_pRecord = nullptr;
};

// Binds the holder by signal name: IHostSink12::BindSignal (name, name),
// the binding named after the holder (RenameBinding; a nonzero new type of a
// successful call replaces the type), the display text (GetSignalText code
// 1). True with a new record attached. False, with no host call, for an
// empty name, a null holder or a missing IHostSink or IHostSink12; false
// when a host call fails, after releasing a binding the host had already
// made. A holder bound before is released first (once the arguments are
// good), so it is unbound after a failed rebind. The two numbers are not used.
bool ResolveHostSignal(const VHostBindingSinks& sinks, VTrmObjectHolder* holder, const char* name,
                       uint32_t unused1 = 0, uint32_t unused2 = 0);

// Binds the holder by host id: the signal's name (IHostSink8, kind 1) and
// display text, then IHostSink12::BindSignalEx (name, binding name, a, b).
// The record takes the id and type the bind call returns. False, with no host
// call, for id 0, a null holder or a missing IHostSink, IHostSink8 or
// IHostSink12; false when a host call fails. A holder bound before is
// released first, as above.
bool ResolveHostSignalById(const VHostBindingSinks& sinks, VTrmObjectHolder* holder, uint32_t id,
                           uint32_t a, uint32_t b);

// Ends the holder's binding and deletes its record. Nothing for a null
// holder. A valid holder without IHostSink12 keeps its record (nobody can be
// told now) and will not call its old host later either. Otherwise a valid
// holder is released once (IHostSink12::ReleaseSignal) and the record freed.
void ReleaseHostSignal(const VHostBindingSinks& sinks, VTrmObjectHolder* holder);

// The host's item info of the holder's signal: *first the field at bytes
// 52-55, *second the element count at bytes 48-51, only when the host
// answers S_OK. Nothing without IHostSink, an output or a record.
void QueryHostItemInfo(const VHostBindingSinks& sinks, const VTrmObjectHolder* holder,
                       uint32_t* first, uint32_t* second);

// Splits a descriptor such as "$x=2$y=5$RAW$DEVICE:EngineSpeed" into the
// signal name ("DEVICE:EngineSpeed"), the flag (false when the settings hold
// "RAW$") and the x and y settings. Settings are read only before the first
// colon; outputs not found keep their values; any output may be null.
void ParseHostSignalName(const char* descriptor, CString* name, bool* flag, int* y, int* x);

// A 32-bit value (a colour) of a bound signal at a time: IHostSink12::GetValueAt
// with mode 2, then mode 6; 0 when both fail. Nothing, no call, without a
// sink or an output, or when id or type is 0.
void QuerySignalValue(IHostSink12* sink12, uint32_t id, uint32_t type, uint64_t time,
                      uint32_t* value);
