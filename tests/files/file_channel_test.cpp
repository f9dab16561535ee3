/*
 * Exercises the numbered file channels 0 to 7 behind the runtime's file commands. Covers opening
 * for reading (mode 1), writing from scratch (0) and appending (-1); every value form written and
 * read back; seeking; and the whole-file commands over disk files, memory files and pack entries.
 * A failure either sets runtime.errorCode to 3 and returns 0, or ends the program, which
 * EXPECT_RUNTIME_ERROR checks in a child process. Each test runs in its own scratch working
 * directory, and the fixture closes every channel before that directory and the pack resolvers are
 * released.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <vxl/files.h>

#include "core/runtime_state.h"
#include "file_fixture.h"
#include "files/file_channels.h"
#include "files/memory_files.h"
#include "files/pack_resolver.h"
#include "tools/pack_writer.h"

namespace vxl {
namespace {

// Runs statement in a child process and expects it to end the program with
// the given runtime error (exit code 0, the code reported on the way out).
#define EXPECT_RUNTIME_ERROR(statement, code)                                                          \
  EXPECT_EXIT(                                                                                         \
      {                                                                                                \
        std::atexit([] {                                                                               \
          std::fprintf(stderr, "runtime error %d\n", runtime.errorCode);                               \
          test::ScratchDirectory::removeActive();                                                      \
        });                                                                                            \
        statement;                                                                                     \
      },                                                                                               \
      ::testing::ExitedWithCode(0), "runtime error " #code "\n")

// Channels are state that outlives a single test. TearDown closes them all before the base class
// restores the working directory, removes the scratch folder and releases the pack resolvers.
class FileChannels : public test::ScratchWorkingDirectory {
 protected:
  void TearDown() override {
    closeAllChannels();
    ScratchWorkingDirectory::TearDown();
  }
};

// The threadsafe style runs each death statement in a fresh run of the test binary. Error 7 is
// expected for any channel number outside 0 to 7, whatever the command, including a channel of
// 2^32 given as a double.
TEST_F(FileChannels, ChannelNumbersOutside0To7EndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write("data.bin", "abcd");
  EXPECT_RUNTIME_ERROR(openFile(8, "data.bin", 1), 7);
  EXPECT_RUNTIME_ERROR(openFile(-1, "data.bin", 1), 7);
  EXPECT_RUNTIME_ERROR(readInt(4294967296.0), 7);
  EXPECT_RUNTIME_ERROR(closeFile(8), 7);
  EXPECT_RUNTIME_ERROR(seekFile(100, 0, 0), 7);
  EXPECT_RUNTIME_ERROR(writeByte(-8, 0), 7);
}

// A failed open on channel 0, which held an open file, leaves the channel empty: position 0 and
// end of file. Memory names open only for reading and only while their block lives. In write or
// append mode they fail and create nothing on disk.
TEST_F(FileChannels, OpenFailuresLeaveTheChannelEmpty) {
  write("data.bin", "abcd");
  ASSERT_EQ(openFile(0, "data.bin", 1), 1);
  EXPECT_EQ(openFile(0, "missing.bin", 1), 0);
  EXPECT_EQ(runtime.errorCode, 3);
  EXPECT_EQ(filePosition(0), 0);
  EXPECT_EQ(endOfFile(0), 1);

  runtime.errorCode = 0;
  EXPECT_EQ(openFile(1, "mem://       4.    1000", 0), 0);
  EXPECT_EQ(runtime.errorCode, 3);
  EXPECT_EQ(openFile(1, "mem://       4.    1000", -1), 0);
  EXPECT_EQ(openFile(1, "no/such/dir/file.bin", 0), 0);
  EXPECT_EQ(openFile(1, "mem://       4.    1000", 1), 0);  // names no live block
  EXPECT_FALSE(exists("mem:"));
}

// Writes each value form, then reads them back in order. The final position of 44 is 26 bytes of
// binary values (1+1+2+2+4+4+8+4), 3 of fixed text and 15 for the three written lines.
TEST_F(FileChannels, EveryValueFormRoundTrips) {
  ASSERT_EQ(openFile(3, "values.bin", 0), 1);
  writeByte(3, -2);
  writeUnsignedByte(3, 300);  // low 8 bits: 44
  writeShort(3, -12345);
  writeUnsignedShort(3, 65535);
  writeInt(3, -123456789);
  writeUnsignedInt(3, 4000000000.0);
  EXPECT_EQ(filePosition(3), 0);  // writes do not move the read position
  writeDouble(3, 3.141592653589793);
  writeSingle(3, 0.1);
  writeText(3, "xyz");
  writeLine(3, "line");
  writeNumberLine(3, 0.5);
  writeIntegerLine(3, -3.7);
  closeFile(3);

  // The first four bytes are -2 as 0xfe, then 300's low byte 44 as 0x2c, then -12345 (0xcfc7) low
  // byte first.
  ASSERT_EQ(read("values.bin").substr(0, 4), std::string("\xfe\x2c\xc7\xcf", 4));
  ASSERT_EQ(openFile(3, "values.bin", 1), 1);
  EXPECT_EQ(readByte(3), -2);
  EXPECT_EQ(readUnsignedByte(3), 44);
  EXPECT_EQ(readShort(3), -12345);
  EXPECT_EQ(readUnsignedShort(3), 65535);
  EXPECT_EQ(readInt(3), -123456789);
  // 4000000000 does not fit a signed 32-bit value, so it reads back as its wrapped int32,
  // -294967296.
  EXPECT_EQ(readUnsignedInt(3), static_cast<int32_t>(4000000000u));
  EXPECT_EQ(readDouble(3), 3.141592653589793);
  // A single keeps only float precision, so 0.1 comes back as 0.1f widened to double.
  EXPECT_EQ(readSingle(3), static_cast<double>(0.1f));
  EXPECT_STREQ(readText(3, 3).c_str(), "xyz");
  EXPECT_STREQ(readLine(3).c_str(), "line");
  EXPECT_EQ(readNumberLine(3), 0.5);
  // The integer line written from -3.7 reads back as -3, truncated toward zero.
  EXPECT_EQ(readIntegerLine(3), -3);
  EXPECT_EQ(endOfFile(3), 1);
  EXPECT_EQ(filePosition(3), 44);
}

// Six bytes, 1 to 6. The first readInt gives 0x04030201 with 2 bytes left; the second gets 5 and 6
// with zeros above. After that, every read returns 0 with no runtime error.
TEST_F(FileChannels, MemoryFileReadsRunOutQuietly) {
  auto block = std::make_shared<MemoryBlock>(MemoryBlock{1, 2, 3, 4, 5, 6});
  std::string name = registerMemoryFile(block);
  ASSERT_EQ(openFile(2, TextValue(name.c_str()), 1), 1);
  EXPECT_EQ(readInt(2), 0x04030201);
  EXPECT_EQ(endOfFile(2), 0);
  EXPECT_EQ(readInt(2), 0x0605);  // two bytes left: the high half is 0
  EXPECT_EQ(endOfFile(2), 1);
  EXPECT_EQ(readInt(2), 0);
  EXPECT_EQ(readDouble(2), 0.0);
  seekFile(2, 10, 0);  // beyond the end
  EXPECT_EQ(readShort(2), 0);
  EXPECT_EQ(fileSize(TextValue(name.c_str())), 6);
}

// Disk files are stricter: the second readInt of a 6-byte file has only 2 bytes left and ends the
// program with error 3. So do reading an empty channel, writing a channel opened for reading, and
// a readLine at the end of the file.
TEST_F(FileChannels, DiskFileShortReadsEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write("six.bin", "abcdef");
  EXPECT_RUNTIME_ERROR(
      {
        openFile(0, "six.bin", 1);
        readInt(0);
        readInt(0);
      },
      3);
  EXPECT_RUNTIME_ERROR(readInt(5), 3);  // nothing open
  EXPECT_RUNTIME_ERROR(
      {
        openFile(0, "six.bin", 1);
        writeInt(0, 1);  // opened for reading
      },
      3);
  EXPECT_RUNTIME_ERROR(
      {
        openFile(0, "six.bin", 1);
        readLine(0);
        readLine(0);
      },
      3);
}

TEST_F(FileChannels, LinesEndAtLineFeedsWithCarriageReturnsDropped) {
  write("lines.txt", "ab\r\nc");
  ASSERT_EQ(openFile(0, "lines.txt", 1), 1);
  EXPECT_STREQ(readLine(0).c_str(), "ab");
  // Both the CR and the LF are consumed, so the next line starts at offset 4.
  EXPECT_EQ(filePosition(0), 4);
  EXPECT_STREQ(readLine(0).c_str(), "c");
  EXPECT_EQ(endOfFile(0), 1);
}

// Each byte holds its own offset, so the byte read shows where the seek landed. Origin -1 counts
// from the end (100 - 4 = 96), 1 from the current position (10 + 5 = 15), and 0 from the start.
TEST_F(FileChannels, SeekFromStartCurrentAndEnd) {
  std::string bytes(100, '\0');
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<char>(i);
  write("hundred.bin", bytes);
  auto block = std::make_shared<MemoryBlock>(bytes.begin(), bytes.end());
  std::string memoryName = registerMemoryFile(block);
  for (const std::string& name : {std::string("hundred.bin"), memoryName}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(openFile(1, TextValue(name.c_str()), 1), 1);
    seekFile(1, -4, -1);
    EXPECT_EQ(filePosition(1), 96);
    EXPECT_EQ(readUnsignedByte(1), 96);
    seekFile(1, 10, 0);
    seekFile(1, 5, 1);
    EXPECT_EQ(filePosition(1), 15);
    EXPECT_EQ(readUnsignedByte(1), 15);
    seekFile(1, -50, 0);  // before the start: the start
    EXPECT_EQ(filePosition(1), 0);
    EXPECT_EQ(readUnsignedByte(1), 0);
  }
}

// Append mode writes after the existing bytes while the read position stays 0, and it creates a
// missing file. Mode 0 then truncates the file.
TEST_F(FileChannels, AppendAddsToTheEndAndCreatesMissingFiles) {
  write("log.txt", "one\r\n");
  ASSERT_EQ(openFile(4, "log.txt", -1), 1);
  writeLine(4, "two");
  EXPECT_EQ(filePosition(4), 0);
  closeFile(4);
  EXPECT_EQ(read("log.txt"), "one\r\ntwo\r\n");

  ASSERT_EQ(openFile(4, "fresh.txt", -1), 1);
  writeText(4, "x");
  closeFile(4);
  EXPECT_EQ(read("fresh.txt"), "x");

  ASSERT_EQ(openFile(4, "log.txt", 0), 1);  // mode 0 starts the file over
  closeFile(4);
  EXPECT_EQ(read("log.txt"), "");
}

TEST_F(FileChannels, FixedLengthTextEndsAtTheFirstNul) {
  // The explicit length of 10 keeps the embedded NUL, which would otherwise end the C string.
  write("names.bin", std::string("abc\0def" "ghi", 10));
  ASSERT_EQ(openFile(0, "names.bin", 1), 1);
  EXPECT_STREQ(readText(0, 0).c_str(), "");
  EXPECT_EQ(filePosition(0), 0);
  // Seven bytes are consumed even though the returned text stops at the NUL after abc.
  EXPECT_STREQ(readText(0, 7).c_str(), "abc");
  EXPECT_EQ(filePosition(0), 7);
  EXPECT_STREQ(readText(0, 3).c_str(), "ghi");
}

// The pack is written as game.exe in the from-the-end layout. The runtime resolvers find
// level1.dat by its last name component, ignoring both the directory and case.
TEST_F(FileChannels, ReadsPackEntriesThroughTheRuntimeResolver) {
  std::vector<uint8_t> pack = buildPack({{"level1.dat", {7, 0, 0, 0}}, {"other.dat", {1}}},
                                        PackCompression::fast, true);
  write("game.exe", pack);
  createPackResolvers(path("game.exe"));
  ASSERT_EQ(openFile(0, "levels/Level1.DAT", 1), 1);
  EXPECT_EQ(fileSize("other.dat"), 0);  // whole-file commands see only the disk
  ASSERT_EQ(openFile(1, "other.dat", 1), 1);  // moves the resolver on
  // Channel 0 still reads 7 after the resolver has moved on to other.dat, so the channel's stream
  // kept the entry's block.
  EXPECT_EQ(readInt(0), 7);
  EXPECT_EQ(findFreeChannel(), 0);  // memory files leave a channel free
}

// findFreeChannel gives the lowest free channel: 0 when none is open, -1 when all eight are, and 5
// once channel 5 is closed.
TEST_F(FileChannels, FindFreeChannelSkipsDiskFiles) {
  write("a.txt", "a");
  EXPECT_EQ(findFreeChannel(), 0);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(openFile(i, "a.txt", 1), 1);
  EXPECT_EQ(findFreeChannel(), -1);
  closeFile(5);
  EXPECT_EQ(findFreeChannel(), 5);
}

class WholeFiles : public FileChannels {};

// fileSize reports 0 and sets error 3 for a missing file. fileExists ignores case and is false for
// directories; directoryExists is the reverse. A memory name exists only while its block is alive.
TEST_F(WholeFiles, SizeAndExistence) {
  write("ten.bin", "0123456789");
  std::filesystem::create_directory(root_ / "Sub");
  EXPECT_EQ(fileSize("ten.bin"), 10);
  EXPECT_EQ(runtime.errorCode, 0);
  EXPECT_EQ(fileSize("missing.bin"), 0);
  EXPECT_EQ(runtime.errorCode, 3);
  EXPECT_EQ(fileExists("TEN.BIN"), 1);
  EXPECT_EQ(fileExists("Sub"), 0);
  EXPECT_EQ(fileExists("missing.bin"), 0);
  EXPECT_EQ(directoryExists("sub"), 1);
  EXPECT_EQ(directoryExists("ten.bin"), 0);

  auto block = std::make_shared<MemoryBlock>(MemoryBlock(300));
  std::string name = registerMemoryFile(block);
  EXPECT_EQ(fileExists(TextValue(name.c_str())), 1);
  EXPECT_EQ(fileSize(TextValue(name.c_str())), 300);
  block.reset();
  EXPECT_EQ(fileExists(TextValue(name.c_str())), 0);
}

// Copies a 10000-byte file and compares the two. A missing source sets error 3 and creates no
// destination. A memory name is refused as a destination with error 3 but accepted as a source.
TEST_F(WholeFiles, CopyInBlocksAndRefuseWhatCannotWork) {
  std::vector<uint8_t> bytes = test::mediaLikeBytes(10000, 3);
  write("source.bin", bytes);
  copyFile("source.bin", "copy.bin");
  EXPECT_EQ(runtime.errorCode, 0);
  EXPECT_EQ(read("copy.bin"), read("source.bin"));

  copyFile("missing.bin", "never.bin");
  EXPECT_EQ(runtime.errorCode, 3);
  EXPECT_FALSE(exists("never.bin"));

  runtime.errorCode = 0;
  copyFile("source.bin", "mem://       1.       1");
  EXPECT_EQ(runtime.errorCode, 3);

  auto block = std::make_shared<MemoryBlock>(MemoryBlock{'m', 'e', 'm'});
  std::string name = registerMemoryFile(block);
  copyFile(TextValue(name.c_str()), "from-memory.txt");
  EXPECT_EQ(read("from-memory.txt"), "mem");

  copyFile("source.bin", "source.bin");  // onto itself: nothing lost
  EXPECT_EQ(read("source.bin").size(), 10000u);
}

// deleteFile and createDirectory return 1 on success and 0 otherwise. createDirectory makes one
// level only and accepts a backslash, and setCurrentDirectory ignores case.
TEST_F(WholeFiles, DirectoriesAndDeletion) {
  write("doomed.txt", "x");
  EXPECT_EQ(deleteFile("DOOMED.TXT"), 1);
  EXPECT_FALSE(exists("doomed.txt"));
  EXPECT_EQ(deleteFile("doomed.txt"), 0);

  EXPECT_EQ(createDirectory("Level"), 1);
  EXPECT_EQ(createDirectory("Level"), 0);
  EXPECT_EQ(createDirectory("a/b"), 0);  // one level only
  EXPECT_EQ(createDirectory("level\\Inner"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "Level" / "Inner"));

  EXPECT_EQ(setCurrentDirectory("LEVEL/inner"), 1);
  TextValue here = currentDirectory();
  // The current directory comes back as the canonical root followed by the components in their
  // case on disk, ending in a slash.
  EXPECT_EQ(std::string(here.c_str()), std::filesystem::canonical(root_).string() + "/Level/Inner/");
  EXPECT_EQ(setCurrentDirectory("nowhere"), 0);
  EXPECT_EQ(runtime.errorCode, 3);

  TextValue path("C:\\Games\\Media\\");
  // Returns 15, the length of the text, while the three backslashes become slashes in place.
  EXPECT_EQ(toForwardSlashes(path), 15);
  EXPECT_STREQ(path.c_str(), "C:/Games/Media/");
}

}  // namespace
}  // namespace vxl
