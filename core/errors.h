#pragma once
// Error state, the error log and the end of the program.

#include <cstdint>
#include <string>

namespace vxl {

class TextValue;

// errorLine = currentLine; errorCode = code (truncated). Returns code.
double setErrorCode(double code);
void clearErrorCode();

// The text of an error code: "success", "no such file", "out of memory",
// "out of bounds", "out of data", else "unknown error".
const char* errorCodeText(int32_t code);

// Sets the code and ends the program (exit code 0). Never returns.
[[noreturn]] void raiseRuntimeError(int32_t code);

// Debugger report, the quit hook once, shutdown(), exit(0). Defined by the
// runtime layer (runtime/end_program.cpp), which orchestrates the shutdown.
[[noreturn]] void endProgram();

// "ErrorLog.txt" in the temporary folder.
std::string errorLogPath();

// Appends text and CR LF to the error log; silently drops the line when the
// file cannot be opened in five attempts.
void appendLogLine(const char* text);
// Appends a whole number as one log line.
void appendLogNumber(int64_t value);

// Releases every runtime object in the shutdown order; a second call finds
// nothing left to release. Defined by the runtime layer (runtime/shutdown.cpp).
void shutdown();

}  // namespace vxl
