/*
 * Checks ValueArray, an array of up to four dimensions stored with the first index fastest, and
 * the operations on it: dimension, redimension, appendElement, removeElement, copying and
 * sortTextRange. dimension records sizes, strides and dimCount, then resets every stored slot to
 * the element type's initial value; it reuses the storage when that is large enough. redimension
 * keeps the elements in the overlap of the old and new shapes. appendElement and removeElement
 * work along the first dimension. NumberArray and IntArray keep small arrays in an in-place
 * buffer. Misuse ends the program with runtime errors 7, 8 or 9, checked in death tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vxl/values.h>

#include "runtime_error_expect.h"

namespace vxl {
namespace {

// A user record with declared initial values (frame) and an undeclared one (y).
struct Glyph {
  // The tests expect resetting an element to restore x = 5 and frame = -1, and to leave y at 0.
  double x = 5;
  double y;
  int32_t frame = -1;
};

std::vector<std::string> texts(ValueArray<TextValue>& array) {
  std::vector<std::string> out;
  // Reads the first dimension only; c_str ends each string at its first NUL.
  for (int32_t i = 0; i < array.dims[0]; ++i) out.emplace_back(elementAt(array, i, 0, 0, 0).c_str());
  return out;
}

TEST(ArrayShape, DimensionSetsSizesStridesAndCount) {
  struct Case {
    int32_t d[4];
    int32_t dimCount;
    int32_t strides[3];
    int32_t capacity;
  };
  // Each stride is the product of the sizes before it: 4, 5, 6 gives 4, 20 and 120. Capacity is at
  // least 64; 64 and 120 elements both get 128. A negative first size is stored as 0.
  const Case cases[] = {{{0, 0, 0, 0}, 0, {0, 0, 0}, 64},   {{10, 0, 0, 0}, 1, {10, 0, 0}, 64},
                        {{3, 2, 0, 0}, 2, {3, 6, 0}, 64},   {{4, 5, 6, 0}, 3, {4, 20, 120}, 128},
                        {{2, 2, 2, 2}, 4, {2, 4, 8}, 64},   {{64, 0, 0, 0}, 1, {64, 0, 0}, 128},
                        {{-3, 0, 0, 0}, 0, {0, 0, 0}, 64}};
  for (const Case& c : cases) {
    ValueArray<double> array;
    dimension(array, c.d[0], c.d[1], c.d[2], c.d[3]);
    SCOPED_TRACE(::testing::Message() << c.d[0] << "," << c.d[1] << "," << c.d[2] << "," << c.d[3]);
    EXPECT_EQ(array.dimCount, c.dimCount);
    EXPECT_EQ(array.stride1, c.strides[0]);
    EXPECT_EQ(array.stride2, c.strides[1]);
    EXPECT_EQ(array.stride3, c.strides[2]);
    EXPECT_EQ(array.capacity, c.capacity);
    EXPECT_EQ(array.dims[0], std::max(c.d[0], 0));
    // dimensionSize reports the stored first size and the given later sizes, and 0 for an index
    // outside 0 to 3.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(dimensionSize(array, n), n == 0 ? std::max(c.d[0], 0) : c.d[n]);
    EXPECT_EQ(dimensionSize(array, 4), 0);
    EXPECT_EQ(dimensionSize(array, -1), 0);
  }
}

TEST(ArrayShape, ElementsAreStoredFirstIndexFastest) {
  ValueArray<int32_t> array;
  dimension(array, 3, 2, 0, 0);
  elementAt(array, 2, 1, 0, 0) = 7;
  // (2, 1) in a 3-by-2 array sits at 2 + 1 * 3 = 5.
  EXPECT_EQ(array.data[5], 7);
  // A negative first index counts back from the end, so -1 is 2 and -3 is 0. A negative later
  // index is an error, as the ArrayErrors tests show.
  EXPECT_EQ(&elementAt(array, -1, 1, 0, 0), &array.data[5]);
  EXPECT_EQ(&array(-3, 0), &array.data[0]);

  ValueArray<int32_t> cube;
  dimension(cube, 2, 3, 4, 5);
  // Strides 2, 6 and 24 for a 2 by 3 by 4 by 5 shape give offset 1 + 4 + 18 + 96 = 119.
  EXPECT_EQ(&elementAt(cube, 1, 2, 3, 4), &cube.data[1 + 2 * 2 + 3 * 6 + 4 * 24]);
}

TEST(ArrayShape, DimensionResetsEveryElement) {
  ValueArray<TextValue> names;
  dimension(names, 3, 0, 0, 0);
  names(0) = "alpha";
  names(2) = "a text long enough to own a block";
  TextValue* storage = names.data;
  // The smaller shape fits the old storage, so the block is kept, yet every slot up to capacity is
  // reset, including those past the new size.
  dimension(names, 2, 0, 0, 0);  // storage reused
  EXPECT_EQ(names.data, storage);
  for (int32_t i = 0; i < names.capacity; ++i) EXPECT_EQ(names.data[i].buffer, emptyText);
  names(1) = "beta";
  // 100 elements exceed the 64 slots, so new storage is made and no earlier text carries over.
  dimension(names, 100, 0, 0, 0);  // new storage
  EXPECT_EQ(texts(names), std::vector<std::string>(100));

  ValueArray<Glyph> glyphs;
  dimension(glyphs, 2, 0, 0, 0);
  glyphs(1) = Glyph{1, 2, 3};
  // Dimensioning again discards the stored Glyph and restores x = 5, y = 0 and frame = -1.
  dimension(glyphs, 2, 0, 0, 0);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(glyphs(i).x, 5);
    EXPECT_EQ(glyphs(i).y, 0);
    EXPECT_EQ(glyphs(i).frame, -1);
  }
}

TEST(ArrayRedimension, TextArraysKeepTheirTexts) {
  ValueArray<TextValue> array;
  dimension(array, 3, 0, 0, 0);
  array(0) = "a";
  array(1) = "b";
  array(2) = "c";
  redimension(array, 5, 0, 0, 0);
  EXPECT_EQ(texts(array), (std::vector<std::string>{"a", "b", "c", "", ""}));
  redimension(array, 2, 0, 0, 0);
  EXPECT_EQ(texts(array), (std::vector<std::string>{"a", "b"}));
  redimension(array, 4, 0, 0, 0);  // the dropped "c" does not come back
  EXPECT_EQ(texts(array), (std::vector<std::string>{"a", "b", "", ""}));
  int32_t capacity = array.capacity;
  // Redimensioning to size 0 empties the shape but keeps the storage, and appendElement still
  // works afterwards.
  redimension(array, 0, 0, 0, 0);
  EXPECT_EQ(array.dims[0], 0);
  EXPECT_EQ(array.dimCount, 0);
  EXPECT_EQ(array.capacity, capacity);
  appendElement(array, TextValue("again"));
  EXPECT_EQ(texts(array), (std::vector<std::string>{"again"}));
}

TEST(ArrayRedimension, KeepsTheElementsInsideBothShapes) {
  // Every kind keeps the whole overlap of the two shapes, in any number of
  // dimensions; newly covered elements start at their initial value.
  IntArray numbers;
  ValueArray<TextValue> names;
  ValueArray<Glyph> glyphs;
  dimension(numbers, 3, 2, 2, 0);
  dimension(names, 3, 2, 2, 0);
  dimension(glyphs, 3, 2, 2, 0);
  for (int32_t k = 0; k < 2; ++k)
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t i = 0; i < 3; ++i) {
        int32_t tag = 100 * i + 10 * j + k;
        numbers(i, j, k) = tag;
        names(i, j, k) = integerText(tag);
        glyphs(i, j, k).frame = tag;
      }
  // From 3x2x2 to 2x3x1 the overlap is i < 2, j < 2 and k = 0. Those tags survive, while the new
  // row j = 2 takes 0, empty text or frame -1.
  redimension(numbers, 2, 3, 1, 0);
  redimension(names, 2, 3, 1, 0);
  redimension(glyphs, 2, 3, 1, 0);
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(::testing::Message() << i << "," << j);
      bool kept = j < 2;
      int32_t tag = 100 * i + 10 * j;
      EXPECT_EQ(numbers(i, j), kept ? tag : 0);
      EXPECT_EQ(names(i, j), kept ? integerText(tag) : TextValue());
      EXPECT_EQ(glyphs(i, j).frame, kept ? tag : -1);
    }

  // A one-dimensional array becomes the first column of a two-dimensional one.
  NumberArray column;
  // The three numbers keep their first indices as column 0 of the 4 by 2 array, and all other
  // places start at 0.
  fillFromValues(column, {1.5, 2.5, 3.5});
  redimension(column, 4, 2, 0, 0);
  EXPECT_EQ(column(2, 0), 3.5);
  EXPECT_EQ(column(3, 0), 0);
  EXPECT_EQ(column(2, 1), 0);
}

TEST(ArrayRedimension, SizeZeroBeforeALaterSizeKeepsEveryElement) {
  // In a (3, 0, 2) shape every third index names the same place as index 0,
  // so that place is met twice while the elements are carried over.
  ValueArray<TextValue> names;
  NumberArray numbers;
  dimension(names, 3, 0, 2, 0);
  dimension(numbers, 3, 0, 2, 0);
  for (int32_t i = 0; i < 3; ++i) {
    names(i) = integerText(i);
    numbers(i) = i;
  }
  // Under (4, 0, 2) the third stride is 4 * 0 = 0, so (1, 0, 1) is offset 1 again and holds "1".
  redimension(names, 4, 0, 2, 0);
  EXPECT_EQ(texts(names), (std::vector<std::string>{"0", "1", "2", ""}));
  EXPECT_EQ(names(1, 0, 1), TextValue("1"));
  // Removal shifts along the first dimension. In the numbers, (1, 0, 1) is again offset 1 and now
  // holds the former element 2.
  removeElement(names, 0);
  removeElement(numbers, 0);
  EXPECT_EQ(texts(names), (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(numbers(0), 1);
  EXPECT_EQ(numbers(1, 0, 1), 2);
}

TEST(ArrayAppendRemove, OneDimensionalArraysGrowAndShrink) {
  ValueArray<Glyph> glyphs;
  // An array that was never dimensioned becomes one-dimensional with one element.
  appendElement(glyphs, Glyph{1, 1, 7});  // never dimensioned before
  EXPECT_EQ(glyphs.dims[0], 1);
  EXPECT_EQ(glyphs(0).frame, 7);
  for (int32_t n = 1; n < 200; ++n) appendElement(glyphs, Glyph{0, 0, n});
  EXPECT_EQ(glyphs.dims[0], 200);
  // (200 & ~63) + 64 = 256 slots for 200 elements.
  EXPECT_EQ(glyphs.capacity, 256);
  for (int32_t n = 1; n < 200; ++n) ASSERT_EQ(glyphs(n).frame, n);

  removeElement(glyphs, -1);  // the last
  removeElement(glyphs, 0);   // the first
  removeElement(glyphs, 10);
  // 200 minus three removals leaves 197. After index 0 goes, frames shift down by one, so removing
  // index 10 drops frame 11 and position 10 holds 12.
  EXPECT_EQ(glyphs.dims[0], 197);
  EXPECT_EQ(glyphs(0).frame, 1);
  EXPECT_EQ(glyphs(9).frame, 10);
  EXPECT_EQ(glyphs(10).frame, 12);
  EXPECT_EQ(glyphs(196).frame, 198);
  // The freed last place holds the initial value when it is covered again.
  redimension(glyphs, 198, 0, 0, 0);
  EXPECT_EQ(glyphs(197).frame, -1);

  ValueArray<TextValue> single;
  appendElement(single, TextValue("only"));
  removeElement(single, 0);
  // Removing the only element also brings dimCount back to 0.
  EXPECT_EQ(single.dims[0], 0);
  EXPECT_EQ(single.dimCount, 0);
}

TEST(ArrayAppendRemove, AppendingAnElementOfTheArrayItself) {
  ValueArray<TextValue> names;
  // 63 elements fit the 64-slot storage; the 64th needs a larger block, so names(3) is read from
  // storage being replaced.
  for (int32_t n = 0; n < 63; ++n) appendElement(names, integerText(n));
  TextValue* before = names.data;
  appendElement(names, names(3));  // the storage moves while the value is read
  EXPECT_NE(names.data, before);
  EXPECT_EQ(names(63), TextValue("3"));
}

TEST(ArrayAppendRemove, RemovingFromATwoDimensionalArrayClosesEveryRow) {
  IntArray grid;
  dimension(grid, 4, 2, 0, 0);
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 4; ++i) grid(i, j) = 10 * j + i;
  // Removing index 1 closes the gap in every row. Each row loses its i = 1 element, and the rest
  // slide down to the new row length 3.
  removeElement(grid, 1);
  EXPECT_EQ(grid.dims[0], 3);
  EXPECT_EQ(grid.dims[1], 2);
  const int32_t expected[2][3] = {{0, 2, 3}, {10, 12, 13}};
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(grid(i, j), expected[j][i]);
}

TEST(CompactArrays, SmallArraysUseTheInPlaceBuffer) {
  struct Case {
    int32_t count;
    bool numberInPlace, intInPlace;
    int32_t capacity;
  };
  // Counts up to 15 numbers or 7 integers stay in the in-place buffer. Capacity is the count
  // rounded down to a multiple of 8 plus 8, so 100 gives 104, and every slot starts at 0.
  for (Case c : {Case{0, true, true, 8}, Case{7, true, true, 8}, Case{8, true, false, 16},
                 Case{15, true, false, 16}, Case{16, false, false, 24}, Case{100, false, false, 104}}) {
    NumberArray numbers;
    IntArray ints;
    dimension(numbers, c.count, 0, 0, 0);
    dimension(ints, c.count, 0, 0, 0);
    EXPECT_EQ(numbers.data == numbers.inPlace, c.numberInPlace) << c.count;
    EXPECT_EQ(ints.data == ints.inPlace, c.intInPlace) << c.count;
    EXPECT_EQ(numbers.capacity, c.capacity);
    for (int32_t i = 0; i < numbers.capacity; ++i) ASSERT_EQ(numbers.data[i], 0);
  }
  // The in-place buffer must be 8-byte aligned for the doubles stored in it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(NumberArray().inPlace) % 8, 0u);
}

TEST(CompactArrays, FillCopyAndMove) {
  IntArray source;
  const int32_t values[] = {4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The count-and-pointer form of fillFromValues builds a one-dimensional array of those values.
  fillFromValues(source, 9, values);
  EXPECT_EQ(source.dimCount, 1);
  EXPECT_EQ(source(8), 12);

  IntArray copy;
  copyFrom(copy, source);
  copy(0) = -1;
  EXPECT_EQ(source(0), 4);
  EXPECT_EQ(copy(8), 12);
  copyFrom(copy, copy);  // onto itself: unchanged
  EXPECT_EQ(copy(0), -1);
  EXPECT_EQ(copy.dims[0], 9);

  NumberArray small;
  fillFromValues(small, {1, 2, 3});
  NumberArray moved(std::move(small));  // in-place contents travel with it
  EXPECT_EQ(moved.data, moved.inPlace);
  EXPECT_EQ(moved(2), 3);
  NumberArray assigned;
  // Assignment copies the elements, so later writes to moved do not reach assigned.
  assigned = moved;
  moved(0) = 9;
  EXPECT_EQ(assigned(0), 1);

  ValueArray<TextValue> names;
  appendElement(names, TextValue("x"));
  ValueArray<TextValue> namesCopy(names);
  namesCopy(0) = "y";
  EXPECT_EQ(names(0), TextValue("x"));
}

// Negating compare makes the sort descending.
double reversed(const TextValue& a, const TextValue& b) { return -compare(a, b); }
// Claims every element precedes every other, to check that the sort still stays inside its range.
double alwaysBefore(const TextValue&, const TextValue&) { return -1; }

TEST(SortTextRange, AscendingByStrcmpOrByTheGivenOrder) {
  ValueArray<TextValue> names;
  for (const char* text : {"b", "a", "c"}) appendElement(names, TextValue(text));
  // Both pointers are inclusive: the range runs from the first through the last element.
  sortTextRange(&names(0), &names(2));
  EXPECT_EQ(texts(names), (std::vector<std::string>{"a", "b", "c"}));
  sortTextRange(&names(0), &names(2), reversed);
  EXPECT_EQ(texts(names), (std::vector<std::string>{"c", "b", "a"}));

  std::vector<std::string> mixed = {"pear", "Apple", "apple", "", "b", "pear", "\xC8", "a"};
  ValueArray<TextValue> many;
  for (const std::string& text : mixed) appendElement(many, TextValue(text.c_str()));
  sortTextRange(&many(1), &many(6));  // a part of the array only
  // Only positions 1 to 6 are sorted byte-wise: empty text first, then uppercase before lowercase,
  // then 0xC8 after ASCII. Positions 0 and 7 stay put.
  EXPECT_EQ(texts(many), (std::vector<std::string>{"pear", "", "Apple", "apple", "b", "pear", "\xC8", "a"}));
}

TEST(SortTextRange, LargeSortedInputAndInconsistentOrders) {
  // Sorted input is the partition's worst case: one element per pass, so the
  // passes must not nest as deep as the range is long.
  std::vector<TextValue> sorted;
  // Descending numbers are zero-padded to eight digits, so byte order equals numeric order. The
  // first sort reverses them and the second gets already-sorted input.
  for (int32_t n = 30000; n > 0; --n) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", n);
    sorted.emplace_back(text);
  }
  sortTextRange(&sorted.front(), &sorted.back());
  for (size_t n = 1; n < sorted.size(); ++n) ASSERT_LT(sorted[n - 1], sorted[n]);
  sortTextRange(&sorted.front(), &sorted.back());
  for (size_t n = 1; n < sorted.size(); ++n) ASSERT_LT(sorted[n - 1], sorted[n]);

  // An order that contradicts itself must still stay inside the range.
  std::vector<TextValue> texts = {TextValue("c"), TextValue("a"), TextValue("b"), TextValue("d")};
  sortTextRange(&texts[1], &texts[2], alwaysBefore);
  EXPECT_EQ(texts[0], TextValue("c"));
  EXPECT_EQ(texts[3], TextValue("d"));
}

using ArrayErrors = testing::RuntimeErrorTest;

TEST_F(ArrayErrors, BadIndicesAreOutOfBounds) {
  ValueArray<int32_t> grid;
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 0, 0, 0, 0), 9);  // never dimensioned
  dimension(grid, 3, 2, 0, 0);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 3, 0, 0, 0), 9);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, -4, 0, 0, 0), 9);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 0, 2, 0, 0), 9);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 0, -1, 0, 0), 9);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 0, 0, 1, 0), 9);  // a dimension of size 0 has index 0 only
  VXL_EXPECT_RUNTIME_ERROR(elementAt(grid, 0, 0, 0, 5), 9);

  ValueArray<int32_t> empty;
  dimension(empty, 0, 0, 0, 0);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(empty, 0, 0, 0, 0), 9);
  NumberArray compact;
  // A compact array that was never dimensioned has no valid index either.
  VXL_EXPECT_RUNTIME_ERROR(compact(0), 9);
  ValueArray<int32_t> negative;
  // A negative size in a later dimension leaves no valid element, not even at index 0.
  dimension(negative, 3, -2, 0, 0);
  VXL_EXPECT_RUNTIME_ERROR(elementAt(negative, 0, 0, 0, 0), 9);
}

TEST_F(ArrayErrors, AppendAndRemoveMisuse) {
  ValueArray<double> grid;
  dimension(grid, 2, 2, 0, 0);
  // appendElement needs a one-dimensional array, and removeElement needs an index inside it. Both
  // misuses are error 8, while bad element indices are error 9.
  VXL_EXPECT_RUNTIME_ERROR(appendElement(grid, 1.0), 8);
  ValueArray<double> list;
  dimension(list, 3, 0, 0, 0);
  VXL_EXPECT_RUNTIME_ERROR(removeElement(list, 3), 8);
  VXL_EXPECT_RUNTIME_ERROR(removeElement(list, -4), 8);
  ValueArray<double> never;
  VXL_EXPECT_RUNTIME_ERROR(removeElement(never, 0), 8);
}

TEST_F(ArrayErrors, ShapesBeyondTheStorageLimitAreOutOfMemory) {
  ValueArray<double> huge;
  // 65536 * 65536 is 2^32 elements, past the int32_t range of the size fields, and the second
  // shape is far larger. Both must end with error 7.
  VXL_EXPECT_RUNTIME_ERROR(dimension(huge, 65536, 65536, 0, 0), 7);
  VXL_EXPECT_RUNTIME_ERROR(dimension(huge, 2147483647, 2147483647, 2147483647, 2147483647), 7);
}

}  // namespace
}  // namespace vxl
