// CString: clamping, searching, replacing, formatting, buffers and
// double-byte text (code page 932 through the explicit-code-page helpers).
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One row of the slicing table. The markers for the other calls start at -2 because -1 is used as
// a real count, in the "mid negative count" row.
struct SliceCase {
  const char* what;
  int first;
  int count;  // -2: Mid without count; -3: Left(first); -4: Right(first)
  const char* expected;
};

TEST(CString, SlicesClampOutOfRangeArguments) {
  const CString s("abcdef");
  // A negative start is moved to 0 without shortening the count: (-5, 2) gives "ab", not an empty
  // string. In the huge count row, 1 + 0x7FFFFFFF would overflow an int, so the clamp cannot rely
  // on that sum.
  const SliceCase cases[] = {
      {"mid inside", 1, 3, "bcd"},       {"mid past end", 4, 10, "ef"},
      {"mid start past end", 6, 2, ""},  {"mid far start", 100, 2, ""},
      {"mid negative start", -5, 2, "ab"}, {"mid negative count", 2, -1, ""},
      {"mid rest", 2, -2, "cdef"},        {"mid rest negative", -3, -2, "abcdef"},
      {"mid rest past end", 9, -2, ""},   {"left", 2, -3, "ab"},
      {"left too long", 99, -3, "abcdef"}, {"left negative", -1, -3, ""},
      {"right", 2, -4, "ef"},             {"right too long", 99, -4, "abcdef"},
      {"right negative", -7, -4, ""},     {"mid huge count", 1, 0x7FFFFFFF, "bcdef"},
  };
  for (const SliceCase& c : cases) {
    CString r;
    if (c.count == -2) {
      r = s.Mid(c.first);
    } else if (c.count == -3) {
      r = s.Left(c.first);
    } else if (c.count == -4) {
      r = s.Right(c.first);
    } else {
      r = s.Mid(c.first, c.count);
    }
    EXPECT_STREQ(r, c.expected) << c.what;
  }
}

TEST(CString, IndexedAccessOutsideIsNeutral) {
  CString s("ab");
  EXPECT_EQ(s.GetAt(-1), '\0');
  EXPECT_EQ(s.GetAt(2), '\0');
  EXPECT_EQ(s[1], 'b');
  // The size_t index goes through operator[] with an unsigned type and must give the same neutral
  // zero as GetAt.
  EXPECT_EQ(s[size_t{5}], '\0');
  // Writes outside the text are ignored: they neither grow the string nor throw. Only the write at
  // index 0 shows in the result.
  s.SetAt(5, 'x');
  s.SetAt(-1, 'x');
  s.SetAt(0, 'z');
  EXPECT_STREQ(s, "zb");
}

TEST(CString, FindAndReverseFind) {
  // The indexes are a=0, '.'=1, b=2, '.'=3, c=4, backslash=5, d=6, so the length is 7.
  const CString s("a.b.c\\d");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('.', 4), -1);
  // A negative start counts as 0, while a start past the end finds nothing.
  EXPECT_EQ(s.Find('.', -3), 1);
  EXPECT_EQ(s.Find('.', 100), -1);
  EXPECT_EQ(s.Find("b.c"), 2);
  EXPECT_EQ(s.Find("b.c", 3), -1);
  EXPECT_EQ(s.Find(""), 0);
  // An empty pattern matches at the start position as long as that is not beyond the length: 7 is
  // accepted, 8 is not.
  EXPECT_EQ(s.Find("", 7), 7);
  EXPECT_EQ(s.Find("", 8), -1);
  // The cast selects the pointer overload of Find; a null pattern then behaves like an empty one.
  EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.ReverseFind('\\'), 5);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  // The earliest position in the string wins, not the order of the set: 'c' at 4 comes before the
  // backslash at 5.
  EXPECT_EQ(s.FindOneOf("\\c"), 4);
  EXPECT_EQ(s.FindOneOf(""), -1);
  EXPECT_STREQ(s.SpanIncluding("a."), "a.");
  EXPECT_STREQ(s.SpanExcluding("\\"), "a.b.c");
}

