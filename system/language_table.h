#pragma once
// The user's language as a two-letter code: the language setting of the
// environment ("en_US.UTF-8", "el_GR", "sr_RS@latin") becomes the Windows
// language identifier it corresponds to (0x0409 for US English), which the
// language table turns into the code that user programs compare.

#include <cstdint>
#include <string>
#include <string_view>

namespace vxl {

// 0 when the setting names no language the runtime knows ("C", "POSIX",
// empty, or an unknown language).
uint16_t languageIdentifier(std::string_view setting);

// The stored code of the table for an identifier, lower-cased, with "el"
// answered as "gr" and "en" as "us"; "us" for identifiers not in the table.
std::string languageCode(uint16_t identifier);

}  // namespace vxl
