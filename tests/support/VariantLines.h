// Lists of lines as the control's configuration calls pass them: a
// VT_ARRAY | VT_BSTR of one line an element, in an 8-bit code page.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OleTypes.h"
#include "platform/VariantReader.h"

namespace TestSupport {

// A VT_ARRAY | VT_BSTR of the lines; the caller clears it.
inline VARIANT LinesVariant(const std::vector<std::string>& lines, UINT codePage = CP_THREAD_ACP) {
  CStringArray items;
  for (const std::string& line : lines) items.Add(line.c_str());
  VARIANT v;
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = Base::MakeBstrArray(items, codePage);
  return v;
}

// The lines of a VT_ARRAY | VT_BSTR (a failure when it cannot be read);
// none for any other variant.
inline std::vector<std::string> LinesOf(const VARIANT& v, UINT codePage = CP_THREAD_ACP) {
  std::vector<std::string> lines;
  if (v.vt != (VT_ARRAY | VT_BSTR)) return lines;
  CStringArray items;
  EXPECT_EQ(Base::ReadBstrArray(v.parray, codePage, items), S_OK);
  for (INT_PTR i = 0; i < items.GetSize(); ++i) lines.emplace_back(items[i].GetString());
  return lines;
}

}  // namespace TestSupport