TEST(CString, ReplaceRemoveInsertDelete) {
  CString s("one, two, one");
  EXPECT_EQ(s.Replace("one", "three"), 2);
  EXPECT_STREQ(s, "three, two, three");
  // An empty pattern replaces nothing, whereas a null replacement in the next call deletes each
  // match.
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace("three", nullptr), 2);
  EXPECT_STREQ(s, ", two, ");
  // ", two, " becomes "; two; ", and removing its two spaces leaves ";two;". Both calls return the
  // number of characters affected.
  EXPECT_EQ(s.Replace(',', ';'), 2);
  EXPECT_EQ(s.Remove(' '), 2);
  EXPECT_STREQ(s, ";two;");

  // Replacement text that contains the searched text must not loop.
  CString grow("aa");
  // The scan has to continue behind the inserted text, so the two original letters count as two
  // matches and become four.
  EXPECT_EQ(grow.Replace("a", "aa"), 2);
  EXPECT_STREQ(grow, "aaaa");

  // Arguments that point into the string itself.
  CString self("abcabc");
  // The pattern is the second "abc", inside the buffer being rewritten. It has to stay readable
  // until both matches are replaced.
  EXPECT_EQ(self.Replace(self.GetString() + 3, "x"), 2);
  EXPECT_STREQ(self, "xx");

  CString t("ace");
  // Insert returns the new length and clamps its index: "abce" is 4, 99 appends to make "abcefg"
  // at 6, and -4 prepends for 7.
  EXPECT_EQ(t.Insert(1, 'b'), 4);
  EXPECT_EQ(t.Insert(99, "fg"), 6);
  EXPECT_EQ(t.Insert(-4, "_"), 7);
  EXPECT_STREQ(t, "_abcefg");
  // Without a count one character goes, leaving "abcefg". The count of 100 is cut to what follows
  // index 4; a start past the end or a negative count changes nothing and still returns the
  // length.
  EXPECT_EQ(t.Delete(0), 6);
  EXPECT_EQ(t.Delete(4, 100), 4);
  EXPECT_EQ(t.Delete(10, 1), 4);
  EXPECT_EQ(t.Delete(1, -2), 4);
  EXPECT_STREQ(t, "abce");
}

TEST(CString, TrimVariants) {
  struct Case {
    const char* in;
    int kind;  // 0 Trim(), 1 TrimLeft(), 2 TrimRight(), 3 Trim('x'), 4 Trim("xy")
    // Trimming by set stops at the first character outside it: "xyaxyb yx" loses "xy" and "yx" but
    // keeps the inner "xy" and the space after 'b'.
    const char* out;
  } const cases[] = {
      {"  a b \t\r\n", 0, "a b"}, {"  a ", 1, "a "}, {"  a ", 2, "  a"},
      {"   ", 0, ""},             {"", 0, ""},       {"xxaxx", 3, "a"},
      {"xyaxyb yx", 4, "axyb "},  {"xyxy", 4, ""},
  };
  for (const Case& c : cases) {
    CString s(c.in);
    switch (c.kind) {
      case 0: s.Trim(); break;
      case 1: s.TrimLeft(); break;
      case 2: s.TrimRight(); break;
      case 3: s.Trim('x'); break;
      default: s.Trim("xy"); break;
    }
    EXPECT_STREQ(s, c.out) << c.in << " kind " << c.kind;
  }
}

TEST(CString, CompareAndCase) {
  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("").CompareNoCase("a"), 0);
  // A null argument compares as an empty string.
  EXPECT_EQ(CString("").CompareNoCase(nullptr), 0);
  EXPECT_LT(CString("a").Compare("b"), 0);
  EXPECT_EQ(CString("a").Compare("a"), 0);
  EXPECT_EQ(CString("a").Collate("a"), 0);
  EXPECT_TRUE(CString("a") == "a");
  EXPECT_TRUE("b" != CString("a"));
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("b") > "a");
  CString u("MiXed 1");
  // These calls change u in place, so the reversal below starts from the lower-case text.
  EXPECT_STREQ(u.MakeUpper(), "MIXED 1");
  EXPECT_STREQ(u.MakeLower(), "mixed 1");
  EXPECT_STREQ(u.MakeReverse(), "1 dexim");
}

TEST(CString, ConcatenationAndConstruction) {
  CString s = CString("ab") + "cd" + 'e';
  s += CString("f");
  s += 'g';
  // The wide literal is converted to narrow text on its way in.
  s += L"h";
  EXPECT_STREQ(s, "abcdefgh");
  EXPECT_STREQ('x' + CString("y"), "xy");
  EXPECT_STREQ(CString('-', 3), "---");
  // A negative repeat count gives an empty string.
  EXPECT_STREQ(CString('-', -1), "");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  EXPECT_STREQ(CString(static_cast<const char*>(nullptr)), "");
  EXPECT_STREQ(CString(static_cast<const wchar_t*>(nullptr)), "");
  CString self("abc");
  // The source starts one byte into the buffer being assigned, so the text has to be taken over
  // before that buffer is changed or freed.
  self = self.GetString() + 1;  // assigning from our own buffer
  EXPECT_STREQ(self, "bc");
}

