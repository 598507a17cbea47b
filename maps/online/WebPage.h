// VWebPage: scripting access to the document the browser view has loaded:
// the page's named script functions called with numbers, and the readers
// that turn their answers into numbers and texts.
#pragma once

#include <windows.h>
#include <mshtml.h>

#include <cstdint>
#include <initializer_list>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/OleTypes.h"

// Thrown when a script's answer cannot be copied (out of memory, or an OLE
// error copying it): the callers that read bounds and centre catch it.
struct VScriptResultError {
  HRESULT hr;
};

// Holds one reference to the document. Thread: the GUI thread.
class VWebPage {
 public:
  VWebPage() noexcept = default;
  VWebPage(const VWebPage&) = delete;
  VWebPage& operator=(const VWebPage&) = delete;
  virtual ~VWebPage();

  // Releases the document held so far and takes the new one's
  // IHTMLDocument2; false for null or an object without it.
  bool SetDocument(IDispatch* document);
  bool HasDocument() const noexcept { return m_pDocument != nullptr; }
  // The document's script object with a new reference; false without
  // document or script object.
  bool GetJScript(IDispatch** script) const;

  // Calls the page's function name with the numbers in the order given. The
  // function's answer (empty for none), or VT_BOOL false when there is no
  // document, no script object, no such function, or the call fails.
  // Throws VScriptResultError when the answer cannot be copied.
  Base::Variant CallJScript(const char* name, const CArray<double, double>& arguments) const;
  Base::Variant CallJScript(const char* name) const;
  Base::Variant CallJScript(const char* name, double a) const;
  Base::Variant CallJScript(const char* name, double a, double b) const;
  Base::Variant CallJScript(const char* name, double a, double b, double c) const;
  Base::Variant CallJScript(const char* name, double a, double b, double c, double d) const;

 private:
  IHTMLDocument2* m_pDocument = nullptr;
};

namespace Maps {
// A script answer as a finite number: any numeric variant type (scripts
// answer whole numbers as integers), false for Booleans, texts, empty and
// missing answers, NaN and infinities.
bool ScriptNumber(const VARIANT& value, double* number);
// A script answer in degrees as micro-degrees (times 1 000 000); false also
// when that falls outside the 32-bit range.
bool ScriptMicroDegrees(const VARIANT& value, double* microDegrees);
// A script answer that is text, in the ANSI code page; false otherwise.
bool ScriptText(const VARIANT& value, CString* text);
}  // namespace Maps
