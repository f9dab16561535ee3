#pragma once
// Files: eight numbered file channels, whole-file commands, the INI store, the
// line store, directory listings and text splitting.
//
// Every name may use "/" or "\" between directories, and is found even when
// its letter case differs from the file's. A file that is not on disk is
// looked up in the pack carried by the executable; "mem://" names read a
// block of memory like a file. Integer parameters arrive as doubles and are
// truncated toward zero. Failures set the error code (0 when a command
// starts, 3 "no such file" when it fails); a channel number outside 0 to 7
// ends the program with runtime error 7, a read or write that fails with
// runtime error 3.

#include <cstdint>

#include <vxl/text_value.h>
#include <vxl/value_array.h>

namespace vxl {

// ---- File channels 0 to 7 ----

// mode >= 1 reads (disk file, pack entry or memory file), mode 0 creates the
// file anew, mode < 0 appends (creating a missing file). Closes what the
// channel held first. 1 when open, else 0 with error code 3.
int32_t openFile(double channel, const TextValue& name, double mode);
void closeFile(double channel);
// The lowest channel without a disk file (one reading memory counts as
// free), or -1.
int32_t findFreeChannel();
// 1 when the read position has reached the size the file had when opened.
int32_t endOfFile(double channel);
// The read position; writes do not move it.
int32_t filePosition(double channel);
// mode 0: from the start; mode > 0: from the position; mode < 0: from the end.
// A position before the start becomes 0.
void seekFile(double channel, double distance, double mode);

// Little-endian values. On a memory file a read at the end yields the bytes
// that remain, the missing high-order bytes 0; on a disk file a short read is
// runtime error 3.
int32_t readByte(double channel);             // -128 to 127
int32_t readUnsignedByte(double channel);     // 0 to 255
int32_t readShort(double channel);            // -32768 to 32767
int32_t readUnsignedShort(double channel);    // 0 to 65535
int32_t readInt(double channel);
int32_t readUnsignedInt(double channel);      // the same bits as readInt
double readDouble(double channel);
double readSingle(double channel);
// length bytes, the text ending at the first NUL; length < 1 reads nothing.
TextValue readText(double channel, double length);
// The bytes up to the next line feed (a carriage return before it dropped),
// at most 1024; a longer line comes in pieces of 1024 bytes. Reading at the
// end of the file is runtime error 3.
TextValue readLine(double channel);
double readNumberLine(double channel);
int32_t readIntegerLine(double channel);

void writeByte(double channel, double value);
void writeUnsignedByte(double channel, double value);
void writeShort(double channel, double value);
void writeUnsignedShort(double channel, double value);
void writeInt(double channel, double value);
void writeUnsignedInt(double channel, double value);
void writeDouble(double channel, double value);
void writeSingle(double channel, double value);
void writeText(double channel, const TextValue& text);        // no terminator
void writeLine(double channel, const TextValue& text);        // then CR LF
void writeNumberLine(double channel, double value);           // numberText, CR LF
void writeIntegerLine(double channel, double value);          // integerText, CR LF

// ---- Whole files ----

// Bytes in the file (a memory file: the size in its name); 0 and error code
// 3 when it cannot be opened.
int32_t fileSize(const TextValue& name);
int32_t fileExists(const TextValue& name);
int32_t directoryExists(const TextValue& name);
// Error code 3 when the source cannot be read or the destination created; a
// copy that fails midway leaves no destination.
void copyFile(const TextValue& source, const TextValue& destination);
int32_t deleteFile(const TextValue& name);
int32_t createDirectory(const TextValue& name);  // one level
// With "/" separators and a trailing "/".
TextValue currentDirectory();
int32_t setCurrentDirectory(const TextValue& name);
// Turns every "\" into "/" in place; returns the length.
int32_t toForwardSlashes(TextValue& path);

// Points the runtime at other packs: one for loaders and channels, one for
// callers that need real files (usually both the same).
void setPackFiles(const TextValue& memoryPack, const TextValue& filePack);

// ---- INI files: one open at a time ----

// Writes the previous INI file back if it was changed, then reads this one
// (from disk or the pack). Lines "[section]", "key = value" and "; comment";
// entries before the first section belong to the section "".
void openIniFile(const TextValue& name);
// Section and key ignore ASCII case; "NO_DATA" when there is no such entry.
TextValue getIniValue(const TextValue& section, const TextValue& key);
// Adds or changes an entry; an empty key does nothing. The file is written
// when another INI file is opened or the program ends.
void putIniValue(const TextValue& section, const TextValue& key, const TextValue& value);

// ---- Line files: lines 0 to 255 of one file at a time ----

// The line without trailing control bytes; "NO_DATA" for an empty line or a
// line number outside 0 to 255 (error code 7), "NO_FILE" when the file
// cannot be read. Naming another file writes the previous one back if lines
// were put into it.
TextValue getFileLine(const TextValue& file, double line);
void getFileLineAsNumber(const TextValue& file, double line, double& variable);
void getFileLineAsInteger(const TextValue& file, double line, double& variable);
// Stores the text (at most 1023 bytes) as the line; 7 and error code 7 for a
// line number outside 0 to 255, else 0.
int32_t putFileLine(const TextValue& file, double line, const TextValue& text);
int32_t putFileLineNumber(const TextValue& file, double line, double number);

// ---- Listings and words ----

// The entries of the current directory: every directory (with "." and ".."),
// then the files matching the pattern, each group sorted ignoring case.
// Returns files + 65536 x directories.
int32_t listFiles(const TextValue& pattern, ValueArray<TextValue>& names);
// "*" matches any run of bytes, "?" one byte other than ".", letters ignore
// ASCII case; "*.*" matches everything.
int32_t wildcardMatch(const TextValue& pattern, const TextValue& name);
// The words of the text between bytes of the delimiter set; returns their
// number.
int32_t splitText(const TextValue& text, ValueArray<TextValue>& words, const TextValue& delimiters);

}  // namespace vxl
