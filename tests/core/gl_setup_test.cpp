// Choices made while setting up the GL context: extension tests, the
// multisample search, software renderer detection.

#include <gtest/gtest.h>

#include <vector>

#include "core/gl_extensions.h"
#include "core/renderer.h"

namespace {

// Expected results of both searches for WGL_ARB_multisample in one space-separated extension list.
struct WordCase {
  const char* extensions;
  bool whole;      // found as a whole word
  bool anywhere;   // found as a substring
};

class ExtensionSearchTest : public ::testing::TestWithParam<WordCase> {};

// containsExtensionWord needs the name bounded by a space or the list's ends. So
// WGL_ARB_multisample_ext or a leading X does not count, but a later whole occurrence in the same
// list does. containsExtension accepts any substring. Both give false for an empty or null list.
TEST_P(ExtensionSearchTest, WholeWordAndSubstringSearches) {
  EXPECT_EQ(vxl::containsExtensionWord(GetParam().extensions, "WGL_ARB_multisample"), GetParam().whole);
  EXPECT_EQ(vxl::containsExtension(GetParam().extensions, "WGL_ARB_multisample"), GetParam().anywhere);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExtensionSearchTest,
    ::testing::Values(WordCase{"WGL_ARB_multisample", true, true},
                      WordCase{"WGL_ARB_pixel_format WGL_ARB_multisample", true, true},
                      WordCase{"WGL_ARB_multisample WGL_EXT_swap_control", true, true},
                      WordCase{"WGL_ARB_multisample_ext WGL_ARB_multisample ", true, true},
                      WordCase{"WGL_ARB_multisample_ext", false, true},
                      WordCase{"XWGL_ARB_multisample", false, true},
                      WordCase{"WGL_ARB_multi", false, false}, WordCase{"", false, false},
                      WordCase{nullptr, false, false}));

struct SampleCase {
  int requested;
  // The probe below accepts every count up to this value.
  int offered;  // the largest count the driver accepts; 0 = none
  std::vector<int> tried;
  int found;
};

class SampleSearchTest : public ::testing::TestWithParam<SampleCase> {};

// The lambda records each count findSampleCount tries. The cases show the count halved by integer
// division (6, 3, 1) until one is accepted. After 1 is refused, the search stops and returns 0.
TEST_P(SampleSearchTest, HalvesTheCountUntilAFormatIsFound) {
  std::vector<int> tried;
  const int found = vxl::findSampleCount(GetParam().requested, [&](int n) {
    tried.push_back(n);
    return n <= GetParam().offered;
  });
  EXPECT_EQ(tried, GetParam().tried);
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Counts, SampleSearchTest,
                         ::testing::Values(SampleCase{8, 4, {8, 4}, 4}, SampleCase{8, 0, {8, 4, 2, 1}, 0},
                                           SampleCase{1, 0, {1}, 0}, SampleCase{1, 8, {1}, 1},
                                           SampleCase{6, 2, {6, 3, 1}, 1}, SampleCase{16, 16, {16}, 16}));

// A llvmpipe name with version details still counts as software. "Mesa Windows GDI Driver" counts
// only as the whole name, since the same text with " 2" appended does not. Hardware names,
// including ones starting with Mesa, an empty name and null all give false.
TEST(SoftwareRenderer, MesaSoftwareRasterisersAndTheGdiDriverCount) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa Windows GDI Driver",
                           "Software Rasterizer"})
    EXPECT_TRUE(vxl::isSoftwareRenderer(name)) << name;
  for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 580", "Mesa Windows GDI Driver 2",
                           "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(vxl::isSoftwareRenderer(name)) << (name ? name : "(null)");
}

}  // namespace
