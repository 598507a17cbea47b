// Checked readers of the VARIANTs and SAFEARRAYs that a host hands in: lists
// of text lines, lists of 32-bit integers and single texts. Every slot that
// takes a VARIANT or SAFEARRAY from outside reads it through these, so a
// malformed value is refused in one place instead of crashing the host.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <vector>

#include "platform/Collections.h"
#include "platform/CString.h"

namespace Base {

// The VARIANT readers. Accepted forms, each also behind one VT_BYREF |
// VT_VARIANT (whose target is not itself by reference to a VARIANT):
//   lines     VT_ARRAY | VT_BSTR or VT_ARRAY | VT_VARIANT, either of them
//             with VT_BYREF; in a VARIANT array, elements that are no text
//             (VT_BSTR or VT_BYREF | VT_BSTR) are skipped;
//   integers  VT_ARRAY | VT_I4 or VT_ARRAY | VT_VARIANT of VT_I4 elements,
//             either with VT_BYREF; any other element refuses the list;
//   text      VT_BSTR or VT_BYREF | VT_BSTR.
// The array must have one dimension (any lower bound), an element type and
// size that match the VARIANT's type, and data when it has elements. A null
// BSTR reads as empty text. Texts are converted with codePage.
// Results:
//   S_OK          read; out holds the value.
//   S_FALSE       the VARIANT holds nothing (VT_EMPTY or VT_NULL); out is
//                 emptied.
//   E_INVALIDARG  anything else: a null VARIANT pointer or null pointer
//                 inside it, another type, a malformed or unlockable array;
//                 out is left as it was.
// The host's VARIANT and array are never changed; the array is locked only
// while it is read and its lock count comes back as it was.
HRESULT ReadVariantLines(const VARIANT* value, UINT codePage, CStringArray& lines);
HRESULT ReadVariantInt32List(const VARIANT* value, std::vector<int32_t>& values);
HRESULT ReadVariantText(const VARIANT* value, UINT codePage, CString& text);

// The same checks on a bare one-dimensional array of exactly that element
// type (VT_BSTR, VT_I4). Null array: E_POINTER; anything else that does not
// fit: E_INVALIDARG. The output is filled only on success.
HRESULT ReadBstrArray(SAFEARRAY* array, UINT codePage, CStringArray& out);
HRESULT ReadInt32Array(SAFEARRAY* array, std::vector<int32_t>& out);
HRESULT ReadInt32Array(SAFEARRAY* array, CDWordArray& out);

}  // namespace Base
