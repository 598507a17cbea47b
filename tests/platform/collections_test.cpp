// Collections: ordered CMap iteration, removal while iterating, CList
// positions, CArray growth and bounds.
#include "platform/Collections.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keys go in as 50, 10, 40, 20, 30, so a sorted sequence cannot come from insertion order.
// GetNextAssoc moves pos on to the following entry before it returns, which is why the returned
// entry can be removed without breaking the walk.
TEST(CMap, IteratesInKeyOrderAndSurvivesRemovalOfTheReturnedEntry) {
  CMap<int, int, int, int> map;
  for (int k : {50, 10, 40, 20, 30}) map.SetAt(k, k * 2);
  // operator[] creates the missing key and gives a reference to assign through, taking the count
  // from 5 to 6.
  map[60] = 1;
  EXPECT_EQ(map.GetCount(), 6);

  std::vector<int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int key = 0, value = 0;
    map.GetNextAssoc(pos, key, value);
    seen.push_back(key);
    // This picks 20, 40 and 60. 60 is the last entry, so pos is already null when it is removed,
    // and 6 - 3 leaves the count of 3 checked below.
    if (key % 20 == 0) {
      EXPECT_TRUE(map.RemoveKey(key));  // the usual loop: remove what was returned
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(map.GetCount(), 3);
  int value = -1;
  EXPECT_FALSE(map.Lookup(20, value));
  EXPECT_EQ(value, -1);  // untouched on a miss
  EXPECT_TRUE(map.Lookup(30, value));
  EXPECT_EQ(value, 60);
  EXPECT_FALSE(map.RemoveKey(99));

  // Removing every entry inside the loop empties the map.
  pos = map.GetStartPosition();
  while (pos) {
    int key = 0;
    map.GetNextAssoc(pos, key, value);
    map.RemoveKey(key);
  }
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  // The position is passed by reference because the call advances it, so a null one has to be a
  // variable. A null position is an error here, not the end of a walk.
  POSITION none = nullptr;
  int k = 0;
  EXPECT_THROW(map.GetNextAssoc(none, k, value), std::invalid_argument);
}

TEST(CMap, StringToStringIsCaseSensitiveAndOrdered) {
  CMapStringToString options;
  options.SetAt("b", "2");
  options.SetAt("a", "1");
  options.SetAt("B", "3");
  options.SetAt("a", "one");  // replaces
  CString value;
  EXPECT_TRUE(options.Lookup("a", value));
  EXPECT_STREQ(value, "one");
  EXPECT_FALSE(options.Lookup("A", value));
  std::string order;
  POSITION pos = options.GetStartPosition();
  CString key;
  while (pos) {
    options.GetNextAssoc(pos, key, value);
    order += key.GetString();
    order += "=";
    order += value.GetString();
    order += ";";
  }
  // Order follows byte values: 'B' (0x42) sorts before 'a' (0x61). The second SetAt("a") replaced
  // the value in place, so there are three entries and not four.
  EXPECT_EQ(order, "B=3;a=one;b=2;");
  options.RemoveAll();
  EXPECT_EQ(options.GetCount(), 0);
}

TEST(CList, PositionsInsertRemoveAndFind) {
  CList<int, int> list(10);
  // p2 must keep naming the node holding 2 while others are added around it; InsertAfter relies on
  // that two insertions later.
  POSITION p2 = list.AddTail(2);
  list.AddHead(1);
  list.AddTail(4);
  list.InsertAfter(p2, 3);
  // The list grows as 2; 1 2; 1 2 4; 1 2 3 4; then 0 goes before the head and 5 after the tail,
  // giving 0 to 5.
  list.InsertBefore(list.GetHeadPosition(), 0);
  list.InsertAfter(nullptr, 5);  // null: at the tail
  ASSERT_EQ(list.GetCount(), 6);

  std::vector<int> forward;
  // The loop header has no step because GetNext returns the element and advances pos itself, to
  // null after the last one.
  for (POSITION pos = list.GetHeadPosition(); pos;) forward.push_back(list.GetNext(pos));
  EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  std::vector<int> backward;
  for (POSITION pos = list.GetTailPosition(); pos;) backward.push_back(list.GetPrev(pos));
  EXPECT_EQ(backward, (std::vector<int>{5, 4, 3, 2, 1, 0}));

  // Deleting while walking: GetNext has moved on before the removal.
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION current = pos;
    // Removes 1, 3 and 5. The last is the tail, where pos has already become null.
    if (list.GetNext(pos) % 2 == 1) list.RemoveAt(current);
  }
  forward.clear();
  for (POSITION pos = list.GetHeadPosition(); pos;) forward.push_back(list.GetNext(pos));
  EXPECT_EQ(forward, (std::vector<int>{0, 2, 4}));

  EXPECT_EQ(list.GetAt(list.FindIndex(2)), 4);
  EXPECT_EQ(list.FindIndex(3), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.Find(2), list.FindIndex(1));
  // Find starts after the given position, not at it: index 1 holds the 2 itself, so searching on
  // from there misses it.
  EXPECT_EQ(list.Find(2, list.FindIndex(1)), nullptr);
  EXPECT_EQ(list.Find(7), nullptr);
  // Taking 0 and 4 off the ends of {0, 2, 4} leaves a single node that is both head and tail.
  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 4);
  EXPECT_EQ(list.GetHead(), 2);
  EXPECT_EQ(list.GetTail(), 2);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_THROW(list.RemoveHead(), std::out_of_range);
  EXPECT_THROW(list.GetAt(nullptr), std::invalid_argument);
}

