#pragma once
// The window message queue. Every event of the toolkit is a message; the
// runtime's window procedure acts on the few kinds named here and passes the
// rest to the default handling (which does nothing for them).

#include <cstdint>

namespace vxl::platform {

enum class MessageKind {
  Activate,    // the window got the keyboard focus
  Deactivate,  // the window lost the keyboard focus
  Close,       // the user asked to close the window or quit the program
  Other,
};

struct WindowMessage {
  MessageKind kind = MessageKind::Other;
  uint32_t eventType = 0;  // the toolkit's own event number
};

// Gathers pending events and copies the oldest into `message`, leaving it
// queued. False when the queue is empty.
bool peekMessage(WindowMessage& message);
// Removes the oldest event from the queue into `message`. False when empty.
bool takeMessage(WindowMessage& message);

// Queues a message of the given kind for `window`, as the system would.
void postMessage(void* window, MessageKind kind);

}  // namespace vxl::platform
