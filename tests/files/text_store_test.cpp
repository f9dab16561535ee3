/*
 * Tests the runtime's text stores: INI files parsed into sections and entries, line files read and
 * written by index, plus directory listing, wildcard matching and text splitting. The TextStores
 * tests use a scratch working-directory fixture, so the relative names they open are the files
 * they later write and read. Changes stay in memory until another file is opened, an empty name is
 * opened, or writeBackTextStores runs. That is why several tests compare a file's bytes before and
 * after one of those calls. Lookups that find nothing return the strings NO_DATA or NO_FILE
 * instead of failing.
 */
#include <filesystem>

#include <vxl/files.h>

#include "core/runtime_state.h"
#include "file_fixture.h"
#include "files/memory_files.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"
#include "tools/pack_writer.h"

namespace vxl {
namespace {

// Copies the first dims[0] elements of the runtime array into strings so whole results can be
// compared in one assertion.
std::vector<std::string> texts(ValueArray<TextValue>& array) {
  std::vector<std::string> result;
  for (int32_t i = 0; i < array.dims[0]; ++i) result.push_back(array(i).c_str());
  return result;
}

using TextStores = test::ScratchWorkingDirectory;

TEST(IniParsing, Rules) {
  struct Case {
    const char* text;
    std::string expected;  // "[section]key=value;" for each entry
  } cases[] = {
      {"[a]\r\nx = 1\r\ny=\r\nz\r\n", "[a]x=1;"},
      {"[My Section]\nk=v\n", "[My]k=v;"},
      {"[ spaced ]\nk=v", "[spaced]k=v;"},
      {"[empty]\n[full]\nk=v\n", "[full]k=v;"},
      {"top=1\n[s]\nk=2\n", "[]top=1;[s]k=2;"},
      {"; comment=1\n  \t; also\n[s]\n  key\t =\t value  \x01\r\n", "[s]key=value  ;"},
      {"[s]\nno equals here\n=orphan\nk==v\n", "[s]=orphan;[s]k==v;"},
      {"[s]\nk=caf\xc3\xa9\n", "[s]k=caf\xc3\xa9;"},
      {"[s]\nk=caf\xe9\r\n", "[s]k=caf\xe9;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string flat;
    for (const IniSection& section : parseIni(c.text))
      for (const IniEntry& entry : section.entries) flat += "[" + section.name + "]" + entry.key + "=" + entry.value + ";";
    EXPECT_EQ(flat, c.expected) << c.text;
  }
}

TEST_F(TextStores, IniValuesIgnoreCaseAndWriteBackInFileOrder) {
  write("game.ini", "[a]\r\nx = 1\r\n[b]\r\ny=2\r\n");
  openIniFile("game.ini");
  // Section and key names match without regard to case; a key from another section or a missing
  // section gives NO_DATA.
  EXPECT_STREQ(getIniValue("A", "X").c_str(), "1");
  EXPECT_STREQ(getIniValue("b", "x").c_str(), "NO_DATA");
  EXPECT_STREQ(getIniValue("c", "x").c_str(), "NO_DATA");

  putIniValue("B", "Y", "20");
  putIniValue("new", "k", "v");
  // An empty key is ignored, and the disk file stays untouched until write-back.
  putIniValue("a", "", "ignored");
  EXPECT_STREQ(getIniValue("b", "y").c_str(), "20");
  EXPECT_EQ(read("game.ini"), "[a]\r\nx = 1\r\n[b]\r\ny=2\r\n");  // not yet written

  openIniFile("");
  // Opening an empty name writes the store back in normalised key=value form with CRLF endings,
  // new sections at the end, and closes it.
  EXPECT_EQ(read("game.ini"), "[a]\r\nx=1\r\n[b]\r\ny=20\r\n[new]\r\nk=v\r\n");
  EXPECT_STREQ(getIniValue("a", "x").c_str(), "NO_DATA");

  // Unchanged files are not rewritten; a new file appears on write-back.
  write("game.ini", "[a]\nx=1\n");
  openIniFile("game.ini");
  // Switching away from an unchanged file keeps its LF endings, because it is not rewritten.
  openIniFile("settings.ini");
  EXPECT_EQ(read("game.ini"), "[a]\nx=1\n");
  putIniValue("", "volume", "7");
  writeBackTextStores();
  // A value put without a section is written under an empty [] header.
  EXPECT_EQ(read("settings.ini"), "[]\r\nvolume=7\r\n");
}

TEST_F(TextStores, IniFromThePackIsNeverWrittenToMemory) {
  // The INI is read from a pack in game.exe, and then from a registered memory file.
  write("game.exe", buildPack({{"setup.ini", {'[', 's', ']', '\n', 'k', '=', 'p'}}}, PackCompression::fast, true));
  createPackResolvers(path("game.exe"));
  openIniFile("setup.ini");
  EXPECT_STREQ(getIniValue("s", "k").c_str(), "p");
  auto block = std::make_shared<MemoryBlock>(MemoryBlock{'[', 'S', ']', '\n', 'K', '=', 'p'});
  std::string memoryName = registerMemoryFile(block);
  openIniFile(TextValue(memoryName.c_str()));
  EXPECT_STREQ(getIniValue("S", "K").c_str(), "p");
  putIniValue("s", "k", "changed");
  openIniFile("");  // skipped silently
  // Neither source has a disk file behind it, so the change is dropped at write-back and no file
  // named mem: appears.
  EXPECT_FALSE(exists("mem:"));
}

TEST_F(TextStores, LineFilesReadTrimAndReportMissingData) {
  write("scores.txt", "100\r\n  Ann \t\r\n\r\n2.5\r\ncaf\xE9\r\n");
  EXPECT_STREQ(getFileLine("scores.txt", 0).c_str(), "100");
  EXPECT_STREQ(getFileLine("scores.txt", 1).c_str(), "  Ann ");  // the tab goes, the blank stays
  EXPECT_STREQ(getFileLine("scores.txt", 2).c_str(), "NO_DATA");
  EXPECT_STREQ(getFileLine("scores.txt", 4).c_str(), "caf\xE9");  // an accented last letter stays
  // Index 200 is past the end of a five-line file, yet gives NO_DATA without an error code.
  EXPECT_STREQ(getFileLine("scores.txt", 200).c_str(), "NO_DATA");
  EXPECT_EQ(runtime.errorCode, 0);
  double number = 0;
  getFileLineAsNumber("scores.txt", 3, number);
  EXPECT_EQ(number, 2.5);
  getFileLineAsInteger("scores.txt", 0.9, number);
  EXPECT_EQ(number, 100);

  EXPECT_STREQ(getFileLine("missing.txt", 0).c_str(), "NO_FILE");
  // Indices of 256 and above, and negative ones, are rejected with error code 7 by both get and
  // put.
  for (double bad : {300.0, 256.0, -1.0}) {
    runtime.errorCode = 0;
    EXPECT_STREQ(getFileLine("scores.txt", bad).c_str(), "NO_DATA");
    EXPECT_EQ(runtime.errorCode, 7);
    runtime.errorCode = 0;
    EXPECT_EQ(putFileLine("scores.txt", bad, "x"), 7);
    EXPECT_EQ(runtime.errorCode, 7);
  }
  writeBackTextStores();
  // The rejected puts changed nothing, so write-back leaves the file exactly as it was.
  EXPECT_EQ(read("scores.txt"), "100\r\n  Ann \t\r\n\r\n2.5\r\ncaf\xE9\r\n");
}

TEST_F(TextStores, PutLinesWriteBackOnSwitchAndAtTheEnd) {
  EXPECT_EQ(putFileLine("new.txt", 0, "first"), 0);
  EXPECT_EQ(putFileLineNumber("new.txt", 5, 0.25), 0);
  EXPECT_STREQ(getFileLine("new.txt", 5).c_str(), "0.25");
  EXPECT_FALSE(exists("new.txt"));
  getFileLine("other.txt", 0);
  // Reading another file is what flushes new.txt, with the gap lines written as empty CRLF lines.
  EXPECT_EQ(read("new.txt"), "first\r\n\r\n\r\n\r\n\r\n0.25\r\n");

  write("other.txt", "a\r\nb\r\n");
  std::string longLine(1500, 'w');
  putFileLine("OTHER.txt", 1, TextValue(longLine.c_str()));
  writeBackTextStores();
  // The upper-case name still writes back to other.txt. The 1500-character line is cut to 1023
  // characters and replaces the old line b.
  EXPECT_EQ(read("other.txt"), "a\r\n" + longLine.substr(0, 1023) + "\r\n");
}

TEST_F(TextStores, ListFilesPutsSortedDirectoriesFirst) {
  for (const char* name : {"b.png", "A.PNG", "c.txt", "d.png.bak"}) write(name, "");
  std::filesystem::create_directory(root_ / "x");
  std::filesystem::create_directory(root_ / "Images.png");
  ValueArray<TextValue> names;
  int32_t result = listFiles("*.png", names);
  // Directories come first whatever the pattern (x does not match *.png), then the matching files;
  // each group is sorted without regard to case.
  EXPECT_EQ(texts(names), (std::vector<std::string>{".", "..", "Images.png", "x", "A.PNG", "b.png"}));
  // The low 16 bits count files and the rest counts directories: 2 files and 4 directories give 2
  // + 65536 * 4.
  EXPECT_EQ(result, 2 + 65536 * 4);

  // With *.* all four plain files match, d.png.bak included.
  EXPECT_EQ(listFiles("*.*", names), 4 + 65536 * 4);
  EXPECT_EQ(texts(names).back(), "d.png.bak");
}

TEST(Wildcards, MatchRules) {
  struct Case {
    const char* pattern;
    const char* name;
    int32_t match;
  } cases[] = {
      {"f?le.*", "FILE.TXT", 1}, {"f?le.*", "f.le.txt", 0}, {"*.*", "noextension", 1},
      {"*.png", "a.png.png", 1},  {"*.png", "a.pn", 0},      {"a*b*c", "aXbYbZc", 1},
      {"a*b*c", "aXbYc?", 0},     {"abc**", "abc", 1},       {"?", "", 0},
      {"", "", 1},                {"*", "", 1},              {"level?.dat", "LEVEL10.dat", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(SplitText, WordsBetweenDelimiters) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> words;
  } cases[] = {
      {" a,,b ", ", ", {"a", "b"}},
      {"one", ",", {"one"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"x y", "", {"x y"}},
  };
  ValueArray<TextValue> words;
  // A leftover element checks that splitText replaces the array's contents rather than appending.
  appendElement(words, TextValue("stale"));
  for (const Case& c : cases) {
    // Runs of delimiters produce no empty words. With no delimiters the whole text is one word.
    EXPECT_EQ(splitText(c.text, words, c.delimiters), static_cast<int32_t>(c.words.size())) << c.text;
    EXPECT_EQ(texts(words), c.words) << c.text;
  }
}

}  // namespace
}  // namespace vxl
