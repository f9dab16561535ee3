/*
 * SDL events are mapped onto the few message kinds the runtime acts on. The SDL queue is read and
 * written through SDL_PeepEvents, so peeking and taking see the same oldest event.
 */
#include "platform/events.h"

#include <SDL.h>

namespace vxl::platform {

namespace {

// Both SDL_QUIT and a window close request become Close. Every non-window event is Other.
MessageKind kindOf(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return MessageKind::Close;
  if (event.type != SDL_WINDOWEVENT) return MessageKind::Other;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: return MessageKind::Activate;
    case SDL_WINDOWEVENT_FOCUS_LOST: return MessageKind::Deactivate;
    case SDL_WINDOWEVENT_CLOSE: return MessageKind::Close;
    default: return MessageKind::Other;
  }
}

// The whole event range is scanned, so any event type counts as pending.
bool fetch(WindowMessage& message, SDL_eventaction action) {
  SDL_Event event;
  if (SDL_PeepEvents(&event, 1, action, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
  message.kind = kindOf(event);
  message.eventType = event.type;
  return true;
}

}  // namespace

bool peekMessage(WindowMessage& message) {
  // Only the peek pumps. takeMessage does not pump, so it sees only events already gathered by an
  // earlier pump.
  SDL_PumpEvents();
  return fetch(message, SDL_PEEKEVENT);
}

bool takeMessage(WindowMessage& message) { return fetch(message, SDL_GETEVENT); }

void postMessage(void* window, MessageKind kind) {
  SDL_Event event{};
  // Other has no window event that stands for it, so it is posted as a user event, which kindOf
  // reports back as Other.
  if (kind == MessageKind::Other) {
    event.type = SDL_USEREVENT;
  } else {
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
    event.window.event = kind == MessageKind::Activate     ? SDL_WINDOWEVENT_FOCUS_GAINED
                         : kind == MessageKind::Deactivate ? SDL_WINDOWEVENT_FOCUS_LOST
                                                           : SDL_WINDOWEVENT_CLOSE;
  }
  SDL_PushEvent(&event);
}

}  // namespace vxl::platform
