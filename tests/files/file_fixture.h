#pragma once
// A private scratch directory per test, and small helpers to fill it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/runtime_state.h"
#include "files/pack_resolver.h"

namespace vxl::test {

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vxl-files-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    for (char& c : name)
      if (c == '/') c = '-';
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    active() = root_;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    return write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories((root_ / name).parent_path());
    std::ofstream out(root_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : root_ / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

  // The scratch directory of the running test, for child processes of death
  // tests, which end without TearDown.
  static std::filesystem::path& active() {
    static std::filesystem::path path;
    return path;
  }
  static void removeActive() {
    std::error_code ignored;
    std::filesystem::remove_all(active(), ignored);
  }

  std::filesystem::path root_;
};

// The scratch directory as the working directory of the commands under test,
// with a clear error code; the resolvers they created are released after.
class ScratchWorkingDirectory : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    std::filesystem::current_path(root_);
    runtime.errorCode = 0;
  }
  void TearDown() override {
    destroyPackResolvers();
    ScratchDirectory::TearDown();
  }
};

// Bytes that compress somewhat, like real media: runs mixed with noise.
inline std::vector<uint8_t> mediaLikeBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 512);
  return bytes;
}

}  // namespace vxl::test
