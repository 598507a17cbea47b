// The checked readers of host VARIANTs: one table of the shapes a host can
// hand in (by value, by reference, behind a VARIANT reference, null pointers,
// wrong types, dimensions, element sizes, missing data) with what each of the
// three readers answers, and that none of them changes the host's value.
#include "platform/VariantReader.h"
#include "platform/OleTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

// Owns what the cases point into, so every shape stays valid for its read.
class Shapes {
 public:
  // The lower bound shifts each index: two items with lower 1 go to indexes 1 and 2.
  SAFEARRAY* Bstrs(const Strings& items, LONG lower = 0) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(items.size()), lower};
    SAFEARRAY* array = Own(SafeArrayCreate(VT_BSTR, 1, &bound));
    for (size_t i = 0; i < items.size(); ++i) {
      LONG index = lower + static_cast<LONG>(i);
      Base::Bstr item = Base::Bstr::FromMb(items[i].c_str(), CP_ACP);
      // SafeArrayPutElement stores a copy of the string, so the local item can be freed at the end
      // of each pass.
      EXPECT_EQ(SafeArrayPutElement(array, &index, item.Get()), S_OK);
    }
    return array;
  }
  SAFEARRAY* Int32s(const Ints& items) { return Own(Base::MakeInt32Array(items)); }
  SAFEARRAY* Variants(const std::vector<VARIANT>& items) {
    SAFEARRAY* array = Own(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
      LONG index = static_cast<LONG>(i);
      // Elements are copied as VariantCopy does it: a by-value BSTR is duplicated, but a
      // by-reference element keeps its pointer. Its target must therefore outlive the array, which
      // the slots of this class provide.
      EXPECT_EQ(SafeArrayPutElement(array, &index, const_cast<VARIANT*>(&items[i])), S_OK);
    }
    return array;
  }
  SAFEARRAY* Matrix(VARTYPE vt) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    return Own(SafeArrayCreate(vt, 2, bounds));
  }
  // Two BSTR elements whose descriptor a host filled in wrongly; it is put
  // right again before the array is destroyed.
  SAFEARRAY* Tampered(ULONG elementSize, bool withData, USHORT dims = 1) {
    SAFEARRAY* array = Bstrs({"a", "b"});
    // The descriptor is saved before any field changes. Destroying the array with a wrong element
    // size, data pointer or dimension count would free the wrong memory or leak.
    m_tampered.push_back({array, *array});
    array->cbElements = elementSize;
    if (!withData) array->pvData = nullptr;
    array->cDims = dims;
    return array;
  }
  ~Shapes() {
    // A destructor body runs before the members are destroyed, so the descriptors are whole again
    // when m_arrays frees the arrays.
    for (const auto& [array, original] : m_tampered) *array = original;
  }
  BSTR* BstrSlot(const char* text) {
    Base::Bstr& slot = m_bstrs.emplace_back();
    if (text) slot = Base::Bstr::FromMb(text, CP_ACP);
    // The slot holds only a copy of the pointer; the string itself belongs to m_bstrs.
    m_bstrSlots.push_back(slot.Get());
    return &m_bstrSlots.back();
  }
  SAFEARRAY** ArraySlot(SAFEARRAY* array) { return &m_arraySlots.emplace_back(array); }
  VARIANT* VariantSlot(const VARIANT& value) { return &m_variants.emplace_back(value); }

 private:
  // Takes over the array, which is destroyed together with this object. Callers must not destroy
  // it themselves.
  SAFEARRAY* Own(SAFEARRAY* array) {
    EXPECT_NE(array, nullptr);
    m_arrays.emplace_back(array);
    return array;
  }
  std::deque<Base::SafeArray> m_arrays;
  std::vector<std::pair<SAFEARRAY*, SAFEARRAY>> m_tampered;
  std::deque<Base::Bstr> m_bstrs;
  // Deques, because adding at the end does not move existing elements. Addresses handed out
  // earlier would dangle if a vector grew.
  std::deque<BSTR> m_bstrSlots;
  std::deque<SAFEARRAY*> m_arraySlots;
  // Plain VARIANTs that are never cleared: what they point to is owned by the other members, and
  // clearing them would free it twice.
  std::deque<VARIANT> m_variants;
};

