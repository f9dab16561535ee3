#pragma once
// Modal message boxes. With the environment variable VXL_NO_MESSAGE_BOX=1 a
// message box becomes one line on standard error instead, so that automated
// runs never wait for a click.

namespace vxl::platform {

// `caption` and `text` are Windows-1252 bytes; "\n" breaks lines.
void showWarningBox(const char* caption, const char* text);

}  // namespace vxl::platform
