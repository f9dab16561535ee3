// A program with its media in an appended pack finds them with no file
// beside it, whatever the working directory it is started from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(AppendedPack, CarriesTheStripToAnEmptyFolder) {
  const fs::path folder = fs::temp_directory_path() / "vxl-pack-probe";
  fs::remove_all(folder);
  fs::create_directories(folder / "elsewhere");
  const fs::path program = folder / "pack_probe";
  fs::copy_file(PACK_PROBE_PATH, program);

  // Started from another folder; the runtime changes to its own.
  const std::string script = "cd \"$FOLDER/elsewhere\" && \"$PROGRAM\"";
  vxl::platform::ProcessResult result = vxl::platform::runProcess(
      {"/bin/sh", "-c", script},
      {{"FOLDER", folder.string()}, {"PROGRAM", program.string()}, {"TMPDIR", folder.string()},
       {"VXL_NO_MESSAGE_BOX", "1"}},
      60);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("loaded 1 size 182 x 182\n"), std::string::npos) << result.output;
  fs::remove_all(folder);
}

}  // namespace