// The type and the one pointer of the union (an array, the target of a
// reference, a BSTR); every other field zero.
VARIANT Of(VARTYPE vt, void* pointer = nullptr) {
  VARIANT v;
  // Clears the whole structure, including the reserved words and the union bytes a shorter value
  // leaves unset, so no case depends on stray memory.
  std::memset(&v, 0, sizeof v);
  v.vt = vt;
  // byref shares its storage with parray and bstrVal, so one assignment serves arrays, references
  // and strings.
  v.byref = pointer;
  return v;
}
VARIANT ArrayValue(VARTYPE vt, SAFEARRAY* array) { return Of(VT_ARRAY | vt, array); }
VARIANT ArrayRef(VARTYPE vt, SAFEARRAY** slot) { return Of(VT_BYREF | VT_ARRAY | vt, slot); }
VARIANT VariantRef(VARIANT* target) { return Of(VT_BYREF | VT_VARIANT, target); }
VARIANT BstrRef(BSTR* slot) { return Of(VT_BYREF | VT_BSTR, slot); }
VARIANT Int32Value(LONG n) {
  VARIANT v = Of(VT_I4);
  v.lVal = n;
  return v;
}

constexpr HRESULT kBad = E_INVALIDARG;

// One row gives a way to build the value and, for each of the three readers, the result code and
// the output. The output columns count only when the matching code is not a failure.
struct ShapeCase {
  const char* name;
  std::function<VARIANT(Shapes&)> make;
  HRESULT linesResult;
  Strings lines;
  HRESULT intsResult;
  Ints ints;
  HRESULT textResult;
  std::string text;
};

Strings ToStrings(const CStringArray& lines) {
  Strings out;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) out.emplace_back(lines[i].GetString());
  return out;
}

