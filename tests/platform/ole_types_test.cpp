// ComPtr reference counting, BSTR and SAFEARRAY conversions with explicit
// code pages (including a 932 round trip) and malformed arrays.
#include "platform/ComPtr.h"
#include "platform/OleTypes.h"

#include <gtest/gtest.h>

#include <objidl.h>

namespace {

// Counts references; answers IUnknown and IPersist only.
class CountingObject : public IPersist {
 public:
  // The first reference stands for the owner. The object lives on the stack and Release never
  // deletes it, so the count can still be read after it reaches 0.
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPersist) {
      *out = static_cast<IPersist*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
};

TEST(ComPtr, ReferenceCounts) {
  CountingObject obj;
  {
    // Building from a raw pointer adds a reference, 1 to 2. The copy below makes it 3, and the
    // move hands over b's reference without changing the count.
    Base::ComPtr<IPersist> a(&obj);
    EXPECT_EQ(obj.refs, 2u);
    Base::ComPtr<IPersist> b = a;
    EXPECT_EQ(obj.refs, 3u);
    Base::ComPtr<IPersist> c = std::move(b);
    EXPECT_EQ(obj.refs, 3u);
    EXPECT_FALSE(b);

    Base::ComPtr<IUnknown> unk;
    // As goes through QueryInterface, whose AddRef raises the count to 4.
    EXPECT_EQ(a.As(unk), S_OK);
    EXPECT_EQ(obj.refs, 4u);
    {
      Base::ComPtr<IUnknown> widened = a;  // derived to base interface
      EXPECT_EQ(obj.refs, 5u);
    }
    EXPECT_EQ(obj.refs, 4u);
    Base::ComPtr<IStream> stream;
    // A refused interface leaves the target empty and the count at 4.
    EXPECT_EQ(a.As(stream), E_NOINTERFACE);
    EXPECT_FALSE(stream);

    // A garbage start value shows that CopyTo overwrites the target without releasing what it
    // held.
    IPersist* copy = reinterpret_cast<IPersist*>(0x1);
    EXPECT_EQ(a.CopyTo(&copy), S_OK);
    EXPECT_EQ(copy, &obj);
    EXPECT_EQ(obj.refs, 5u);
    // CopyTo gave the caller a reference of its own, so it is released by hand, 5 back to 4.
    copy->Release();

    // Address-of releases what it held before handing out the slot.
    IPersist** slot = &c;
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(obj.refs, 3u);
    // QueryInterface writes straight into c, which now owns the added reference and releases it
    // later through Reset.
    obj.QueryInterface(IID_IPersist, reinterpret_cast<void**>(slot));
    EXPECT_EQ(obj.refs, 4u);

    // Detach passes the reference to the raw pointer and Attach takes it back. Neither touches the
    // count, so it stays at 4.
    IPersist* raw = a.Detach();
    EXPECT_EQ(obj.refs, 4u);
    a.Attach(raw);
    EXPECT_EQ(obj.refs, 4u);
    // Reset returns the count left after its release: 4 becomes 3, then 2, then 1.
    EXPECT_EQ(unk.Reset(), 3u);
    EXPECT_EQ(c.Reset(), 2u);
    EXPECT_EQ(a.Reset(), 1u);  // back to the owner's own reference
  }
  // The pointers were already empty at the end of the scope, so their destructors must not release
  // a second time.
  EXPECT_EQ(obj.refs, 1u);
  EXPECT_EQ(obj.Release(), 0u);

  Base::ComPtr<IPersist> empty;
  Base::ComPtr<IUnknown> out;
  EXPECT_EQ(empty.As(out), E_POINTER);
  EXPECT_EQ(empty.CopyTo(static_cast<IPersist**>(nullptr)), E_POINTER);
}

// "Japanese" in Shift-JIS (nihongo) and as UTF-16.
const char kNihongo932[] = "\x93\xFA\x96\x7B\x8C\xEA";
const wchar_t kNihongoWide[] = L"\x65E5\x672C\x8A9E";

TEST(Bstr, CodePageRoundTripsAndNullIsEmpty) {
  Base::Bstr b = Base::Bstr::FromMb(kNihongo932, 932);
  ASSERT_FALSE(b.IsNull());
  // The length counts UTF-16 units: six bytes in code page 932 become three characters.
  EXPECT_EQ(b.Length(), 3u);
  EXPECT_EQ(std::wstring(b.Get()), kNihongoWide);
  EXPECT_STREQ(b.ToMb(932), kNihongo932);
  EXPECT_STREQ(Base::BstrToMb(nullptr, 932), "");

  const wchar_t withNull[] = L"a\0b";
  Base::Bstr embedded;
  embedded.Attach(SysAllocStringLen(withNull, 3));
  // A length of 3 shows that the conversion uses the length stored in the BSTR. Stopping at the
  // first null would give 1.
  EXPECT_EQ(Base::BstrToMb(embedded, 1252).GetLength(), 3);

  Base::Bstr empty = Base::Bstr::FromMb(static_cast<const char*>(nullptr), CP_ACP);
  // A null source gives an allocated empty string, not a null BSTR.
  ASSERT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0u);

  Base::Bstr copy(b);
  // Each object frees its own string, so a copy must have a separate allocation.
  EXPECT_NE(copy.Get(), b.Get());
  EXPECT_EQ(std::wstring(copy.Get()), kNihongoWide);
  BSTR* slot = &copy;
  // Taking the address frees the held string first, so a callee can write a new BSTR into the slot
  // without a leak.
  EXPECT_EQ(*slot, nullptr);
}