TEST(CList, AppendingAListToItself) {
  CStringList list;
  list.AddTail("a");
  list.AddTail(CString("b"));
  // The end of the source has to be fixed before appending starts; a loop that followed the
  // growing tail would not finish. "a b" becomes "a b a b".
  list.AddTail(&list);
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_STREQ(list.GetTail(), "b");
}

TEST(CArray, GrowthInsertRemoveAndBounds) {
  CArray<int, int> a;
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(3), 1);
  a.InsertAt(1, 2);
  // The array holds {1, 2, 3}; indexes 3 and 4 are zero-filled, then two 9s land at 5 and 6, for a
  // size of 7.
  a.InsertAt(5, 9, 2);  // past the end: grows with zeros first
  EXPECT_EQ(a.GetSize(), 7);
  const std::vector<int> expected{1, 2, 3, 0, 0, 9, 9};
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), expected);
  a.RemoveAt(3, 2);
  // After the removal five elements remain, so index 5 is filled with zero and 7 is stored at
  // index 6.
  a.SetAtGrow(6, 7);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 9, 9, 0, 7}));
  EXPECT_EQ(a.GetUpperBound(), 6);
  EXPECT_EQ(a.GetData()[6], 7);

  EXPECT_THROW(a.GetAt(7), std::out_of_range);
  EXPECT_THROW(a[-1], std::out_of_range);
  EXPECT_THROW(a.SetAt(7, 0), std::out_of_range);
  // Index 6 is valid alone, but 6 + 2 runs past the size of 7, so the range as a whole is refused.
  EXPECT_THROW(a.RemoveAt(6, 2), std::out_of_range);
  EXPECT_THROW(a.SetSize(-1), std::invalid_argument);

  CArray<int, int> b;
  b.Copy(a);
  // The result is the index of the first appended element, which is the old size of 7.
  EXPECT_EQ(b.Append(b), 7);  // appending itself doubles it
  EXPECT_EQ(b.GetSize(), 14);
  EXPECT_EQ(b[13], 7);
  b.SetSize(2);
  // b is {1, 2} here; the seven elements of a go between them, which moves the 2 to index 8.
  b.InsertAt(1, &a);
  EXPECT_EQ(b.GetSize(), 9);
  EXPECT_EQ(b[8], 2);
  b.RemoveAll();
  EXPECT_EQ(b.GetData(), nullptr);

  // Adding an element of the array itself while it reallocates.
  CStringArray s;
  s.Add("first");
  // s[0] can refer to storage that growth replaces, so the value must be secured before the old
  // block goes. 1 + 100 additions make index 100 the last.
  for (int i = 0; i < 100; ++i) s.Add(s[0]);
  EXPECT_STREQ(s[100], "first");
  // Grows from 101 to 201 elements; the gap at 101 to 199 is filled with empty strings.
  s.SetAtGrow(200, s[0]);
  EXPECT_STREQ(s[200], "first");
  EXPECT_TRUE(s[150].IsEmpty());
}

}  // namespace
