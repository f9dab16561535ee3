#include "files/byte_stream.h"

#include <cstring>
#include <memory>

#include "file_fixture.h"
#include "files/memory_files.h"
#include "platform/file_system.h"
#include "values/comma_locale.h"

namespace vxl {
namespace {

using test::ScratchDirectory;

// Copies the bytes into a new MemoryBlock held by a shared pointer.
SharedBlock blockOf(const std::string& bytes) {
  return std::make_shared<MemoryBlock>(bytes.begin(), bytes.end());
}

TEST(MemoryFileNames, ParseHexFieldsWithBlanks) {
  struct Case {
    const char* name;
    bool memoryName;
    uint32_t size, key;
  } cases[] = {
      {"mem://      10.  1f2e3d", true, 16, 0x1f2e3d},
      {"mem://ffffffff.       1", true, 0xffffffff, 1},
      {"mem://", true, 0, 0},        // too short for the second field
      {"mem://   5", true, 5, 0},
      {"MEM://      10.       1", false, 0, 0},
      {"mem:/", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t size = 0, key = 0;
    EXPECT_EQ(parseMemoryFileName(c.name, size, key), c.memoryName) << c.name;
    if (!c.memoryName) continue;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
}

TEST(MemoryFileNames, OnlyLiveBlocksOpen) {
  SharedBlock block = blockOf("hello");
  std::string name = registerMemoryFile(block);
  ASSERT_EQ(name.size(), 23u);
  EXPECT_EQ(name.substr(0, 15), "mem://       5.");

  int32_t size = -1;
  EXPECT_EQ(findMemoryFile(name, size), block);
  EXPECT_EQ(size, 5);

  // The name can claim fewer bytes than the block, never more.
  std::string shorter = "mem://       3." + name.substr(15);
  EXPECT_EQ(findMemoryFile(shorter, size), block);
  EXPECT_EQ(size, 3);
  // Size field 1000 is hex 4096, more than the block's 5 bytes, so the lookup fails.
  std::string longer = "mem://    1000." + name.substr(15);
  EXPECT_EQ(findMemoryFile(longer, size), nullptr);

  // A number that no block was given, as a name typed by hand would hold.
  EXPECT_EQ(findMemoryFile("mem://       5.12345678", size), nullptr);

  // Once the test drops the last reference, the name finds nothing and cannot be opened.
  block.reset();
  EXPECT_EQ(findMemoryFile(name, size), nullptr);
  ByteStream stream;
  EXPECT_FALSE(stream.open(name));
}

// Memory streams clamp at the end: a 4-byte read with 2 bytes left succeeds, zero-fills the rest,
// and leaves the position at 6, not 8.
TEST(ByteStreamMemory, ShortReadAtTheEndZeroFills) {
  ByteStream stream;
  SharedBlock block = blockOf("abcdef");
  ASSERT_TRUE(stream.open(registerMemoryFile(block)));
  EXPECT_TRUE(stream.isMemoryFile());
  EXPECT_EQ(stream.size(), 6);

  int32_t value = 0;
  ASSERT_TRUE(stream.readInt32(value));
  // Little-endian: the bytes a b c d are 0x61 0x62 0x63 0x64, read back as 0x64636261.
  EXPECT_EQ(value, 0x64636261);
  char rest[4];
  std::memset(rest, 'x', sizeof rest);
  ASSERT_TRUE(stream.read(rest, 4));
  EXPECT_EQ(std::string(rest, 4), std::string("ef\0\0", 4));
  EXPECT_EQ(stream.position(), 6);
  EXPECT_EQ(stream.readUpTo(rest, 4), 0);

  // Seeking past the end is allowed, but the next read fails. Seeking before the start is refused.
  // Seeking 2 from the end reaches position 4, leaving 2 bytes.
  ASSERT_TRUE(stream.seek(7));
  EXPECT_FALSE(stream.read(rest, 1));  // beyond the end
  EXPECT_FALSE(stream.seek(-1, ByteStream::Origin::start));
  ASSERT_TRUE(stream.seek(-2, ByteStream::Origin::end));
  EXPECT_EQ(stream.readUpTo(rest, 4), 2);
}

// The stream holds its own reference, so dropping the test's block does not end the reads.
TEST(ByteStreamMemory, StaysReadableAfterItsOwnerLetsGo) {
  SharedBlock block = blockOf("kept alive");
  ByteStream stream;
  ASSERT_TRUE(stream.open(registerMemoryFile(block)));
  block.reset();
  char bytes[10];
  ASSERT_TRUE(stream.read(bytes, 10));
  EXPECT_EQ(std::string(bytes, 10), "kept alive");
}

class ByteStreamDisk : public ScratchDirectory {};

// Unlike memory, a disk read that comes up short fails, and the position still advances by the
// full 4 requested, to 8 in a 6-byte file.
TEST_F(ByteStreamDisk, ShortReadFailsAndPositionRunsAhead) {
  ByteStream stream;
  ASSERT_TRUE(stream.open(write("six.bin", "abcdef")));
  EXPECT_FALSE(stream.isMemoryFile());
  EXPECT_EQ(stream.size(), 6);
  char bytes[8];
  ASSERT_TRUE(stream.read(bytes, 4));
  EXPECT_FALSE(stream.read(bytes, 4));
  EXPECT_EQ(stream.position(), 8);
  ASSERT_TRUE(stream.seek(1));
  EXPECT_EQ(stream.readUpTo(bytes, 8), 5);
  EXPECT_EQ(std::string(bytes, 5), "bcdef");
}

TEST_F(ByteStreamDisk, MissingFilesAndDirectoriesDoNotOpen) {
  ByteStream stream;
  EXPECT_FALSE(stream.open(path("missing.bin")));
  EXPECT_FALSE(stream.open(root_.string()));
  EXPECT_FALSE(stream.isOpen());
}

// Opening matches each path component regardless of case and accepts backslashes. hostPath
// rewrites existing components to their case on disk; it keeps the missing name, and everything
// from the first missing directory on, as typed.
TEST_F(ByteStreamDisk, NamesIgnoreCaseAndBackslashes) {
  write("Media/Fonts/Small.PNG", "png");
  ByteStream stream;
  ASSERT_TRUE(stream.open(root_.string() + "\\media\\FONTS\\small.png"));
  EXPECT_EQ(stream.size(), 3);
  EXPECT_EQ(platform::hostPath(root_.string() + "/MEDIA/fonts/none.png"), root_.string() + "/Media/Fonts/none.png");
  EXPECT_EQ(platform::hostPath(root_.string() + "/nothing/fonts"), root_.string() + "/nothing/fonts");
}

// The line reader must behave the same over a disk file and a memory file.
class LineReading : public ScratchDirectory, public ::testing::WithParamInterface<bool> {
 protected:
  // The test parameter picks a memory file or a disk file holding the same bytes. Every call also
  // checks that reading stops exactly at the end of the input.
  std::vector<std::string> linesOf(const std::string& bytes) {
    ByteStream stream;
    SharedBlock block = blockOf(bytes);
    EXPECT_TRUE(stream.open(GetParam() ? registerMemoryFile(block) : write("lines.txt", bytes)));
    std::vector<std::string> lines;
    std::string line;
    while (stream.readLine(line)) lines.push_back(line);
    EXPECT_EQ(stream.position(), static_cast<int32_t>(bytes.size()));
    return lines;
  }
};

TEST_P(LineReading, LineEndRules) {
  using Lines = std::vector<std::string>;
  // Only a line feed ends a line, and only a carriage return right before it is dropped. Lone
  // carriage returns stay in the text, a final line feed adds no empty line, and empty input gives
  // no lines.
  EXPECT_EQ(linesOf("ab\r\nc"), (Lines{"ab", "c"}));
  EXPECT_EQ(linesOf("\n\nx\n"), (Lines{"", "", "x"}));
  EXPECT_EQ(linesOf("a\rb\r\r\n"), (Lines{"a\rb\r"}));
  EXPECT_EQ(linesOf("tail\r"), (Lines{"tail\r"}));
  EXPECT_EQ(linesOf(""), Lines{});
}

// 1024 characters fit in one line; 2500 come back as pieces of 1024, 1024 and 452.
TEST_P(LineReading, OverLongLinesComeInPiecesOf1024) {
  std::string exact(1024, 'e'), longer(2500, 'l');
  EXPECT_EQ(linesOf(exact + "\r\nnext"), (std::vector<std::string>{exact, "next"}));
  EXPECT_EQ(linesOf(longer + "\n"),
            (std::vector<std::string>{longer.substr(0, 1024), longer.substr(0, 1024), longer.substr(0, 452)}));
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, LineReading, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "memory" : "disk"; });

// A # skips to the end of its line, even straight after a number as in 3e2#note. Blanks, tabs and
// CR LF separate tokens. Once the input is spent, a read gives 0.
TEST(ByteStreamTokens, NumbersSeparatedByBlanksAndComments) {
  SharedBlock block = blockOf("# header 9\n 1.5\t-2\r\n3e2#note 7\n  0.1 ");
  ByteStream stream;
  ASSERT_TRUE(stream.open(registerMemoryFile(block)));
  EXPECT_FLOAT_EQ(stream.readNumberToken(), 1.5f);
  EXPECT_FLOAT_EQ(stream.readNumberToken(), -2.0f);
  EXPECT_FLOAT_EQ(stream.readNumberToken(), 300.0f);
  EXPECT_EQ(stream.readNumberToken(), 0.1f);
  EXPECT_EQ(stream.readNumberToken(), 0.0f);
}

// A number must parse with a decimal point while a decimal-comma locale is active; the test skips
// when no such locale can be set.
TEST(ByteStreamTokens, DecimalPointWhateverTheLocale) {
  test::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
  ByteStream stream;
  ASSERT_TRUE(stream.open(registerMemoryFile(blockOf("2.5 -0.75"))));
  EXPECT_EQ(stream.readNumberToken(), 2.5f);
  EXPECT_EQ(stream.readNumberToken(), -0.75f);
}

}  // namespace
}  // namespace vxl
