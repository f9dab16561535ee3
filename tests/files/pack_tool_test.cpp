// The pack builder as users run it: packs it writes must read back through
// the runtime byte for byte, also when appended to an executable.

#include <cstdlib>
#include <filesystem>

#include "file_fixture.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"

namespace vxl {
namespace {

class PackTool : public test::ScratchDirectory {
 protected:
  // Runs the built pack tool through the shell with stdout and stderr both sent to out.txt, so a
  // failing assertion can print what the tool said. The result is the tool's exit status, or -1
  // when the process did not exit normally, for example on a signal.
  int run(const std::string& arguments) {
    std::string command = "'" VXL_PACK_TOOL "' " + arguments + " >'" + path("out.txt") + "' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string quoted(const std::string& name) { return "'" + path(name) + "'"; }

  // Looks up each name through the same resolver the runtime uses, reads the resolved file whole
  // and compares it byte for byte with the source file under media/.
  void expectPackHolds(const std::string& packPath, const std::vector<std::string>& names) {
    PackResolver resolver;
    setPack(resolver, packPath);
    for (const std::string& name : names) {
      ResolvedFile file = resolveFile(resolver, name, true);
      ASSERT_TRUE(file) << name;
      ByteStream stream;
      ASSERT_TRUE(stream.open(file.name));
      std::string bytes(static_cast<size_t>(stream.size()), '\0');
      // empty.txt has size 0, so its read is skipped and the empty string is compared as it is.
      if (!bytes.empty()) {
        ASSERT_TRUE(stream.read(bytes.data(), stream.size()));
      }
      EXPECT_TRUE(bytes == read("media/" + name)) << name;
    }
  }

  void SetUp() override {
    ScratchDirectory::SetUp();
    write("media/empty.txt", "");
    write("media/Small.TXT", "small\r\n");
    // 3 * 1024 * 1024 + 5 is 3145733 bytes, the number the list output must contain; Small.TXT
    // keeps its mixed case and CRLF ending so the round trip shows the pack alters neither.
    write("media/large.bin", test::mediaLikeBytes(3 * 1024 * 1024 + 5, 11));
    media_ = quoted("media/empty.txt") + " " + quoted("media/Small.TXT") + " " + quoted("media/large.bin");
  }

  std::string media_;
};

TEST_F(PackTool, CreatedPacksRoundTrip) {
  // The second pass rewrites media.pak at the --best level, so packs from both levels are read
  // back.
  for (const char* level : {"", "--best "}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(run(std::string("create ") + level + quoted("media.pak") + " " + media_), 0) << read("out.txt");
    expectPackHolds(path("media.pak"), {"empty.txt", "Small.TXT", "large.bin"});
  }
  ASSERT_EQ(run("list " + quoted("media.pak")), 0);
  EXPECT_NE(read("out.txt").find("3145733"), std::string::npos) << read("out.txt");

  // Extraction must recreate all three files, the empty one included, with identical contents.
  ASSERT_EQ(run("extract " + quoted("media.pak") + " " + quoted("out")), 0) << read("out.txt");
  for (const char* name : {"empty.txt", "Small.TXT", "large.bin"})
    EXPECT_TRUE(read(std::string("out/") + name) == read(std::string("media/") + name)) << name;
}

TEST_F(PackTool, AppendedPackTravelsWithTheExecutable) {
  // The tool itself serves as the executable: after the append it still
  // runs, and lists the pack it now carries.
  std::filesystem::copy_file(VXL_PACK_TOOL, path("game"));
  // The copy must grow when the pack is appended, yet every entry must still resolve from that
  // same file.
  uintmax_t before = std::filesystem::file_size(path("game"));
  ASSERT_EQ(run("append " + quoted("game") + " " + media_), 0) << read("out.txt");
  EXPECT_GT(std::filesystem::file_size(path("game")), before);
  expectPackHolds(path("game"), {"empty.txt", "Small.TXT", "large.bin"});

  // Running the grown copy proves the appended data leaves the executable usable.
  std::string command = quoted("game") + " list " + quoted("game") + " >" + quoted("self.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(read("self.txt").find("Small.TXT"), std::string::npos);
}

TEST_F(PackTool, RefusesWhatAPackCannotHold) {
  write("other/small.txt", "clash");
  // Small.TXT and small.txt differ only in case, so they clash inside one pack and the tool
  // reports it with a message containing twice.
  EXPECT_EQ(run("create " + quoted("p.pak") + " " + quoted("media/Small.TXT") + " " + quoted("other/small.txt")), 1);
  EXPECT_NE(read("out.txt").find("twice"), std::string::npos);
  EXPECT_EQ(run("create " + quoted("p.pak") + " " + quoted("media/missing")), 1);
  EXPECT_EQ(run("append " + quoted("no-such-exe") + " " + media_), 1);
  EXPECT_EQ(run("list " + quoted("media/Small.TXT")), 1);
  // An unknown command exits with 2, distinct from the 1 used for bad files and names.
  EXPECT_EQ(run("frobnicate"), 2);
}

}  // namespace
}  // namespace vxl