TEST(CString, FormatGrowsBeyondAnyFixedBuffer) {
  const std::string longText(3000, 'q');
  CString s;
  s.Format("%s|%d|%.2f", longText.c_str(), -42, 1.5);
  // 3000 letters, a bar, "-42", a bar and "1.50" make 3009; the last nine are the part after the
  // letters.
  EXPECT_EQ(s.GetLength(), 3000 + 1 + 3 + 1 + 4);
  EXPECT_STREQ(s.Right(9), "|-42|1.50");
  s.AppendFormat("%05d", 7);
  EXPECT_STREQ(s.Right(5), "00007");
  // Arguments passed through "..." are not converted to the format's type, so a 64-bit integer
  // needs %lld and a size_t needs %zu.
  s.Format("%lld %zu", 1234567890123LL, size_t{5});
  EXPECT_STREQ(s, "1234567890123 5");
  // Exactly at the first buffer's edge.
  const std::string edge(511, 'e');
  // 511 characters plus the terminator take 512 bytes, and the '!' below makes it 513. A length
  // check off by one would lose the last character.
  s.Format("%s", edge.c_str());
  EXPECT_EQ(s.GetLength(), 511);
  s.Format("%s!", edge.c_str());
  EXPECT_EQ(s.GetLength(), 512);
  EXPECT_EQ(s[511], '!');
}

TEST(CString, GetBufferAndReleaseBuffer) {
  CString s("keep");
  // The old text is kept and there is room for 100 characters. After writing in place,
  // ReleaseBuffer must run so that the length is found again from the terminator.
  char* p = s.GetBuffer(100);
  EXPECT_STREQ(p, "keep");
  std::strcpy(p, "a longer text written in place");
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "a longer text written in place");
  EXPECT_EQ(s.GetLength(), 30);

  p = s.GetBuffer(0);
  // Cutting the text with a terminator at index 3 makes ReleaseBuffer settle on a length of 3.
  p[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);

  p = s.GetBufferSetLength(5);
  // memcpy adds no terminator, so the explicit 2 passed to ReleaseBuffer sets the length instead
  // of a search.
  std::memcpy(p, "12345", 5);
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "12");
  s.ReleaseBuffer(50);  // longer than the buffer: kept as it is
  EXPECT_STREQ(s, "12");
}

TEST(CString, Tokenize) {
  const CString s(";a;;bc;");
  int pos = 0;
  // Leading and repeated separators are skipped, so no empty token comes out between 'a' and "bc".
  // pos carries the place to resume from and must be passed on unchanged.
  EXPECT_STREQ(s.Tokenize(";", pos), "a");
  EXPECT_STREQ(s.Tokenize(";", pos), "bc");
  EXPECT_STREQ(s.Tokenize(";", pos), "");
  // An empty token together with pos at -1 marks the end; the third call found only the trailing
  // separator.
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_STREQ(CString("").Tokenize(";", pos), "");
  EXPECT_EQ(pos, -1);
}

TEST(CString, BstrRoundTripInAnsiCodePage) {
  const CString s("Track 1");
  // The BSTR belongs to the caller, who frees it with SysFreeString.
  BSTR b = s.AllocSysString();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 7u);
  EXPECT_EQ(CString(b), s);
  BSTR old = SysAllocString(L"old");
  // SetSysString stores the new string through the pointer, so old holds "new" afterwards and that
  // is what gets freed.
  EXPECT_NE(CString("new").SetSysString(&old), nullptr);
  EXPECT_STREQ(CString(old), "new");
  SysFreeString(old);
  SysFreeString(b);
  // An empty string still gives an allocated BSTR of length 0 rather than null, and it is freed
  // like the others.
  BSTR empty = CString().AllocSysString();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

// Code page 932: 0x95 0x5C is one character whose trail byte is '\\';
// 0x83 0x5C and 0x81 0x40 (the wide space) likewise.
constexpr UINT kShiftJis = 932;

