#pragma once
// A German locale switched on for the lifetime of the object, so that tests
// can show that number conversions ignore a decimal comma. The locale is
// compiled into a private folder because the machine may have none.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vxl::test {

class CommaLocale {
 public:
  CommaLocale() : folder_(std::filesystem::temp_directory_path() / "vxl-comma-locale") {
    std::filesystem::create_directories(folder_);
    std::string command =
        "localedef -i de_DE -f UTF-8 -c " + (folder_ / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
    setenv("LOCPATH", folder_.c_str(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::filesystem::path folder_;
  bool active_ = false;
};

}  // namespace vxl::test
