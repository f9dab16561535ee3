/*
 * Answers a platform query named by a case-insensitive key. It returns fixed strings, the local
 * time, a machine identifier, the battery level, the build stamp, whether a GL entry point exists,
 * or the user's language code through the language table. Unknown keys give "NO_DATA".
 */
#include <ctime>
#include <string>

#include <vxl/system.h>

#include "platform/system_info.h"
#include "system/language_table.h"

// The build stamp and the build host's identifier come from the build
// configuration (system/CMakeLists.txt).
#if !defined(VXL_BUILD_DATE) || !defined(VXL_BUILD_TIME) || !defined(VXL_BUILD_HOST_ID)
#error "the build stamp is missing"
#endif

namespace vxl {

namespace {

constexpr uint32_t kMachineIdMask = 0x3C5A91E7u;
constexpr uint32_t kDefaultSerial = 0xFA17EDu;

// Pads to two digits for the time text, so 7 becomes "07".
TextValue twoDigits(int value) {
  TextValue text;
  if (value < 10) text = "0";
  text += integerText(value);
  return text;
}

TextValue localTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return integerText(parts.tm_year + 1900) + "-" + twoDigits(parts.tm_mon + 1) + "-" +
         twoDigits(parts.tm_mday) + " " + twoDigits(parts.tm_hour) + ":" + twoDigits(parts.tm_min) +
         ":" + twoDigits(parts.tm_sec);
}

// The serial, XORed with the mask, is written as eight hex digits with the least significant byte
// first: 0x12345678 becomes "78563412".
TextValue machineIdText() {
  uint32_t serial = kDefaultSerial;
  platform::machineSerial(serial);
  serial ^= kMachineIdMask;
  static const char kHex[] = "0123456789ABCDEF";
  char text[9];
  for (int i = 0; i < 4; ++i) {  // least significant byte first
    const unsigned byte = (serial >> (8 * i)) & 0xFF;
    text[2 * i] = kHex[byte >> 4];
    text[2 * i + 1] = kHex[byte & 15];
  }
  text[8] = '\0';
  return text;
}

}  // namespace

TextValue platformInfo(const TextValue& key) {
  std::string upper(key.view());
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);

  // An empty key answers with the platform name.
  if (upper.empty()) return "LINUX";
  // The prefix matches in any case, but the entry point name is taken from the original key with
  // its case kept.
  if (upper.size() >= 6 && upper.compare(0, 6, "GLEXT:") == 0)
    return platform::glEntryPointExists(key.c_str() + 6) ? "1" : "0";
  if (upper == "ID") return machineIdText();
  if (upper == "DEVICE") return "DESKTOP";
  if (upper == "TIME") return localTimeText();
  if (upper == "BATTERY") return numberText(platform::batteryPercent());
  if (upper == "COMPILED") return VXL_BUILD_DATE "-" VXL_BUILD_TIME;
  if (upper == "HOSTID") return VXL_BUILD_HOST_ID;
  if (upper == "LOCALE")
    return languageCode(languageIdentifier(platform::userLanguageSetting())).c_str();
  return "NO_DATA";
}

}  // namespace vxl