TEST(Variant, OwnsAndClears) {
  Base::Variant v(Base::Bstr::FromMb("12", CP_ACP));
  EXPECT_EQ(v.Type(), VT_BSTR);
  Base::Variant n;
  EXPECT_EQ(v.ChangeType(VT_I4, n), S_OK);
  EXPECT_EQ(n->lVal, 12);
  // The converted value goes into n, and the source keeps its type and its string.
  EXPECT_EQ(v.Type(), VT_BSTR);
  Base::Variant copy(v);
  EXPECT_NE(copy->bstrVal, v->bstrVal);
  VARIANT* slot = &copy;
  // As with Bstr, the address-of operator clears the old value before handing out the slot.
  EXPECT_EQ(slot->vt, VT_EMPTY);
}

TEST(SafeArrayHelpers, StringArraysRoundTripIn932) {
  CStringArray items;
  items.Add(kNihongo932);
  items.Add("");
  items.Add("abc");
  Base::SafeArray array(Base::MakeBstrArray(items, 932));
  ASSERT_NE(array.Get(), nullptr);
  // Starts at -1 so that a result of 0 must have been written by the call.
  LONG lower = -1;
  SafeArrayGetLBound(array.Get(), 1, &lower);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(SafeArrayGetDim(array.Get()), 1u);

  CStringArray back;
  // A successful read replaces the old contents: the size is 3 afterwards, not 4.
  back.Add("stale");
  EXPECT_EQ(Base::ReadBstrArray(array.Get(), 932, back), S_OK);
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_STREQ(back[0], kNihongo932);
  EXPECT_STREQ(back[1], "");
  EXPECT_STREQ(back[2], "abc");

  Base::SafeArray empty(Base::MakeBstrArray(CStringArray(), 932));
  ASSERT_NE(empty.Get(), nullptr);
  // An empty list is a real array with no elements. Reading it succeeds and empties the output,
  // which still held three strings.
  EXPECT_EQ(Base::ReadBstrArray(empty.Get(), 932, back), S_OK);
  EXPECT_EQ(back.GetSize(), 0);
}

TEST(SafeArrayHelpers, MalformedArraysAreRefusedAndLeaveTheOutputAlone) {
  CStringArray strings;
  // These values must survive each refused read below; they are checked once at the end.
  strings.Add("keep");
  std::vector<int32_t> numbers{42};

  EXPECT_EQ(Base::ReadBstrArray(nullptr, 932, strings), E_POINTER);
  EXPECT_EQ(Base::ReadInt32Array(nullptr, numbers), E_POINTER);

  SAFEARRAYBOUND one{2, 0};
  Base::SafeArray ints(SafeArrayCreate(VT_I4, 1, &one));
  EXPECT_EQ(Base::ReadBstrArray(ints.Get(), 932, strings), E_INVALIDARG);

  // Two dimensions of two elements each. The element types are the right ones, so only the
  // dimension count can cause the refusal.
  SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
  Base::SafeArray matrix(SafeArrayCreate(VT_BSTR, 2, two));
  EXPECT_EQ(Base::ReadBstrArray(matrix.Get(), 932, strings), E_INVALIDARG);
  Base::SafeArray intMatrix(SafeArrayCreate(VT_I4, 2, two));
  EXPECT_EQ(Base::ReadInt32Array(intMatrix.Get(), numbers), E_INVALIDARG);

  Base::SafeArray variants(SafeArrayCreate(VT_VARIANT, 1, &one));
  EXPECT_EQ(Base::ReadInt32Array(variants.Get(), numbers), E_INVALIDARG);

  ASSERT_EQ(strings.GetSize(), 1);
  EXPECT_STREQ(strings[0], "keep");
  EXPECT_EQ(numbers, std::vector<int32_t>{42});
}

TEST(SafeArrayHelpers, IntegerArraysAndOtherLowerBounds) {
  Base::SafeArray made(Base::MakeInt32Array(std::vector<int32_t>{-1, 0, INT32_MAX}));
  std::vector<int32_t> back;
  EXPECT_EQ(Base::ReadInt32Array(made.Get(), back), S_OK);
  EXPECT_EQ(back, (std::vector<int32_t>{-1, 0, INT32_MAX}));

  CDWordArray dwords;
  dwords.Add(7);
  dwords.Add(0xFFFFFFFFu);
  Base::SafeArray fromDwords(Base::MakeInt32Array(dwords));
  EXPECT_EQ(Base::ReadInt32Array(fromDwords.Get(), back), S_OK);
  // Unsigned values keep their bits: 0xFFFFFFFF comes back as -1. The last check of this test
  // covers the opposite direction.
  EXPECT_EQ(back, (std::vector<int32_t>{7, -1}));

  // A host may hand over arrays that start at 1.
  SAFEARRAYBOUND fromOne{2, 1};
  Base::SafeArray oneBased(SafeArrayCreate(VT_BSTR, 1, &fromOne));
  LONG index = 1;
  Base::Bstr first = Base::Bstr::FromMb("x", CP_ACP);
  // Only index 1, the first element, is filled. Index 2 keeps the null BSTR that SafeArrayCreate
  // left there.
  ASSERT_EQ(SafeArrayPutElement(oneBased.Get(), &index, first.Get()), S_OK);
  CStringArray strings;
  EXPECT_EQ(Base::ReadBstrArray(oneBased.Get(), CP_ACP, strings), S_OK);
  ASSERT_EQ(strings.GetSize(), 2);
  EXPECT_STREQ(strings[0], "x");
  EXPECT_STREQ(strings[1], "");  // a null element reads as empty

  CDWordArray fromArray;
  EXPECT_EQ(Base::ReadInt32Array(made.Get(), fromArray), S_OK);
  ASSERT_EQ(fromArray.GetSize(), 3);
  EXPECT_EQ(fromArray[0], 0xFFFFFFFFu);
}

}  // namespace
