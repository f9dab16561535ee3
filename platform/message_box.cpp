/*
 * Converts the caption and text from Windows-1252 to UTF-8 and shows an SDL warning box. When
 * boxes are disabled or SDL cannot show one, the message goes to stderr as one line.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text_encoding.h"

namespace vxl::platform {

namespace {

bool messageBoxesDisabled() {
  const char* value = std::getenv("VXL_NO_MESSAGE_BOX");
  // Only the exact value "1" disables boxes.
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void showWarningBox(const char* caption, const char* text) {
  std::string body = windowsToUtf8(text);
  if (!messageBoxesDisabled() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, windowsToUtf8(caption).c_str(), body.c_str(), nullptr) == 0)
    return;
  for (char& c : body)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "%s %s\n", windowsToUtf8(caption).c_str(), body.c_str());
  std::fflush(stderr);
}

}  // namespace vxl::platform
