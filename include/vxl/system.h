#pragma once
// System services: platform information, calling user functions by name,
// functions of external libraries, debugger output, the standard streams and
// a console, running other programs, file dialogs and movies.
// Integer parameters arrive as doubles and are truncated toward zero.

#include <vxl/text_value.h>

namespace vxl {

// ---- Platform information ----

// Answers a question about the machine or the build. Keys (any letter case):
//   ""                 "LINUX", the platform the program runs on
//   "GLEXT:name"       "1" if the current GL context has the entry point
//                      `name` (case as given), else "0"
//   "ID"               this machine's identifier, eight upper-case hex digits
//   "DEVICE"           "DESKTOP"
//   "TIME"             local time as "2010-03-07 09:05:03"
//   "BATTERY"          battery charge in percent, "255" without a battery
//   "COMPILED"         the build stamp, e.g. "Mar 15 2010-14:59:05"
//   "HOSTID"           eight hex digits identifying the machine that built it
//   "LOCALE"           the user's language as two letters ("de", "fr",
//                      "uk" for US English, "us" for the other English
//                      variants and unknown languages, "gr" for Greek)
// Any other key answers "NO_DATA".
TextValue platformInfo(const TextValue& key);

// ---- User functions, external libraries, debugger ----

// Calls the user function registered under exactly this name (letter case
// counts). 1 if it was found and called, else 0.
double callByName(const TextValue& name);
// Calls the user's "VXL_WIN32_MSG" function, if there is one.
void callMessageHook();
// Sends "TX" and the text to an attached debugger (standard error while the
// process is traced); nothing without one.
void debugOutput(const TextValue& text);
// 0 does nothing; any other value tells the debugger "Assertion: Value = n"
// and ends the program with error 21.
void debugAssert(double value);
// With a debugger attached: sends "BP" and the number in lower-case hex,
// hides the window until the next frame (programs built for the debugger)
// and returns 1. Without one returns 0 and does nothing.
double breakpoint(double number);

// Binds `functionName` of the library `moduleName`. The module name is
// lower-cased in place (A-Z only) and each library is loaded once; loaded
// libraries are released when the process exits, in load order. Null when
// the library or the function is missing.
void* bindExternal(TextValue& moduleName, const char* functionName);

// ---- Standard streams and console ----

// When standard output is not a terminal, opens a terminal window and
// connects standard input and output to it; otherwise does nothing.
void openConsole();
void writeStandardOutput(const TextValue& text);  // no line break added
void writeStandardError(const TextValue& text);
// One line of standard input without its line feed, at most 4,094 bytes
// (a longer line comes back in pieces); empty at the end of the input.
TextValue readStandardInput();

// ---- Other programs and file dialogs ----

// Runs the command line through the shell (/bin/sh -c). The program gets
// the standard streams but none of the runtime's other files. With `wait`
// non-zero waits for it and stores its exit code (0..255; 128 + n when
// ended by signal n) in `exitCode`; otherwise `exitCode` is 0 and the
// program is reaped by the runtime when it ends. `show` has no effect: the
// program opens whatever windows it opens. 1 if started, else 0.
double runCommand(const TextValue& commandLine, double wait, double show, double& exitCode);

// Asks for a file name with the desktop's open (non-zero) or save (0)
// dialog. The filter holds description and pattern pairs separated by "|"
// ("Pictures|*.png;*.bmp|All files|*.*|"). The answer uses "/"; "NO_FILE"
// when cancelled or when no dialog can be shown.
TextValue fileDialog(double open, const TextValue& filter);

// ---- Movies ----

// Plays a movie fitted and centred in the window until it ends or a key
// gives a new character or a mouse button goes down. 0 when played, 3 when
// the file is missing or cannot be played.
double playMovie(const TextValue& fileName);
// The same, starting over at the end until skipped.
double playMovieLooping(const TextValue& fileName);

// A movie playing in a window of its own beside the program's, restarted
// when it ends if `loop` is non-zero (at the earliest 500 ms after each
// start). A missing or unplayable file gives no movie.
void startBackgroundMovie(const TextValue& fileName, double loop);
void stopBackgroundMovie();
void restartBackgroundMovie();
void setBackgroundMovieVolume(double volume);  // 0 .. 1
double backgroundMoviePlaying();               // 1 or 0

}  // namespace vxl
