// The session commands over the runtime's one session.

#include <vxl/net.h>

#include "net/network_state.h"
#include "values/number_conversion.h"

namespace vxl {

// Each command reaches the runtime session, creating it on first use. Number arguments go through
// integerArgument, and success becomes 1 and failure 0.
int32_t hostSession(double port) { return runtimeSession().host(integerArgument(port)) ? 1 : 0; }

int32_t joinSession(const TextValue& host, double port) {
  return runtimeSession().join(std::string(host.view()), integerArgument(port)) ? 1 : 0;
}

void endSession() { runtimeSession().end(); }

// The name is passed as c_str(), so it ends at its first NUL before the session cuts it to 127
// bytes.
int32_t createLocalPlayer(const TextValue& name) { return runtimeSession().createLocalPlayer(name.c_str()); }

int32_t sendMessage(double from, double to, const TextValue& text) {
  return runtimeSession().sendMessage(integerArgument(from), integerArgument(to), text.view()) ? 1 : 0;
}

// Returns the id when the leave was sent, or 0.
int32_t leaveSession(double player) { return runtimeSession().leave(integerArgument(player)); }

TextValue receiveMessage(double player) {
  // The text ends at the first NUL of the message, like any received text.
  return TextValue(runtimeSession().receiveMessage(integerArgument(player)).c_str());
}

int32_t lastMessageSender() { return runtimeSession().lastSender(); }

int32_t playerCount() { return runtimeSession().playerCount(); }

int32_t playerIdByIndex(double index) { return runtimeSession().playerIdByIndex(integerArgument(index)); }

// The session's NO_DATA answer comes through as an ordinary name text.
TextValue playerNameById(double player) {
  return TextValue(runtimeSession().playerNameById(integerArgument(player)).c_str());
}

int32_t nextLeftPlayer() { return runtimeSession().nextLeftPlayer(); }

// Asking creates the network state if it does not exist yet, and answers 0 then.
int32_t sessionActive() { return runtimeSession().active() ? 1 : 0; }

// Any nonzero integer allows joining and 0 stops accepting new connections.
void allowJoining(double flag) { runtimeSession().allowJoining(integerArgument(flag) != 0); }

}  // namespace vxl
