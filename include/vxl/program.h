#pragma once
// What a user program defines, and how it hands itself to the runtime.
//
// A user program provides a settings routine, a main routine and a registry
// of functions that the runtime and the call-by-name command find by name,
// gathered in one `vxlUserProgram` object:
//
//   static void settings(vxl::ProjectSettings& s) { s.windowWidth = 640; ... }
//   [[noreturn]] static void run() { for (;;) vxl::presentFrame(); }
//   static void onQuit() { ... }
//   static const vxl::UserFunction functions[] = {{onQuit, "VXL_ON_QUIT"}, {nullptr, nullptr}};
//   const vxl::UserProgram vxlUserProgram = {settings, run, functions};
//
// Linking the `vexlang_main` library supplies `main()`, which calls
// `runProgram` with that object. The runtime looks up "VXL_WIN32_MSG" (called
// for every window message) and "VXL_ON_QUIT" (called once when the program
// ends).

#include <cstdint>

#include <vxl/text_value.h>

namespace vxl {

// Filled by the settings routine before start-up; start-up reads it once.
// The set-screen command stores its arguments back here.
struct ProjectSettings {
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t frameRate = 0;           // frames per second; <= 0: at most one frame per 2 ms
  int32_t fullscreen = 0;          // start in a full-screen display mode
  int32_t multisampleSamples = 0;  // samples per pixel; 0: no multisampling
  int32_t debugMode = 0;           // built for the debugger: no automatic pause, end-of-program report
  int32_t hidePointer = 0;         // take the mouse exclusively and hide the pointer
  TextValue title;                 // window title
};

// One registry entry; the registry ends with the first entry whose function is null.
struct UserFunction {
  void (*function)();
  const char* name;
};

struct UserProgram {
  void (*settings)(ProjectSettings& settings);
  void (*main)();                  // never returns; the program ends through the runtime
  const UserFunction* functions;   // may be null: no user functions
};

// The runtime's main entry: stores the command line, runs the settings
// routine, starts up, then runs the main routine. Does not return.
[[noreturn]] void runProgram(int argc, char** argv, const UserProgram& program);

// The first registry entry named exactly `name` (case-sensitive), or null.
using UserFunctionPointer = void (*)();
UserFunctionPointer lookupUserFunction(const char* name);

}  // namespace vxl

// Defined by every user program; `vexlang_main` passes it to `vxl::runProgram`.
extern const vxl::UserProgram vxlUserProgram;
