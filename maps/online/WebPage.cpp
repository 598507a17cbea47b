// VWebPage: the document reference, the dispatch call of a page function
// with its arguments in reverse order, and the readers of script answers.
#include "maps/online/WebPage.h"

#include <cmath>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/VariantReader.h"

namespace {

// Calls the loaded page's script functions by name through IDispatch and turns their answers into
// numbers or text. SetDocument has to succeed first; each call then fetches the script object
// anew, and the overloads for fixed argument counts all end in the one that takes an array. A call
// that cannot be made or fails answers Boolean false, which ScriptNumber refuses, so an answer can
// go straight to the readers. An answer that cannot be copied is thrown as VScriptResultError
// instead.
Base::Variant Failure() { return Base::Variant(false); }

}  // namespace

VWebPage::~VWebPage() {
  if (m_pDocument != nullptr) m_pDocument->Release();
}

bool VWebPage::SetDocument(IDispatch* document) {
  // The old document goes first, so after a false answer none is held and later calls fail
  // cleanly.
  if (m_pDocument != nullptr) {
    m_pDocument->Release();
    m_pDocument = nullptr;
  }
  if (document == nullptr) return false;
  IHTMLDocument2* html = nullptr;
  if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))) ||
      html == nullptr)
    return false;
  // QueryInterface has already added the reference that the destructor or the next SetDocument
  // releases.
  m_pDocument = html;
  return true;
}

bool VWebPage::GetJScript(IDispatch** script) const {
  if (script == nullptr) return false;
  *script = nullptr;
  if (m_pDocument == nullptr) return false;
  // On success the caller owns the reference; on each failure the pointer is left null.
  if (FAILED(m_pDocument->get_Script(script)) || *script == nullptr) {
    *script = nullptr;
    return false;
  }
  return true;
}

Base::Variant VWebPage::CallJScript(const char* name,
                                    const CArray<double, double>& arguments) const {
  Base::ComPtr<IDispatch> script;
  if (!GetJScript(&script)) return Failure();
  Base::Bstr member = Base::Bstr::FromMb(name != nullptr ? name : "", CP_ACP);
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {member.Get()};
  if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
    return Failure();
  // Automation takes the arguments last first.
  const INT_PTR count = arguments.GetSize();
  std::vector<VARIANTARG> args(static_cast<size_t>(count));
  for (INT_PTR i = 0; i < count; ++i) {
    // For the numbers 10 and 20, count is 2: 10 goes to args[1] and 20 to args[0].
    VARIANTARG& arg = args[static_cast<size_t>(count - 1 - i)];
    VariantInit(&arg);
    arg.vt = VT_R8;
    arg.dblVal = arguments[i];
  }
  DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(count), 0};
  Base::Variant answer;
  EXCEPINFO exception{};
  UINT argumentError = static_cast<UINT>(-1);
  const HRESULT hr = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &answer,
                                    &exception, &argumentError);
  // The called object allocates these strings and the caller must free them, so this comes before
  // the return on failure.
  if (exception.bstrSource != nullptr) SysFreeString(exception.bstrSource);
  if (exception.bstrDescription != nullptr) SysFreeString(exception.bstrDescription);
  if (exception.bstrHelpFile != nullptr) SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) return Failure();
  Base::Variant result;
  // A deep copy, so that the result stays valid when answer is cleared at the end of the function.
  const HRESULT copied = VariantCopy(result.Get(), answer.Get());
  if (FAILED(copied)) throw VScriptResultError{copied};
  return result;
}

Base::Variant VWebPage::CallJScript(const char* name) const {
  return CallJScript(name, CArray<double, double>());
}

Base::Variant VWebPage::CallJScript(const char* name, double a) const {
  // The overloads add the numbers in their written order; the reversal happens once, in the array
  // version.
  CArray<double, double> args;
  args.Add(a);
  return CallJScript(name, args);
}

Base::Variant VWebPage::CallJScript(const char* name, double a, double b) const {
  CArray<double, double> args;
  args.Add(a);
  args.Add(b);
  return CallJScript(name, args);
}

Base::Variant VWebPage::CallJScript(const char* name, double a, double b, double c) const {
  CArray<double, double> args;
  args.Add(a);
  args.Add(b);
  args.Add(c);
  return CallJScript(name, args);
}

Base::Variant VWebPage::CallJScript(const char* name, double a, double b, double c,
                                    double d) const {
  CArray<double, double> args;
  args.Add(a);
  args.Add(b);
  args.Add(c);
  args.Add(d);
  return CallJScript(name, args);
}

// ---------------------------------------------------------------------------
bool Maps::ScriptNumber(const VARIANT& value, double* number) {
  if (number == nullptr) return false;
  // The types are listed because VariantChangeType would also accept others: it turns True into -1
  // and the text "12" into 12.
  switch (value.vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8:
    case VT_CY: case VT_DECIMAL:
      break;
    default:
      return false;  // Booleans are the failure answer; texts are not numbers
  }
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_R8))) return false;
  const double v = converted.dblVal;
  if (!std::isfinite(v)) return false;
  *number = v;
  return true;
}

bool Maps::ScriptMicroDegrees(const VARIANT& value, double* microDegrees) {
  double degrees = 0.0;
  if (microDegrees == nullptr || !ScriptNumber(value, &degrees)) return false;
  const double micro = degrees * 1000000.0;
  // 47.5 degrees give 47500000. Both limits are excluded, so a value cut to a whole number still
  // fits 32 bits, and a product that overflowed to infinity is refused too.
  if (!(micro > -2147483648.0 && micro < 2147483648.0)) return false;
  *microDegrees = micro;
  return true;
}

bool Maps::ScriptText(const VARIANT& value, CString* text) {
  // A success code other than S_OK counts as no text.
  return text != nullptr && Base::ReadVariantText(&value, CP_ACP, *text) == S_OK;
}
