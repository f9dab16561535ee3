/*
 * The argument list is built for zenity, or for kdialog when zenity is not found. The dialog runs
 * through /bin/sh under a timeout, and the first line it prints is returned as the path. Filters
 * and the starting folder are translated into each program's own syntax.
 */
#include "platform/file_dialog.h"

#include "platform/process.h"
#include "platform/shell_process.h"

namespace vxl::platform {

namespace {

// Patterns are joined with spaces: {"*.png", "*.jpg"} gives "*.png *.jpg".
std::string joined(const std::vector<std::string>& patterns) {
  std::string text;
  for (const std::string& p : patterns) {
    if (!text.empty()) text += ' ';
    text += p;
  }
  return text;
}

std::vector<std::string> zenityArguments(bool open, const std::vector<FileFilter>& filters, const std::string& folder) {
  std::vector<std::string> args{"--file-selection", open ? "--title=Open" : "--title=Save As"};
  if (!open) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  // A trailing slash is added when missing, so "/tmp" is passed as "/tmp/".
  if (!folder.empty()) args.push_back("--filename=" + folder + (folder.back() == '/' ? "" : "/"));
  for (const FileFilter& f : filters) args.push_back("--file-filter=" + f.description + " | " + joined(f.patterns));
  return args;
}

std::vector<std::string> kdialogArguments(bool open, const std::vector<FileFilter>& filters, const std::string& folder) {
  std::vector<std::string> args{open ? "--getopenfilename" : "--getsavefilename", folder.empty() ? "." : folder};
  std::string filter;
  for (const FileFilter& f : filters) {
    if (!filter.empty()) filter += '\n';
    // kdialog takes filters as "patterns|description" lines joined by newlines, for example "*.png
    // *.jpg|Images".
    filter += joined(f.patterns) + "|" + f.description;
  }
  if (!filter.empty()) args.push_back(filter);
  return args;
}

}  // namespace

std::string runFileDialog(bool open, const std::vector<FileFilter>& filters, const std::string& folder,
                          int timeoutSeconds) {
  std::string program = findProgram("zenity");
  std::vector<std::string> dialogArgs;
  if (!program.empty()) {
    dialogArgs = zenityArguments(open, filters, folder);
  } else {
    program = findProgram("kdialog");
    if (program.empty()) return {};
    dialogArgs = kdialogArguments(open, filters, folder);
  }
  // Through the shell so that the toolkit's warnings on standard error stay
  // out of the program's own.
  std::vector<std::string> args{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", program};
  args.insert(args.end(), dialogArgs.begin(), dialogArgs.end());
  ProcessResult result = runProcess(args, {}, timeoutSeconds);
  // A nonzero exit covers a cancel as well as a failure, so both give an empty path.
  if (result.exitCode != 0) return {};
  std::string path = result.output.substr(0, result.output.find('\n'));
  // Only the first line is kept, minus a trailing carriage return.
  if (!path.empty() && path.back() == '\r') path.pop_back();
  return path;
}

}  // namespace vxl::platform