TEST(VariantReader, EveryShapeAHostCanHandIn) {
  // Static storage lets the lambda use it without a capture and keeps its address valid while the
  // array element refers to it.
  static LONG s_four = 4;
  const ShapeCase cases[] = {
      {"BSTR list", [](Shapes& s) { return ArrayValue(VT_BSTR, s.Bstrs({"a=1", "", "b"})); },
       S_OK, {"a=1", "", "b"}, kBad, {}, kBad, ""},
      {"BSTR list from index 1",
       [](Shapes& s) { return ArrayValue(VT_BSTR, s.Bstrs({"x", "y"}, 1)); }, S_OK, {"x", "y"},
       kBad, {}, kBad, ""},
      {"empty BSTR list", [](Shapes& s) { return ArrayValue(VT_BSTR, s.Bstrs({})); }, S_OK, {},
       kBad, {}, kBad, ""},
      {"BSTR list by reference",
       [](Shapes& s) { return ArrayRef(VT_BSTR, s.ArraySlot(s.Bstrs({"r"}))); }, S_OK, {"r"}, kBad,
       {}, kBad, ""},
      {"by reference, null pointer", [](Shapes&) { return ArrayRef(VT_BSTR, nullptr); }, kBad, {},
       kBad, {}, kBad, ""},
      {"by reference to a null array",
       [](Shapes& s) { return ArrayRef(VT_BSTR, s.ArraySlot(nullptr)); }, kBad, {}, kBad, {}, kBad,
       ""},
      {"array flag, null array", [](Shapes&) { return ArrayValue(VT_BSTR, nullptr); }, kBad, {},
       kBad, {}, kBad, ""},
      {"behind a VARIANT reference",
       [](Shapes& s) {
         return VariantRef(s.VariantSlot(ArrayValue(VT_BSTR, s.Bstrs({"v"}))));
       },
       S_OK, {"v"}, kBad, {}, kBad, ""},
      {"VARIANT reference to an array reference",
       [](Shapes& s) {
         // Two levels of indirection are followed here: one VARIANT reference, then an array
         // reference. The integer reader still finds the 5.
         return VariantRef(s.VariantSlot(ArrayRef(VT_I4, s.ArraySlot(s.Int32s({5})))));
       },
       kBad, {}, S_OK, {5}, kBad, ""},
      {"VARIANT reference, null pointer", [](Shapes&) { return VariantRef(nullptr); }, kBad, {},
       kBad, {}, kBad, ""},
      {"VARIANT reference to a VARIANT reference",
       [](Shapes& s) {
         // A VARIANT reference may not lead to another one, so all three readers refuse this
         // although a good array lies at the end.
         return VariantRef(s.VariantSlot(VariantRef(s.VariantSlot(ArrayValue(VT_BSTR, s.Bstrs({"d"}))))));
       },
       kBad, {}, kBad, {}, kBad, ""},
      {"empty", [](Shapes&) { return Of(VT_EMPTY); }, S_FALSE, {}, S_FALSE, {}, S_FALSE, ""},
      {"null", [](Shapes&) { return Of(VT_NULL); }, S_FALSE, {}, S_FALSE, {}, S_FALSE, ""},
      {"VARIANT reference to empty", [](Shapes& s) { return VariantRef(s.VariantSlot(Of(VT_EMPTY))); },
       S_FALSE, {}, S_FALSE, {}, S_FALSE, ""},
      {"I4 list", [](Shapes& s) { return ArrayValue(VT_I4, s.Int32s({7, -1, INT32_MAX})); }, kBad,
       {}, S_OK, {7, -1, INT32_MAX}, kBad, ""},
      {"declared BSTR, holds I4",
       [](Shapes& s) { return ArrayValue(VT_BSTR, s.Int32s({1})); }, kBad, {}, kBad, {}, kBad, ""},
      {"declared I4, holds BSTR", [](Shapes& s) { return ArrayValue(VT_I4, s.Bstrs({"1"})); },
       kBad, {}, kBad, {}, kBad, ""},
      {"two dimensions", [](Shapes& s) { return ArrayValue(VT_BSTR, s.Matrix(VT_BSTR)); }, kBad, {},
       kBad, {}, kBad, ""},
      {"two dimensions of I4", [](Shapes& s) { return ArrayValue(VT_I4, s.Matrix(VT_I4)); }, kBad,
       {}, kBad, {}, kBad, ""},
      {"element size 4", [](Shapes& s) { return ArrayValue(VT_BSTR, s.Tampered(4, true)); }, kBad,
       {}, kBad, {}, kBad, ""},
      {"elements without data",
       [](Shapes& s) { return ArrayValue(VT_BSTR, s.Tampered(sizeof(BSTR), false)); }, kBad, {},
       kBad, {}, kBad, ""},
      {"no dimension", [](Shapes& s) { return ArrayValue(VT_BSTR, s.Tampered(sizeof(BSTR), true, 0)); },
       kBad, {}, kBad, {}, kBad, ""},
      {"VARIANT list, text and other elements",
       [](Shapes& s) {
         const VARIANT text = Of(VT_BSTR, *s.BstrSlot("a"));
         // The line reader takes "a" and the referenced "b" and skips the number, the null
         // reference and the empty element. The integer reader refuses the same list as a whole.
         return ArrayValue(VT_VARIANT, s.Variants({text, Int32Value(5), BstrRef(s.BstrSlot("b")),
                                                   BstrRef(nullptr), Of(VT_EMPTY)}));
       },
       S_OK, {"a", "b"}, kBad, {}, kBad, ""},
      {"VARIANT list of I4",
       [](Shapes& s) {
         // Without text elements the line reader succeeds with an empty list, while the integer
         // reader returns 3 and, through the reference, 4.
         return ArrayValue(VT_VARIANT, s.Variants({Int32Value(3), Of(VT_BYREF | VT_I4, &s_four)}));
       },
       S_OK, {}, S_OK, {3, 4}, kBad, ""},
      {"VARIANT list by reference",
       [](Shapes& s) { return ArrayRef(VT_VARIANT, s.ArraySlot(s.Variants({Int32Value(9)}))); },
       S_OK, {}, S_OK, {9}, kBad, ""},
      {"BSTR", [](Shapes& s) { return Of(VT_BSTR, *s.BstrSlot("solo")); },
       kBad, {}, kBad, {}, S_OK, "solo"},
      {"null BSTR", [](Shapes&) { return Of(VT_BSTR); }, kBad, {}, kBad, {}, S_OK, ""},
      {"BSTR by reference", [](Shapes& s) { return BstrRef(s.BstrSlot("ref")); }, kBad, {}, kBad,
       {}, S_OK, "ref"},
      {"BSTR by reference, null pointer", [](Shapes&) { return BstrRef(nullptr); }, kBad, {}, kBad,
       {}, kBad, ""},
      {"I4", [](Shapes&) { return Int32Value(5); }, kBad, {}, kBad, {}, kBad, ""},
      {"VT_VECTOR flag",
       [](Shapes& s) {
         VARIANT v = ArrayValue(VT_BSTR, s.Bstrs({"a"}));
         // The array behind it is well formed, so the extra flag alone must cause the refusal.
         v.vt |= VT_VECTOR;
         return v;
       },
       kBad, {}, kBad, {}, kBad, ""},
  };

  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own storage, which lives to the end of the pass. The pointers inside the
    // value stay valid for all three reads.
    Shapes shapes;
    const VARIANT value = c.make(shapes);
    VARIANT before;
    std::memcpy(&before, &value, sizeof value);

    CStringArray lines;
    lines.Add("keep");
    EXPECT_EQ(Base::ReadVariantLines(&value, CP_ACP, lines), c.linesResult);
    // S_FALSE is not a failure code, so for an empty or null VARIANT the output must be cleared,
    // not left at "keep". Only a refused read leaves the old contents. The two checks below follow
    // the same rule.
    EXPECT_EQ(ToStrings(lines), FAILED(c.linesResult) ? Strings{"keep"} : c.lines);

    Ints ints{42};
    EXPECT_EQ(Base::ReadVariantInt32List(&value, ints), c.intsResult);
    EXPECT_EQ(ints, FAILED(c.intsResult) ? Ints{42} : c.ints);

    CString text("keep");
    EXPECT_EQ(Base::ReadVariantText(&value, CP_ACP, text), c.textResult);
    EXPECT_STREQ(text, FAILED(c.textResult) ? "keep" : c.text.c_str());

    // This compares the bytes of the VARIANT itself, its type and its pointer, not the data it
    // points to.
    EXPECT_EQ(std::memcmp(&before, &value, sizeof value), 0) << "the host's VARIANT changed";
  }
}

