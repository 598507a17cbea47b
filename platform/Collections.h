// The collection classes: CArray (a growable array), CList (a doubly linked
// list walked by POSITION) and CMap (a map walked by POSITION), with the usual
// typed names built on them.
//
// CMap iterates in ascending key order (it is an ordered map, unlike a hash
// table): callers may rely on that order. Its POSITION loop may remove the
// element just returned by GetNextAssoc, because the position has already moved
// on to the next one; the same holds for CList and GetNext/GetPrev.
//
// Bad indexes and null positions throw (std::out_of_range or
// std::invalid_argument) instead of touching memory that is not there; code at
// a COM, window or dialog boundary catches them there.
#pragma once

#include "platform/CString.h"

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

// An opaque place in a list or map; null means "none" / "end".
struct NavrelPositionTag;
using POSITION = NavrelPositionTag*;

// ---------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray(CArray&&) noexcept = default;
  CArray& operator=(const CArray&) = default;
  CArray& operator=(CArray&&) noexcept = default;
  virtual ~CArray() = default;

  INT_PTR GetSize() const noexcept { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const noexcept { return GetSize(); }
  INT_PTR GetUpperBound() const noexcept { return GetSize() - 1; }
  bool IsEmpty() const noexcept { return m_items.empty(); }

  // The grow-by hint is accepted for compatibility; std::vector decides growth.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    (void)growBy;
    if (newSize < 0) throw std::invalid_argument("CArray::SetSize: negative size");
    m_items.resize(static_cast<size_t>(newSize));
  }
  void FreeExtra() { m_items.shrink_to_fit(); }
  void RemoveAll() noexcept { m_items.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return m_items[Check(i)]; }
  TYPE& GetAt(INT_PTR i) { return m_items[Check(i)]; }
  TYPE& ElementAt(INT_PTR i) { return m_items[Check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return m_items[Check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE value) { m_items[Check(i)] = value; }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }

  const TYPE* GetData() const noexcept { return m_items.empty() ? nullptr : m_items.data(); }
  TYPE* GetData() noexcept { return m_items.empty() ? nullptr : m_items.data(); }

  // Grows the array to hold index i (new elements value-initialised).
  void SetAtGrow(INT_PTR i, ARG_TYPE value) {
    if (i < 0) throw std::out_of_range("CArray::SetAtGrow: negative index");
    TYPE copy(value);  // value may refer into this array
    if (static_cast<size_t>(i) >= m_items.size()) m_items.resize(static_cast<size_t>(i) + 1);
    m_items[static_cast<size_t>(i)] = std::move(copy);
  }
  INT_PTR Add(ARG_TYPE value) {
    m_items.push_back(value);
    return GetSize() - 1;
  }
  // Returns the index of the first appended element.
  INT_PTR Append(const CArray& other) {
    const INT_PTR old = GetSize();
    if (&other == this) {
      const std::vector<TYPE> copy(m_items);
      m_items.insert(m_items.end(), copy.begin(), copy.end());
    } else {
      m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    return old;
  }
  void Copy(const CArray& other) {
    if (&other != this) m_items = other.m_items;
  }
  // Inserting past the end grows the array first, as the classic class does.
  void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1) {
    if (i < 0 || count < 0) throw std::out_of_range("CArray::InsertAt: negative index or count");
    if (count == 0) return;
    TYPE copy(value);
    if (static_cast<size_t>(i) > m_items.size()) m_items.resize(static_cast<size_t>(i));
    m_items.insert(m_items.begin() + i, static_cast<size_t>(count), copy);
  }
  void InsertAt(INT_PTR start, const CArray* other) {
    if (!other) throw std::invalid_argument("CArray::InsertAt: null array");
    if (start < 0) throw std::out_of_range("CArray::InsertAt: negative index");
    const std::vector<TYPE> copy(other->m_items);
    if (static_cast<size_t>(start) > m_items.size()) m_items.resize(static_cast<size_t>(start));
    m_items.insert(m_items.begin() + start, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    if (i < 0 || count < 0 || static_cast<size_t>(i) + static_cast<size_t>(count) > m_items.size()) {
      throw std::out_of_range("CArray::RemoveAt: range outside the array");
    }
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
  }

  // Iteration for range-for.
  auto begin() noexcept { return m_items.begin(); }
  auto end() noexcept { return m_items.end(); }
  auto begin() const noexcept { return m_items.begin(); }
  auto end() const noexcept { return m_items.end(); }

 private:
  size_t Check(INT_PTR i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_items.size()) throw std::out_of_range("CArray: index outside the array");
    return static_cast<size_t>(i);
  }

  std::vector<TYPE> m_items;
};

