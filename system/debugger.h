#pragma once
// Messages for an attached debugger.

#include <string>

namespace vxl {

// Sends "TX" and the text while a debugger is attached; nothing otherwise.
void sendDebuggerText(const std::string& text);

}  // namespace vxl