TEST(MbHelpers932, SearchesDoNotMatchTrailBytes) {
  const char path[] = "C:\\\x95\x5C\\x\x95\x5C";  // C:\ <kanji> \ x <kanji>
  // sizeof counts the terminator, hence the - 1. The nine bytes put real backslashes at 2 and 5,
  // and trail bytes of the same value at 4 and 8.
  const int len = static_cast<int>(sizeof path - 1);
  EXPECT_EQ(Base::Mb::ReverseFindChar(path, len, '\\', kShiftJis), 5);
  EXPECT_EQ(Base::Mb::ReverseFindChar(path, len, '\\', 1252), len - 1);  // bytes only
  EXPECT_EQ(Base::Mb::FindChar(path, len, '\\', 3, kShiftJis), 5);
  EXPECT_EQ(Base::Mb::FindOneOf(path, len, "\\", kShiftJis), 2);
  const char noSlash[] = "\x95\x5C\x83\x5C";
  EXPECT_EQ(Base::Mb::ReverseFindChar(noSlash, 4, '\\', kShiftJis), -1);
  EXPECT_EQ(Base::Mb::FindChar(noSlash, 4, '\\', 0, kShiftJis), -1);
  // A substring that starts on a trail byte is no match.
  EXPECT_EQ(Base::Mb::FindString(noSlash, 4, "\x5C\x83", 2, 0, kShiftJis), -1);
  // Here the pattern begins at offset 2, where a character starts; at offset 1 the same kind of
  // byte match was refused.
  EXPECT_EQ(Base::Mb::FindString(noSlash, 4, "\x83\x5C", 2, 0, kShiftJis), 2);
  // A lead byte at the very end stands alone.
  EXPECT_EQ(Base::Mb::ReverseFindChar("a\\\x95", 3, '\\', kShiftJis), 1);
}

TEST(MbHelpers932, TrimAndCaseKeepDoubleByteCharacters) {
  // Trailing '\\' and spaces go; the kanji whose trail byte is '\\' stays whole.
  const char s[] = "\x95\x5C\\ ";
  // The right-hand trims return the length to keep: the space and the single backslash go, the
  // two-byte character stays, so 2. The left-hand trims below return the number of leading bytes
  // to skip.
  EXPECT_EQ(Base::Mb::TrimRightSet(s, 4, "\\ ", kShiftJis), 2);
  EXPECT_EQ(Base::Mb::TrimRightChar("\x95\x5C", 2, '\\', kShiftJis), 2);
  EXPECT_EQ(Base::Mb::TrimRightWhitespace("\x95\x5C  ", 4, kShiftJis), 2);
  EXPECT_EQ(Base::Mb::TrimLeftChar("\x95\x5C", 2, '\x95', kShiftJis), 0);
  // The double-byte wide space is not trimmed as if it were two bytes.
  EXPECT_EQ(Base::Mb::TrimLeftSet("\x81\x40x", 3, "\x40", kShiftJis), 0);
  EXPECT_EQ(Base::Mb::TrimLeftSet("\x81\x40x", 3, "\x81\x40", kShiftJis), 2);

  // 0x83 0x61 is a katakana whose trail byte is 'a': it must not become 'A'.
  char text[] = "a\x83\x61" "b";
  Base::Mb::MakeUpper(text, 4, kShiftJis);
  // The literal is split because a hex escape takes in all hex digits that follow; "\x61b" would
  // be read as one escape.
  EXPECT_STREQ(text, "A\x83\x61" "B");
  Base::Mb::MakeLower(text, 4, kShiftJis);
  EXPECT_STREQ(text, "a\x83\x61" "b");
  // The trail bytes are compared as they are: 0x61 is greater than 0x41, so the result is 1 and
  // not the 0 that letter folding would give.
  EXPECT_EQ(Base::Mb::CompareNoCase("\x83\x61", 2, "\x83\x41", 2, kShiftJis), 1);
  EXPECT_EQ(Base::Mb::CompareNoCase("X\x83\x61", 3, "x\x83\x61", 3, kShiftJis), 0);

  char rev[] = "a\x95\x5C" "b";
  // Reversal goes by character. Swapping single bytes would put 0x5C before 0x95 and break the
  // pair.
  Base::Mb::MakeReverse(rev, 4, kShiftJis);
  EXPECT_STREQ(rev, "b\x95\x5C" "a");
  // With false the span covers characters outside the set, so it ends at the real backslash at
  // offset 2.
  EXPECT_EQ(Base::Mb::SpanSet("\x95\x5C\\", 3, "\\", false, kShiftJis), 2);
}

TEST(MbHelpers, SingleByteCodePageCaseMapping) {
  char text[] = "\xE9t\xE9";  // "été" in 1252
  Base::Mb::MakeUpper(text, 3, 1252);
  EXPECT_STREQ(text, "\xC9T\xC9");
  // Comparison has to use the code page as well, since 0xE9 and 0xC9 are a case pair only outside
  // ASCII.
  EXPECT_EQ(Base::Mb::CompareNoCase("\xE9", 1, "\xC9", 1, 1252), 0);
}

}  // namespace
