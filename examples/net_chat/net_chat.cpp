// net_chat: a chat between two or more instances on this machine. The first
// instance hosts a session on port 27910; the ones started after it find
// the port taken and join it on 127.0.0.1 (or pass "join" to join at once).
// Type a line and press Enter to send it to everybody; Enter on an empty
// line shows what arrived meanwhile. Escape ends the chat.

#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/net.h>
#include <vxl/program.h>
#include <vxl/values.h>

namespace {

constexpr double kWidth = 480, kHeight = 320, kLineHeight = 16;
constexpr size_t kHistoryLines = 15;

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = static_cast<int32_t>(kWidth);
  s.windowHeight = static_cast<int32_t>(kHeight);
  s.frameRate = 60;
  s.title = "net_chat";
}

std::vector<std::string> history;

void addLine(const std::string& line) {
  history.push_back(line);
  if (history.size() > kHistoryLines) history.erase(history.begin());
}

void drawScreen(const std::string& status) {
  vxl::printText(status.c_str(), 8, 4);
  for (size_t i = 0; i < history.size(); ++i) vxl::printText(history[i].c_str(), 8, 28 + kLineHeight * i);
  vxl::printText(">", 8, kHeight - 24);
}

[[noreturn]] void run() {
  vxl::setAutoPause(0);  // the chat goes on while another window has the focus
  std::string commandLine = vxl::commandLineText().c_str();
  bool hosting = commandLine.find(" join") == std::string::npos && vxl::hostSession(0) == 1;
  if (!hosting && vxl::joinSession("127.0.0.1", 0) != 1) {
    addLine("no session to join on 127.0.0.1:27910");
    for (;;) {
      drawScreen("net_chat: offline");
      vxl::presentFrame();
    }
  }
  int32_t me = vxl::createLocalPlayer(hosting ? "host" : "guest");
  std::string role = hosting ? "hosting" : "joined";
  bool hostGone = false;
  addLine("you are player " + std::to_string(me) + "; Escape ends the chat");

  for (;;) {
    for (vxl::TextValue text = vxl::receiveMessage(me); !text.empty(); text = vxl::receiveMessage(me)) {
      std::string sender = vxl::playerNameById(vxl::lastMessageSender()).c_str();
      addLine(sender + ": " + text.c_str());
    }
    for (int32_t left = vxl::nextLeftPlayer(); left != 0; left = vxl::nextLeftPlayer())
      addLine("player " + std::to_string(left) + " left");
    if (!vxl::sessionActive() && !hostGone) {
      hostGone = true;
      addLine("the host has gone");
    }

    std::string status = "net_chat: " + role + " on port 27910, " + std::to_string(vxl::playerCount()) + " players";
    drawScreen(status);
    vxl::TextValue line;
    vxl::inputText(line, 24, kHeight - 24);
    if (line.empty()) continue;
    if (vxl::sendMessage(me, 0, line) == 1)
      addLine(std::string("me: ") + line.c_str());
    else
      addLine("not sent");
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
