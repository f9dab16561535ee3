/*
 * Checks platformInfo's key lookups: fixed answers, case-insensitive keys, the masked machine id,
 * local time, battery level, locale codes derived from the language variables, and GL entry-point
 * queries against the current context. LanguageEnvironment sets LC_ALL, LC_MESSAGES and LANG for
 * one scope and restores them afterwards, so each locale case sees exactly the variables it lists.
 * batteryPercent is driven through a temporary folder of supply entries before the real folder is
 * compared with the battery key. The GL test creates its own window and context, and it tears them
 * down in reverse order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <vxl/system.h>

#include "platform/system_info.h"
#include "platform/video.h"
#include "system/language_table.h"

namespace {

// Copies the returned view into a std::string so the expectations compare text.
std::string info(const char* key) { return std::string(vxl::platformInfo(key).view()); }

// Sets the three language variables for one test and puts them back after.
class LanguageEnvironment {
 public:
  // Saves the current values in kNames order before overwriting anything; a null argument unsets
  // that variable.
  LanguageEnvironment(const char* all, const char* messages, const char* lang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    set("LC_ALL", all);
    set("LC_MESSAGES", messages);
    set("LANG", lang);
  }
  ~LanguageEnvironment() {
    // Restores all three in the same order, unsetting any variable that was absent when the object
    // was built.
    for (size_t i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // The order must match the order in which saved_ is filled, because the two are paired by index.
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(PlatformInfo, FixedKeysInAnyLetterCase) {
  // The empty key gives the platform name.
  EXPECT_EQ(info(""), "LINUX");
  for (const char* key : {"DEVICE", "device", "Device"}) EXPECT_EQ(info(key), "DESKTOP") << key;
  // Unknown keys give NO_DATA, including GLEXT without a colon, a leading space, and extra
  // characters after the name.
  for (const char* key : {"NONSENSE", "GLEXT", "IDX", " ID", "GLEXT-"}) EXPECT_EQ(info(key), "NO_DATA") << key;
  EXPECT_EQ(info("hostid"), info("HOSTID"));
  EXPECT_TRUE(std::regex_match(info("HOSTID"), std::regex("[0-9A-F]{8}"))) << info("HOSTID");
  // The expected format is a three-letter month, a day without a leading zero, a four-digit year,
  // then a hyphen and a two-digit hour, minute and second.
  EXPECT_TRUE(std::regex_match(info("compiled"), std::regex("[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}-[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << info("COMPILED");
}

TEST(PlatformInfo, MachineIdIsEightUpperCaseHexDigitsOfTheMaskedSerial) {
  const std::string id = info("Id");
  ASSERT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}"))) << id;
  uint32_t serial = 0xFA17ED;
  vxl::platform::machineSerial(serial);
  // The expected text is built the same way: XOR with the mask, then the four bytes printed lowest
  // first, so a masked value of 0x11223344 reads "44332211".
  serial ^= 0x3C5A91E7u;
  char expected[9];
  std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", serial & 0xFF, (serial >> 8) & 0xFF,
                (serial >> 16) & 0xFF, serial >> 24);
  EXPECT_EQ(id, expected);
  EXPECT_EQ(info("ID"), id);  // stable
}

TEST(PlatformInfo, TimeMatchesTheClock) {
  // Up to three tries; a try counts only when the clock reads the same second before and after the
  // query, so the seconds field cannot differ.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t before = std::time(nullptr);
    const std::string text = info("time");
    std::time_t after = std::time(nullptr);
    if (before != after) continue;  // a second boundary fell in between
    std::tm parts{};
    localtime_r(&before, &parts);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &parts);
    EXPECT_EQ(text, expected);
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

TEST(PlatformInfo, BatteryFromThePowerSupplyFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vxl_power_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  auto supply = [&](const char* name, const char* type, const char* capacity) {
    std::filesystem::create_directories(folder / name);
    std::ofstream(folder / name / "type") << type << "\n";
    if (capacity) std::ofstream(folder / name / "capacity") << capacity << "\n";
  };
  // Returns 255 when no battery entry has a readable capacity: with no folder, with mains only, or
  // when the only capacity is not a number.
  EXPECT_EQ(vxl::platform::batteryPercent(folder.string()), 255);  // no folder at all
  supply("AC", "Mains", nullptr);
  EXPECT_EQ(vxl::platform::batteryPercent(folder.string()), 255);  // mains only
  supply("BAT1", "Battery", "garbage");
  EXPECT_EQ(vxl::platform::batteryPercent(folder.string()), 255);
  supply("BAT0", "Battery", "87");
  // BAT0's 87 is returned even though BAT1 is unreadable, so one bad entry does not hide a good
  // one.
  EXPECT_EQ(vxl::platform::batteryPercent(folder.string()), 87);
  std::filesystem::remove_all(folder);

  const std::string battery = info("battery");
  // Without an argument, batteryPercent reads the system's own folder, and the battery key must
  // agree with it.
  EXPECT_EQ(battery, std::to_string(vxl::platform::batteryPercent()));
}

TEST(PlatformInfo, LocaleFromTheLanguageSetting) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* code;
  };
  // Each row gives LC_ALL, LC_MESSAGES, LANG and the expected code; null means the variable is
  // unset.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "uk"},  // US English is stored as "UK"
      {nullptr, nullptr, "en_GB.UTF-8", "us"},  // British English is stored as "EN"
      {nullptr, nullptr, "en_AU", "us"},
      {nullptr, nullptr, "en", "uk"},
      {nullptr, nullptr, "el_GR.UTF-8", "gr"},
      {nullptr, nullptr, "de_AT.UTF-8", "de"},
      {nullptr, nullptr, "fr_CA", "fr"},
      {nullptr, nullptr, "ja_JP.eucJP", "jp"},
      {nullptr, nullptr, "uk_UA.UTF-8", "uk"},  // Ukrainian shares "UK"
      {nullptr, nullptr, "zh_CN.UTF-8", "ch"},
      {nullptr, nullptr, "zh_HK", "zh"},
      {nullptr, nullptr, "pt_BR", "pt"},
      {nullptr, nullptr, "nb_NO.UTF-8", "no"},
      {nullptr, nullptr, "sr_RS", "sr"},
      {nullptr, nullptr, "sr_RS@latin", "sr"},
      {nullptr, nullptr, "hr_HR", "hr"},
      {nullptr, nullptr, "bn_IN", "be"},
      {nullptr, nullptr, "id_ID", "in"},
      {nullptr, nullptr, "eo", "us"},  // Esperanto is not in the table
      {nullptr, nullptr, "C", "us"},
      {nullptr, nullptr, "POSIX", "us"},
      {nullptr, nullptr, nullptr, "us"},
      {"de_DE", "fr_FR", "it_IT", "de"},  // LC_ALL first
      {"", "fr_FR", "it_IT", "fr"},       // then LC_MESSAGES
      {nullptr, "", "it_IT", "it"},       // then LANG
  };
  for (const Case& c : cases) {
    // Scoped to one iteration, so the variables are restored before the next case is set.
    LanguageEnvironment environment(c.all, c.messages, c.lang);
    EXPECT_EQ(info("LOCALE"), c.code) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                      << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(info("locale"), c.code);
  }
}

TEST(PlatformInfo, LanguageTableReplacements) {
  // Lookups by numeric code; 0 and codes missing from the table fall back to "us".
  EXPECT_EQ(vxl::languageCode(0x0409), "uk");
  EXPECT_EQ(vxl::languageCode(0x0809), "us");
  EXPECT_EQ(vxl::languageCode(0x3409), "us");
  EXPECT_EQ(vxl::languageCode(0x0408), "gr");
  EXPECT_EQ(vxl::languageCode(0x0465), "di");
  EXPECT_EQ(vxl::languageCode(0x0000), "us");
  EXPECT_EQ(vxl::languageCode(0x0417), "us");  // Romansh is not listed
}

TEST(PlatformInfo, GlEntryPointsOfTheCurrentContext) {
  // With no current GL context, every GLEXT query answers "0".
  EXPECT_EQ(info("GLEXT:glActiveTextureARB"), "0");  // no context yet
  ASSERT_TRUE(vxl::platform::initialiseVideo());
  void* window = vxl::platform::createWindow(64, 64, 0);
  ASSERT_NE(window, nullptr);
  void* context = vxl::platform::createContext(window);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(vxl::platform::makeCurrent(window, context));

  EXPECT_EQ(info("GLEXT:glActiveTextureARB"), "1");
  EXPECT_EQ(info("glext:glActiveTextureARB"), "1");
  EXPECT_EQ(info("GLEXT:glMadeUpEntryPointXYZ"), "0");
  // The GLEXT prefix ignores case, but the entry-point name after the colon does not.
  EXPECT_EQ(info("GLEXT:GLACTIVETEXTUREARB"), "0");  // the name keeps its case
  EXPECT_EQ(info("GLEXT:"), "0");

  // Releases the context before deleting it, and deletes it before destroying its window.
  vxl::platform::makeCurrent(window, nullptr);
  vxl::platform::deleteContext(context);
  vxl::platform::destroyWindow(window);
}

}  // namespace
