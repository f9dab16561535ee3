#include <gtest/gtest.h>

#include "gfx2d/vertex_list.h"

namespace vxl {
namespace {

TEST(VertexList, GrowsTo512ThenInStepsOf128) {
  VertexList<2> list;
  for (int i = 0; i < 512; ++i) list.append()[0] = static_cast<float>(i);
  EXPECT_EQ(list.capacity, 512);
  list.append();
  EXPECT_EQ(list.capacity, 640);
  // The vertices written before a growth survive it.
  EXPECT_EQ(list.data()[2 * 511], 511.0f);
}

TEST(VertexList, ReservingMoreThanTheFirstBlockTakesOneStep) {
  VertexList<5> list;
  list.reserveFor(1000);
  EXPECT_GT(list.capacity, 1000);
  EXPECT_EQ(list.capacity % 128, 0);
  list.reserveFor(8);
  EXPECT_GT(list.capacity, 1000);  // never shrinks
}

}  // namespace
}  // namespace vxl