using CStringArray = CArray<CString, const CString&>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CPtrArray = CArray<void*, void*>;

// A typed view of pointer elements; BASE names the untyped array it stands for.
template <class BASE, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE> {};

// ---------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
  struct Node {
    Node* prev;
    Node* next;
    TYPE data;
  };

 public:
  // Nodes come from blocks of blockSize; removed nodes are reused, and the
  // blocks are freed by RemoveAll.
  explicit CList(INT_PTR blockSize = 10) noexcept
      : m_blockSize(blockSize > 0 ? blockSize : 10) {}
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  virtual ~CList() { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_count; }
  INT_PTR GetSize() const noexcept { return m_count; }
  bool IsEmpty() const noexcept { return m_count == 0; }

  TYPE& GetHead() { return NonEmpty(m_head)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
  TYPE& GetTail() { return NonEmpty(m_tail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

  TYPE RemoveHead() {
    Node* n = NonEmpty(m_head);
    TYPE value(std::move(n->data));
    Unlink(n);
    return value;
  }
  TYPE RemoveTail() {
    Node* n = NonEmpty(m_tail);
    TYPE value(std::move(n->data));
    Unlink(n);
    return value;
  }

  POSITION AddHead(ARG_TYPE value) { return ToPos(LinkBefore(m_head, value)); }
  POSITION AddTail(ARG_TYPE value) { return ToPos(LinkAfter(m_tail, value)); }
  void AddHead(const CList* other) {
    if (!other) return;
    for (Node* n = other->m_tail; n; n = n->prev) AddHead(n->data);
  }
  void AddTail(const CList* other) {
    if (!other) return;
    const INT_PTR count = other->m_count;  // other may be this list
    Node* n = other->m_head;
    for (INT_PTR i = 0; i < count && n; ++i, n = n->next) AddTail(n->data);
  }

  void RemoveAll() noexcept {
    Node* n = m_head;
    while (n) {
      Node* next = n->next;
      n->~Node();
      n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    m_free = nullptr;
    m_blocks.clear();
  }

  POSITION GetHeadPosition() const noexcept { return ToPos(m_head); }
  POSITION GetTailPosition() const noexcept { return ToPos(m_tail); }
  // Return the element at pos and move pos to the next (previous) one.
  TYPE& GetNext(POSITION& pos) {
    Node* n = FromPos(pos);
    pos = ToPos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = FromPos(pos);
    pos = ToPos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = FromPos(pos);
    pos = ToPos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = FromPos(pos);
    pos = ToPos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return FromPos(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return FromPos(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE value) { FromPos(pos)->data = value; }
  void RemoveAt(POSITION pos) { Unlink(FromPos(pos)); }

  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
    return pos ? ToPos(LinkBefore(FromPos(pos), value)) : AddHead(value);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
    return pos ? ToPos(LinkAfter(FromPos(pos), value)) : AddTail(value);
  }

  // The first element equal to value after startAfter (from the head when null).
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    Node* n = startAfter ? FromPos(startAfter)->next : m_head;
    for (; n; n = n->next) {
      if (n->data == value) return ToPos(n);
    }
    return nullptr;
  }
  // Null when index lies outside the list.
  POSITION FindIndex(INT_PTR index) const noexcept {
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index-- > 0) n = n->next;
    return ToPos(n);
  }

 private:
  static POSITION ToPos(Node* n) noexcept { return reinterpret_cast<POSITION>(n); }
  static Node* FromPos(POSITION pos) {
    if (!pos) throw std::invalid_argument("CList: null POSITION");
    return reinterpret_cast<Node*>(pos);
  }
  static Node* NonEmpty(Node* n) {
    if (!n) throw std::out_of_range("CList: the list is empty");
    return n;
  }

  Node* LinkBefore(Node* at, ARG_TYPE value) {
    Node* n = NewNode(at ? at->prev : nullptr, at, value);
    if (n->prev) {
      n->prev->next = n;
    } else {
      m_head = n;
    }
    if (at) {
      at->prev = n;
    } else {
      m_tail = n;
    }
    ++m_count;
    return n;
  }
  Node* LinkAfter(Node* at, ARG_TYPE value) {
    Node* n = NewNode(at, at ? at->next : nullptr, value);
    if (n->next) {
      n->next->prev = n;
    } else {
      m_tail = n;
    }
    if (at) {
      at->next = n;
    } else {
      m_head = n;
    }
    ++m_count;
    return n;
  }
  void Unlink(Node* n) noexcept {
    (n->prev ? n->prev->next : m_head) = n->next;
    (n->next ? n->next->prev : m_tail) = n->prev;
    --m_count;
    FreeNode(n);
  }

  // Raw room for one node; a free one holds the link to the next free one.
  struct alignas(Node) NodeStorage {
    unsigned char bytes[sizeof(Node) > sizeof(void*) ? sizeof(Node) : sizeof(void*)];
  };
  Node* NewNode(Node* prev, Node* next, ARG_TYPE value) {
    if (!m_free) {
      auto block = std::make_unique<NodeStorage[]>(static_cast<size_t>(m_blockSize));
      for (INT_PTR i = m_blockSize; i-- > 0;) {
        void* slot = &block[static_cast<size_t>(i)];
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
      }
      m_blocks.push_back(std::move(block));
    }
    void* slot = m_free;
    void* following = *static_cast<void**>(slot);
    try {
      Node* n = new (slot) Node{prev, next, TYPE(value)};
      m_free = following;
      return n;
    } catch (...) {
      *static_cast<void**>(slot) = following;  // the slot stays free
      throw;
    }
  }
  void FreeNode(Node* n) noexcept {
    n->~Node();
    void* slot = n;
    *static_cast<void**>(slot) = m_free;
    m_free = slot;
  }

  INT_PTR m_blockSize;
  void* m_free = nullptr;
  std::vector<std::unique_ptr<NodeStorage[]>> m_blocks;
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

using CPtrList = CList<void*, void*>;
using CStringList = CList<CString, const CString&>;

template <class BASE, class TYPE>
class CTypedPtrList : public CList<TYPE, TYPE> {
 public:
  explicit CTypedPtrList(INT_PTR blockSize = 10) : CList<TYPE, TYPE>(blockSize) {}
};

// ---------------------------------------------------------------------------
// An ordered map (ascending KEY by operator<).
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
  using Map = std::map<KEY, VALUE>;
  using Entry = typename Map::value_type;

 public:
  // The block size is accepted for compatibility.
  explicit CMap(INT_PTR blockSize = 10) noexcept { (void)blockSize; }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  virtual ~CMap() = default;

  INT_PTR GetCount() const noexcept { return static_cast<INT_PTR>(m_map.size()); }
  INT_PTR GetSize() const noexcept { return GetCount(); }
  bool IsEmpty() const noexcept { return m_map.empty(); }
  // Sizing hints of a hash table; nothing to do for an ordered map.
  void InitHashTable(UINT hashSize, BOOL allocNow = TRUE) noexcept {
    (void)hashSize;
    (void)allocNow;
  }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const auto it = m_map.find(KEY(key));
    if (it == m_map.end()) return FALSE;
    value = it->second;
    return TRUE;
  }
  // The value of key, inserted value-initialised when missing.
  VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
  void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[KEY(key)] = value; }
  BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
  void RemoveAll() noexcept { m_map.clear(); }

  POSITION GetStartPosition() const noexcept {
    return m_map.empty() ? nullptr : ToPos(&*m_map.begin());
  }
  // Returns the entry at pos and moves pos to the next key (null after the last).
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    if (!pos) throw std::invalid_argument("CMap: null POSITION");
    const Entry* e = reinterpret_cast<const Entry*>(pos);
    auto it = m_map.find(e->first);
    if (it == m_map.end()) throw std::invalid_argument("CMap: POSITION of a removed entry");
    key = it->first;
    value = it->second;
    ++it;
    pos = it == m_map.end() ? nullptr : ToPos(&*it);
  }

  auto begin() const noexcept { return m_map.begin(); }
  auto end() const noexcept { return m_map.end(); }

 private:
  static POSITION ToPos(const Entry* e) noexcept {
    return reinterpret_cast<POSITION>(const_cast<Entry*>(e));
  }

  Map m_map;
};

using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapStringToPtr = CMap<CString, const char*, void*, void*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;

template <class BASE, class KEY, class VALUE>
class CTypedPtrMap : public CMap<KEY, KEY, VALUE, VALUE> {
 public:
  explicit CTypedPtrMap(INT_PTR blockSize = 10) : CMap<KEY, KEY, VALUE, VALUE>(blockSize) {}
};
