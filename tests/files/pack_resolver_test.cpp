#include "files/pack_resolver.h"

#include <cstring>
#include <filesystem>

#include "core/runtime_state.h"
#include "file_fixture.h"
#include "files/byte_stream.h"
#include "files/pack_reader.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "tools/pack_writer.h"

namespace vxl {
namespace {

using test::mediaLikeBytes;

// Opens any name through ByteStream and returns all its bytes. Marker strings stand in for
// failures so that comparisons fail readably; an empty file skips the read.
std::string contentOf(const std::string& name) {
  ByteStream stream;
  if (!stream.open(name)) return "<cannot open>";
  std::string bytes(static_cast<size_t>(stream.size()), '\0');
  if (!bytes.empty() && !stream.read(bytes.data(), stream.size())) return "<cannot read>";
  return bytes;
}

std::string asText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Stores value low byte first at offset, the form in which the fields below are overwritten.
void putInt32At(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

class PackResolverTest : public test::ScratchDirectory {
 protected:
  // A pack written to `name`, after `prefix` bytes of something else (an
  // executable) when there are any; such a pack counts from the end.
  std::string writePack(const std::string& name, const std::vector<PackInput>& inputs,
                        size_t prefix = 0, PackCompression compression = PackCompression::fast) {
    // With a prefix of 0, mediaLikeBytes gives no bytes, so the pack starts the file. The third
    // buildPack argument asks for the from-the-end layout whenever there is a prefix.
    std::vector<uint8_t> bytes = mediaLikeBytes(prefix, 99);
    std::vector<uint8_t> pack = buildPack(inputs, compression, prefix > 0);
    bytes.insert(bytes.end(), pack.begin(), pack.end());
    return write(name, bytes);
  }

  PackResolver resolverFor(const std::string& packPath) {
    PackResolver resolver;
    setPack(resolver, packPath);
    return resolver;
  }
};

TEST_F(PackResolverTest, RoundTripsEveryEntryByteForByte) {
  std::vector<PackInput> inputs = {
      {"empty.dat", {}},
      {"small.txt", {'h', 'i', '\n'}},
      {"large.bin", mediaLikeBytes(5 * 1024 * 1024 + 17, 1)},
      {"zeros.raw", std::vector<uint8_t>(4 * 1024 * 1024, 0)},
  };
  struct Layout {
    size_t prefix;
    PackCompression compression;
  } layouts[] = {{0, PackCompression::fast}, {5000, PackCompression::fast}, {123, PackCompression::best}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE("prefix " + std::to_string(layout.prefix));
    PackResolver resolver = resolverFor(writePack("game.exe", inputs, layout.prefix, layout.compression));
    for (const PackInput& input : inputs) {
      ResolvedFile file = resolveFile(resolver, input.name, true);
      ASSERT_TRUE(file) << input.name;
      EXPECT_EQ(file.name.substr(0, 6), "mem://");
      EXPECT_TRUE(contentOf(file.name) == asText(input.bytes)) << input.name;
    }
  }
}

TEST_F(PackResolverTest, NegativePositionsCountFromTheEnd) {
  // The same pack bytes read the same after any prefix.
  std::vector<PackInput> inputs = {{"a.txt", {'A'}}, {"b.txt", {'B', 'b'}}};
  std::vector<uint8_t> pack = buildPack(inputs, PackCompression::fast, true);
  int32_t directory;
  // The last four bytes hold the directory position. Built for a prefix, it is negative, an offset
  // from the end, so prefixes of 0, 1 and 4096 bytes must all read alike.
  std::memcpy(&directory, pack.data() + pack.size() - 4, 4);
  EXPECT_LT(directory, 0);
  for (size_t prefix : {size_t{0}, size_t{1}, size_t{4096}}) {
    std::vector<uint8_t> file(prefix, 'x');
    file.insert(file.end(), pack.begin(), pack.end());
    PackResolver resolver = resolverFor(write("p" + std::to_string(prefix), file));
    EXPECT_EQ(contentOf(resolveFile(resolver, "b.txt", true).name), "Bb");
  }
}

// When the name exists on disk, the resolver returns it unchanged and unpacks nothing, so it holds
// no block.
TEST_F(PackResolverTest, DiskFileWinsOverPackEntry) {
  PackResolver resolver = resolverFor(writePack("game.pak", {{"level.txt", {'p', 'a', 'c', 'k'}}}));
  std::string onDisk = write("level.txt", "disk");
  ResolvedFile file = resolveFile(resolver, onDisk, true);
  ASSERT_TRUE(file);
  EXPECT_EQ(file.name, onDisk);
  EXPECT_EQ(resolver.block, nullptr);
}

// Lookups match only the last component, ignoring case. The entry matrix.pn checks that a prefix
// alone does not match. A name with no last component (Media/ or empty) fails with an empty name.
TEST_F(PackResolverTest, EntryNamesIgnoreCaseAndDirectories) {
  PackResolver resolver = resolverFor(writePack("game.pak", {{"matrix.png", {'m'}}, {"matrix.pn", {'x'}}}));
  for (const char* name : {"Media/Matrix.PNG", "Media\\MATRIX.png", "matrix.png", "/nowhere/deep/matrix.PNG"}) {
    ResolvedFile file = resolveFile(resolver, name, true);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(contentOf(file.name), "m") << name;
  }
  for (const char* name : {"atrix.png", "matrix.png2", "Media/", ""}) {
    ResolvedFile file = resolveFile(resolver, name, true);
    EXPECT_FALSE(file) << name;
    EXPECT_EQ(file.name, "") << name;
  }
}

// Each resolution drops the block of the one before, so first's name no longer opens. A stream
// opened on second keeps that block alive past the third resolution.
TEST_F(PackResolverTest, NextResolutionReleasesTheBlockUnlessStillRead) {
  PackResolver resolver = resolverFor(writePack("game.pak", {{"one", {'1'}}, {"two", {'2', '2'}}, {"three", {'3'}}}));
  std::string first = resolveFile(resolver, "one", true).name;
  std::string second = resolveFile(resolver, "two", true).name;
  ByteStream stream;
  EXPECT_FALSE(stream.open(first));  // freed: the name denotes nothing now

  ASSERT_TRUE(stream.open(second));
  std::string third = resolveFile(resolver, "three", true).name;
  char bytes[2];
  ASSERT_TRUE(stream.read(bytes, 2));  // the open stream kept its block
  EXPECT_EQ(std::string(bytes, 2), "22");
  EXPECT_EQ(contentOf(third), "3");
}

TEST_F(PackResolverTest, MemoryFileNamesAndPacksInMemory) {
  std::vector<uint8_t> pack = buildPack({{"inner.txt", {'i', 'n'}}}, PackCompression::fast, false);
  auto block = std::make_shared<MemoryBlock>(pack);
  std::string packName = registerMemoryFile(block);
  PackResolver resolver = resolverFor(packName);

  ResolvedFile same = resolveFile(resolver, packName, true);
  EXPECT_TRUE(same);
  EXPECT_EQ(same.name, packName);
  EXPECT_EQ(contentOf(resolveFile(resolver, "inner.txt", true).name), "in");
  EXPECT_FALSE(resolveFile(resolver, "mem://       5.   abcde", true));
}

// Changing the first of the three bytes before the trailing directory offset makes the pack
// unreadable and turns the resolver off. It stays off, returning names untouched even after the
// good bytes are back, until setPack runs again. A missing pack and a 3-byte file also fail.
TEST_F(PackResolverTest, BadTrailerDisablesUntilSetPack) {
  std::string packPath = writePack("game.pak", {{"a.txt", {'a'}}});
  std::string good = read("game.pak");
  std::string bad = good;
  bad[bad.size() - 7] = 'Z';
  write("game.pak", bad);

  PackResolver resolver = resolverFor(packPath);
  EXPECT_FALSE(resolveFile(resolver, "a.txt", true));
  EXPECT_FALSE(resolver.enabled);
  write("game.pak", good);
  ResolvedFile disabled = resolveFile(resolver, "a.txt", true);
  EXPECT_FALSE(disabled);
  EXPECT_EQ(disabled.name, "a.txt");  // the lookup did not even open the pack

  setPack(resolver, packPath);
  EXPECT_TRUE(resolveFile(resolver, "a.txt", true));

  PackResolver missing = resolverFor(path("no-such.pak"));
  EXPECT_FALSE(resolveFile(missing, "a.txt", true));
  EXPECT_FALSE(missing.enabled);
  PackResolver tiny = resolverFor(write("tiny.pak", "zuR"));
  EXPECT_FALSE(resolveFile(tiny, "a.txt", true));
}

TEST_F(PackResolverTest, DamagedPacksFailCleanly) {
  // One entry "a.txt" holding 100 bytes; offsets of its fields follow.
  std::vector<uint8_t> content(100, 'q');
  const std::vector<uint8_t> pack = buildPack({{"a.txt", content}}, PackCompression::fast, false);
  // The single directory entry starts 22 bytes from the end; its data position is 6 bytes into the
  // entry and its packed length 10 bytes in.
  const size_t directory = pack.size() - 22, dataPosition = directory + 6, packedLength = directory + 10;
  const int32_t size = static_cast<int32_t>(pack.size());

  struct Case {
    const char* damage;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"directory beyond the file", pack.size() - 4, size + 10},
      {"directory before the start", pack.size() - 4, -size - 1},
      {"directory inside the trailer", pack.size() - 4, size - 3},
      {"data beyond the file", dataPosition, size},
      {"data before the start", dataPosition, -1},
      {"packed length below 4", packedLength, 3},
      {"packed length beyond the file", packedLength, size + 1},
      {"negative packed length", packedLength, -8},
      {"unpacked size of 2 GB", 0, 0x7fffffff},
      {"unpacked size of 4 GB", 0, -1},
  };
  // Each case overwrites one 32-bit field. The lookup must fail and hold no block, and, unlike a
  // bad trailer, leave the resolver enabled.
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = pack;
    putInt32At(damaged, c.offset, c.value);
    PackResolver resolver = resolverFor(write("damaged.pak", damaged));
    ResolvedFile file = resolveFile(resolver, "a.txt", true);
    EXPECT_FALSE(file) << c.damage;
    EXPECT_EQ(resolver.block, nullptr) << c.damage;
    EXPECT_TRUE(resolver.enabled) << c.damage;
  }

