/*
 * Maps a locale setting string to a 16-bit language identifier, and maps an identifier back to a
 * short stored code. languageIdentifier splits the setting into language, country and modifier,
 * and settles a few languages by name or modifier. It then looks for an exact language and country
 * pair in kVariants, and otherwise falls back to kLanguages. languageCode lower-cases the code of
 * the first kLanguageTable entry that lists the identifier. Every table is constant and searched
 * linearly, so the first matching entry wins.
 */
#include "system/language_table.h"

#include <initializer_list>


namespace vxl {

namespace {

// ASCII-only case mapping that does not depend on the C locale; bytes outside A–Z or a–z, UTF-8
// bytes included, pass through unchanged.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// One stored code with every identifier that answers to it; an identifier listed under two codes
// would only ever be found under the earlier one.
struct StoredCode {
  const char* code;
  std::initializer_list<uint16_t> identifiers;
};

const StoredCode kLanguageTable[] = {
    {"AR", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01,
            0x3001, 0x3401, 0x3801, 0x3C01, 0x4001}},
    {"BG", {0x0402}},
    {"CA", {0x0403}},
    {"CH", {0x0404, 0x0804}},
    {"CS", {0x0405}},
    {"DA", {0x0406}},
    {"DE", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {"EL", {0x0408}},
    {"UK", {0x0409, 0x0422}},
    {"ES", {0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A,
            0x300A, 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
    {"FI", {0x040B}},
    {"FR", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {"HE", {0x040D}},
    {"HU", {0x040E}},
    {"IS", {0x040F}},
    {"IT", {0x0410, 0x0810}},
    {"JP", {0x0411}},
    {"KO", {0x0412}},
    {"NL", {0x0413, 0x0813}},
    {"NO", {0x0414, 0x0814}},
    {"PL", {0x0415}},
    {"PT", {0x0416, 0x0816}},
    {"RO", {0x0418}},
    {"RU", {0x0419}},
    {"HR", {0x041A}},
    {"SK", {0x041B}},
    {"SQ", {0x041C}},
    {"SV", {0x041D, 0x081D}},
    {"TH", {0x041E}},
    {"TR", {0x041F}},
    {"UR", {0x0420, 0x0820}},
    {"IN", {0x0421}},
    {"BE", {0x0423, 0x0445}},
    {"SL", {0x0424}},
    {"ET", {0x0425}},
    {"LV", {0x0426}},
    {"LT", {0x0427, 0x0827}},
    {"FA", {0x0429}},
    {"VI", {0x042A}},
    {"HY", {0x042B}},
    {"AZ", {0x042C, 0x082C}},
    {"EU", {0x042D}},
    {"MK", {0x042F}},
    {"AF", {0x0436}},
    {"KA", {0x0437, 0x044B}},
    {"FO", {0x0438}},
    {"HI", {0x0439}},
    {"MS", {0x043E, 0x083E}},
    {"KK", {0x043F}},
    {"KY", {0x0440}},
    {"SW", {0x0441}},
    {"UZ", {0x0443, 0x0843}},
    {"TT", {0x0444}},
    {"PA", {0x0446}},
    {"GU", {0x0447}},
    {"OR", {0x0448}},
    {"TA", {0x0449}},
    {"TE", {0x044A}},
    {"MA", {0x044C, 0x044E}},
    {"AS", {0x044D}},
    {"SA", {0x044F}},
    {"MO", {0x0450}},
    {"GL", {0x0456}},
    {"KN", {0x0457}},
    {"SY", {0x045A}},
    {"DI", {0x0465}},
    {"EN", {0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09, 0x3009,
            0x3409}},
    {"SR", {0x081A, 0x0C1A}},
    {"ZH", {0x0C04, 0x1004, 0x1404}},
};

// Language of the setting -> primary language number of the identifier.
struct Language {
  const char* name;
  uint16_t primary;
};

// A primary number is OR-ed into 0x0400, so "fr" (0x0C) gives 0x040C; names sharing a number, such
// as "no" and "nb", yield the same identifier.
const Language kLanguages[] = {
    {"ar", 0x01},  {"bg", 0x02},  {"ca", 0x03},  {"zh", 0x04},  {"cs", 0x05},  {"da", 0x06},
    {"de", 0x07},  {"el", 0x08},  {"en", 0x09},  {"es", 0x0A},  {"fi", 0x0B},  {"fr", 0x0C},
    {"he", 0x0D},  {"iw", 0x0D},  {"hu", 0x0E},  {"is", 0x0F},  {"it", 0x10},  {"ja", 0x11},
    {"ko", 0x12},  {"nl", 0x13},  {"no", 0x14},  {"nb", 0x14},  {"nn", 0x14},  {"pl", 0x15},
    {"pt", 0x16},  {"rm", 0x17},  {"ro", 0x18},  {"ru", 0x19},  {"hr", 0x1A},  {"sr", 0x1A},
    {"bs", 0x1A},  {"sk", 0x1B},  {"sq", 0x1C},  {"sv", 0x1D},  {"th", 0x1E},  {"tr", 0x1F},
    {"ur", 0x20},  {"id", 0x21},  {"in", 0x21},  {"uk", 0x22},  {"be", 0x23},  {"sl", 0x24},
    {"et", 0x25},  {"lv", 0x26},  {"lt", 0x27},  {"tg", 0x28},  {"fa", 0x29},  {"vi", 0x2A},
    {"hy", 0x2B},  {"az", 0x2C},  {"eu", 0x2D},  {"mk", 0x2F},  {"af", 0x36},  {"ka", 0x37},
    {"fo", 0x38},  {"hi", 0x39},  {"mt", 0x3A},  {"ga", 0x3C},  {"ms", 0x3E},  {"kk", 0x3F},
    {"ky", 0x40},  {"sw", 0x41},  {"tk", 0x42},  {"uz", 0x43},  {"tt", 0x44},  {"bn", 0x45},
    {"pa", 0x46},  {"gu", 0x47},  {"or", 0x48},  {"ta", 0x49},  {"te", 0x4A},  {"kn", 0x4B},
    {"ml", 0x4C},  {"as", 0x4D},  {"mr", 0x4E},  {"sa", 0x4F},  {"mn", 0x50},  {"gl", 0x56},
    {"kok", 0x57}, {"syr", 0x5A}, {"dv", 0x65},
};

// Country variants whose identifier differs from the language's first one.
struct Variant {
  const char* language;
  const char* country;
  uint16_t identifier;
};

// Consulted before kLanguages and only on an exact match of both parts, so a setting without a
// country never matches here.
const Variant kVariants[] = {
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009},
    {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "JM", 0x2009},
    {"en", "BZ", 0x2809}, {"en", "TT", 0x2C09}, {"en", "ZW", 0x3009}, {"en", "PH", 0x3409},
    {"en", "IN", 0x4009}, {"en", "MY", 0x4409}, {"en", "SG", 0x4809},
    {"zh", "TW", 0x0404}, {"zh", "CN", 0x0804}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"zh", "MO", 0x1404},
    {"ar", "SA", 0x0401}, {"ar", "IQ", 0x0801}, {"ar", "EG", 0x0C01}, {"ar", "LY", 0x1001},
    {"ar", "DZ", 0x1401}, {"ar", "MA", 0x1801}, {"ar", "TN", 0x1C01}, {"ar", "OM", 0x2001},
    {"ar", "YE", 0x2401}, {"ar", "SY", 0x2801}, {"ar", "JO", 0x2C01}, {"ar", "LB", 0x3001},
    {"ar", "KW", 0x3401}, {"ar", "AE", 0x3801}, {"ar", "BH", 0x3C01}, {"ar", "QA", 0x4001},
    {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", "LU", 0x1007},
    {"de", "LI", 0x1407},
    {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "GT", 0x100A}, {"es", "CR", 0x140A},
    {"es", "PA", 0x180A}, {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A}, {"es", "CO", 0x240A},
    {"es", "PE", 0x280A}, {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A}, {"es", "CL", 0x340A},
    {"es", "UY", 0x380A}, {"es", "PY", 0x3C0A}, {"es", "BO", 0x400A}, {"es", "SV", 0x440A},
    {"es", "HN", 0x480A}, {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A},
    {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C},
    {"it", "CH", 0x0810}, {"nl", "BE", 0x0813}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816},
    {"sv", "FI", 0x081D}, {"lt", "LT", 0x0427}, {"ur", "IN", 0x0820}, {"ms", "BN", 0x083E},
    {"hr", "HR", 0x041A}, {"hr", "BA", 0x101A}, {"sr", "RS", 0x0C1A}, {"sr", "ME", 0x0C1A},
    {"sr", "BA", 0x1C1A}, {"bs", "BA", 0x141A},
};

}  // namespace

// Example: "en_US.UTF-8" loses ".UTF-8", splits into "en" and "US" and finds the variant 0x0409;
// "fr" alone has no country and falls through to 0x040C.
uint16_t languageIdentifier(std::string_view setting) {
  // language[_COUNTRY][.codeset][@modifier]
  std::string_view modifier;
  // The modifier is cut off first because it follows the codeset; cutting at the dot first would
  // throw it away with the codeset.
  if (size_t at = setting.find('@'); at != std::string_view::npos) {
    modifier = setting.substr(at + 1);
    setting = setting.substr(0, at);
  }
  if (size_t dot = setting.find('.'); dot != std::string_view::npos) setting = setting.substr(0, dot);
  std::string_view language = setting, country;
  // Underscore and hyphen both separate the country, so "pt-BR" and "pt_BR" both give 0x0416;
  // everything after the first separator counts as the country.
  if (size_t bar = setting.find_first_of("_-"); bar != std::string_view::npos) {
    language = setting.substr(0, bar);
    country = setting.substr(bar + 1);
  }
  // Language is compared in lower case and country in upper case, as spelled in the tables; the
  // modifier is not case-folded, so "Latin" does not count as "latin".
  std::string lowerLanguage(language), upperCountry(country);
  for (char& c : lowerLanguage) c = asciiLower(c);
  for (char& c : upperCountry) c = asciiUpper(c);

  // The Norwegian written forms and Serbian's scripts are told apart by
  // the language name or the modifier rather than the country.
  if (lowerLanguage == "nn") return 0x0814;
  // Serbian returns before the variant table and is chosen only by modifier and whether the
  // country is BA: "sr_BA@latin" gives 0x181A, "sr" alone 0x0C1A.
  if (lowerLanguage == "sr")
    return modifier == "latin" ? (upperCountry == "BA" ? 0x181A : 0x081A) : (upperCountry == "BA" ? 0x1C1A : 0x0C1A);
  if (lowerLanguage == "uz" && modifier == "cyrillic") return 0x0843;
  if (lowerLanguage == "az" && modifier == "cyrillic") return 0x082C;

  for (const Variant& v : kVariants)
    if (lowerLanguage == v.language && upperCountry == v.country) return v.identifier;
  for (const Language& l : kLanguages)
    if (lowerLanguage == l.name) return static_cast<uint16_t>(0x0400 | l.primary);
  // No match, which includes an empty or "C" setting, yields 0, and languageCode answers that with
  // "us".
  return 0;
}

// The "US" default stands when no entry lists the identifier, so 0 and unknown identifiers come
// back as "us".
std::string languageCode(uint16_t identifier) {
  std::string code = "US";
  for (const StoredCode& entry : kLanguageTable) {
    bool listed = false;
    for (uint16_t id : entry.identifiers) listed = listed || id == identifier;
    if (listed) {
      code = entry.code;
      break;
    }
  }
  // Lower-casing happens before the renaming checks: 0x0408 finds "EL" and is answered as "gr",
  // and 0x0809 finds "EN" and is answered as "us".
  for (char& c : code) c = asciiLower(c);
  if (code == "el") return "gr";
  if (code == "en") return "us";
  return code;
}

}  // namespace vxl