TEST(VariantReader, NullVariantPointerIsRefused) {
  CStringArray lines;
  std::vector<int32_t> ints;
  CString text;
  // A null pointer gives E_INVALIDARG here, while the plain array readers answer a null array with
  // E_POINTER.
  EXPECT_EQ(Base::ReadVariantLines(nullptr, CP_ACP, lines), E_INVALIDARG);
  EXPECT_EQ(Base::ReadVariantInt32List(nullptr, ints), E_INVALIDARG);
  EXPECT_EQ(Base::ReadVariantText(nullptr, CP_ACP, text), E_INVALIDARG);
}

// A host may hold its own lock on the array while it calls: the read works
// and leaves the lock count as it found it, so the host can still unlock
// and destroy the array.
TEST(VariantReader, ArraysTheHostLockedAreReadAndStayLockedOnce) {
  Shapes shapes;
  SAFEARRAY* lines = shapes.Bstrs({"GPSObj_1=DisplayName=Car"});
  SAFEARRAY* ints = shapes.Int32s({1, 2});
  for (SAFEARRAY* array : {lines, ints}) {
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    // The starting count is fixed at 1, so an extra or missing unlock in a reader shows up in the
    // comparison after the reads.
    ASSERT_EQ(array->cLocks, 1u);
  }
  CStringArray read;
  EXPECT_EQ(Base::ReadVariantLines(shapes.VariantSlot(ArrayValue(VT_BSTR, lines)), 932, read), S_OK);
  ASSERT_EQ(read.GetSize(), 1);
  EXPECT_STREQ(read[0], "GPSObj_1=DisplayName=Car");
  std::vector<int32_t> numbers;
  EXPECT_EQ(Base::ReadVariantInt32List(shapes.VariantSlot(ArrayValue(VT_I4, ints)), numbers), S_OK);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  for (SAFEARRAY* array : {lines, ints}) {
    EXPECT_EQ(array->cLocks, 1u);
    // The host's lock has to be released before shapes goes out of scope, because SafeArrayDestroy
    // refuses an array that is still locked.
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
  }
}

}  // namespace
