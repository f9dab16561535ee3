#pragma once
// The desktop's file dialog, shown by its dialog program (zenity, else
// kdialog) in a process of its own, so that a dialog that crashes or hangs
// cannot take the program with it.

#include <string>
#include <utility>
#include <vector>

namespace vxl::platform {

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.png", "*"
};

// The chosen path, or empty when the user cancelled, no dialog program is
// installed, or the dialog failed or outlived `timeoutSeconds`.
std::string runFileDialog(bool open, const std::vector<FileFilter>& filters, const std::string& folder,
                          int timeoutSeconds);

}  // namespace vxl::platform