  // A directory entry cut off by the end of the file.
  std::vector<uint8_t> truncated(pack.begin(), pack.begin() + static_cast<ptrdiff_t>(directory) + 3);
  truncated.insert(truncated.end(), {'z', 'u', 'R'});
  truncated.resize(truncated.size() + 4);
  putInt32At(truncated, truncated.size() - 4, static_cast<int32_t>(directory));
  PackResolver resolver = resolverFor(write("truncated.pak", truncated));
  EXPECT_FALSE(resolveFile(resolver, "a.txt", true));
}

// Offset 0 holds the unpacked size. Claiming 101 for 100 bytes of data still resolves, but to an
// empty memory file of size 0.
TEST_F(PackResolverTest, UndecodableDataReadsAsAnEmptyFile) {
  std::vector<uint8_t> content(100, 'q');
  std::vector<uint8_t> pack = buildPack({{"a.txt", content}}, PackCompression::fast, false);
  putInt32At(pack, 0, 101);  // one byte more than the data unpacks to
  PackResolver resolver = resolverFor(write("bad-data.pak", pack));
  ResolvedFile file = resolveFile(resolver, "a.txt", true);
  ASSERT_TRUE(file);
  EXPECT_EQ(file.name.substr(0, 15), "mem://       0.");
  EXPECT_EQ(contentOf(file.name), "");
}

// Passing false writes the entry to a temporary file, named as the temporary folder plus 5
// characters beginning with zur. The name is kept in tempName and no block is held. releaseResult
// deletes the file and clears tempName.
TEST_F(PackResolverTest, FileModeWritesATemporaryFile) {
  std::vector<uint8_t> content = mediaLikeBytes(70000, 5);
  PackResolver resolver = resolverFor(writePack("movies.pak", {{"intro.avi", content}, {"b", {'b'}}}));
  ResolvedFile file = resolveFile(resolver, "intro.avi", false);
  ASSERT_TRUE(file);
  std::string folder = platform::temporaryFolder();
  ASSERT_EQ(file.name.size(), folder.size() + 5);
  EXPECT_EQ(file.name.substr(0, folder.size() + 3), folder + "zur");
  EXPECT_EQ(resolver.tempName, file.name);
  EXPECT_EQ(resolver.block, nullptr);
  EXPECT_TRUE(read(file.name) == asText(content));

  releaseResult(resolver);
  EXPECT_FALSE(std::filesystem::exists(file.name));
  EXPECT_TRUE(resolver.tempName.empty());
}

// The executable path is given with backslashes, and memoryResolver's packName must come out with
// none. After destroyPackResolvers, both runtime resolvers are null and media lookups fail.
TEST_F(PackResolverTest, RuntimeResolversReadTheExecutablesPack) {
  std::string executable = writePack("bin/Game.exe", {{"matrix.png", {'p', 'n', 'g'}}}, 40000);
  std::replace(executable.begin(), executable.end(), '/', '\\');
  createPackResolvers(executable);
  ASSERT_NE(runtime.memoryResolver, nullptr);
  ASSERT_NE(runtime.fileResolver, nullptr);
  EXPECT_EQ(runtime.memoryResolver->packName.find('\\'), std::string::npos);

  std::filesystem::current_path(root_);
  ResolvedFile file = resolveMediaFile("Media/matrix.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(contentOf(file.name), "png");

  destroyPackResolvers();
  EXPECT_EQ(runtime.memoryResolver, nullptr);
  EXPECT_EQ(runtime.fileResolver, nullptr);
  EXPECT_FALSE(resolveMediaFile("matrix.png"));
}

}  // namespace
}  // namespace vxl
