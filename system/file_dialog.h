#pragma once
// How long the file dialog may stay open before it counts as hung.

namespace vxl {

inline constexpr int kDefaultFileDialogTimeoutSeconds = 3600;
void setFileDialogTimeout(int seconds);

}  // namespace vxl
