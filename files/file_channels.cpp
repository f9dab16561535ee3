// The eight file channels: open, close, seek, and every read and write form.

#include "files/file_channels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include <vxl/files.h>

#include "core/errors.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Error 3 covers a channel with no usable file or a transfer that came up short; error 7 covers a
// channel number outside 0..7.
constexpr int kRuntimeErrorNoFile = 3;
constexpr int kRuntimeErrorBadChannel = 7;

// Channels keep their stream between calls until they are closed, reopened or shut down by
// closeAllChannels.
std::array<ByteStream, 8> channels;

ByteStream& channelAt(double number) {
  // A negative number wraps to a large unsigned value, so the one check against 7 rejects both
  // ends: -1 becomes 4294967295 and raises error 7.
  auto index = static_cast<uint32_t>(integerArgument(number));
  if (index > 7) raiseRuntimeError(kRuntimeErrorBadChannel);
  return channels[index];
}

// Reads w bytes into a zeroed value. A memory file never fails: what is
// missing at the end reads as 0.
uint64_t readValue(double channelNumber, int32_t w) {
  ByteStream& channel = channelAt(channelNumber);
  uint8_t bytes[8] = {};
  if (!channel.read(bytes, w)) {
    // A disk file that delivers fewer than w bytes is an error. A memory file returns false only
    // when the position is already past the end, and then the value reads as 0.
    if (!channel.isMemoryFile()) raiseRuntimeError(kRuntimeErrorNoFile);
    std::memset(bytes, 0, sizeof bytes);
  }
  uint64_t value = 0;
  // The bytes are assembled little-endian from the highest index down: bytes 0x34, 0x12 with w 2
  // give 0x1234.
  for (int i = w - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void writeBytes(double channelNumber, const void* bytes, int64_t count) {
  platform::DiskFile& file = channelAt(channelNumber).diskFile();
  // Writes go straight to the channel's disk file, so a channel with no disk file open raises
  // error 3, and so does a short write.
  if (!file.isOpen() || file.write(bytes, count) != count) raiseRuntimeError(kRuntimeErrorNoFile);
}

void writeValue(double channelNumber, uint64_t value, int32_t w) {
  uint8_t bytes[8];
  for (int i = 0; i < w; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  writeBytes(channelNumber, bytes, w);
}

void writeLineBytes(double channelNumber, std::string text) {
  // Each written line ends in CR LF, and readLine drops that carriage return again when the file
  // is read back.
  text += "\r\n";
  writeBytes(channelNumber, text.data(), static_cast<int64_t>(text.size()));
}

// The bits a write stores: every integer of the signed and the unsigned 32-bit
// ranges keeps its bits, so unsigned values above 2^31 survive.
uint32_t writtenBits(double value) {
  // Inside this window the value goes through int64 and keeps its low 32 bits: both 4294967295.0
  // and -1.0 store FF FF FF FF. Values outside the window fall back to integerArgument.
  if (value > -2147483649.0 && value < 4294967296.0) return static_cast<uint32_t>(static_cast<int64_t>(value));
  return static_cast<uint32_t>(integerArgument(value));
}

std::string lineOf(double channelNumber) {
  std::string line;
  if (!channelAt(channelNumber).readLine(line)) raiseRuntimeError(kRuntimeErrorNoFile);
  return line;
}

}  // namespace

void closeAllChannels() {
  for (ByteStream& channel : channels) channel.close();
}

int32_t openFile(double channelNumber, const TextValue& name, double modeNumber) {
  ByteStream& channel = channelAt(channelNumber);
  int32_t mode = integerArgument(modeNumber);
  setErrorCode(0);
  channel.close();
  // Mode 1 or above reads through the pack resolver, mode 0 creates a new disk file and a negative
  // mode appends. A memory-file name cannot be opened for writing and ends with error 3.
  if (mode >= 1) {
    ResolvedFile resolved = resolveMediaFile(name.view());
    // The resolver can report failure and still return a name. That name is tried anyway, and the
    // error code stays 3 even if it opens.
    if (!resolved) setErrorCode(kRuntimeErrorNoFile);
    if (!resolved.name.empty()) channel.open(resolved.name);
  } else if (!isMemoryFileName(name.view())) {
    platform::DiskFile file;
    if (mode == 0 ? file.createNew(name.view()) : file.openForAppending(name.view()))
      channel.attach(std::move(file), 0);
  }
  if (!channel.isOpen()) {
    setErrorCode(kRuntimeErrorNoFile);
    return 0;
  }
  return 1;
}

void closeFile(double channelNumber) {
  channelAt(channelNumber).close();
  setErrorCode(0);
}

int32_t findFreeChannel() {
  for (int32_t i = 0; i < static_cast<int32_t>(channels.size()); ++i)
    if (!channels[i].diskFile().isOpen()) return i;
  return -1;
}

int32_t endOfFile(double channelNumber) {
  const ByteStream& channel = channelAt(channelNumber);
  return channel.position() >= channel.size() ? 1 : 0;
}

int32_t filePosition(double channelNumber) { return channelAt(channelNumber).position(); }

void seekFile(double channelNumber, double distanceNumber, double modeNumber) {
  ByteStream& channel = channelAt(channelNumber);
  int64_t distance = integerArgument(distanceNumber);
  int32_t mode = integerArgument(modeNumber);
  // Mode 0 counts from the start, a positive mode from the current position and a negative mode
  // from the end: with size 100, mode -1 and distance -10, the target is 90.
  int64_t base = mode == 0 ? 0 : mode > 0 ? channel.position() : channel.size();
  // The recorded position stays within 0..INT32_MAX: position 5 with distance -20 gives 0.
  int64_t target = std::clamp<int64_t>(base + distance, 0, INT32_MAX);
  platform::DiskFile& file = channel.diskFile();
  if (file.isOpen()) {
    auto origin = mode == 0 ? platform::DiskFile::Origin::start : mode > 0 ? platform::DiskFile::Origin::current : platform::DiskFile::Origin::end;
    // The disk file's own pointer moves by the raw distance from its own origin. If that fails, it
    // is put back at 0 while the recorded position still becomes target.
    if (file.seek(distance, origin) < 0) file.seek(0, platform::DiskFile::Origin::start);
  }
  channel.setPosition(static_cast<int32_t>(target));
}

// Signed forms sign-extend and unsigned forms zero-extend: the byte 0xFF reads as -1 here and as
// 255 below.
int32_t readByte(double channel) { return static_cast<int8_t>(readValue(channel, 1)); }
int32_t readUnsignedByte(double channel) { return static_cast<uint8_t>(readValue(channel, 1)); }
int32_t readShort(double channel) { return static_cast<int16_t>(readValue(channel, 2)); }
int32_t readUnsignedShort(double channel) { return static_cast<uint16_t>(readValue(channel, 2)); }
int32_t readInt(double channel) { return static_cast<int32_t>(readValue(channel, 4)); }
int32_t readUnsignedInt(double channel) { return static_cast<int32_t>(readValue(channel, 4)); }
double readDouble(double channel) { return std::bit_cast<double>(readValue(channel, 8)); }
double readSingle(double channel) {
  // The four bytes are taken as the bits of a float, which is then widened to double.
  return std::bit_cast<float>(static_cast<uint32_t>(readValue(channel, 4)));
}

TextValue readText(double channelNumber, double lengthNumber) {
  ByteStream& channel = channelAt(channelNumber);
  int32_t length = integerArgument(lengthNumber);
  if (length < 1) return TextValue();
  // Read in pieces so that a huge length cannot allocate more than the file
  // really holds.
  std::string bytes;
  char piece[65536];
  bool ended = false;
  for (int32_t left = length; left > 0;) {
    // The text is read in 65536-byte pieces: a length of 100000 reads 65536 and then 34464.
    int32_t n = std::min<int32_t>(left, sizeof piece);
    // A short disk read raises error 3. For a memory file, false means the position was past the
    // end, and the text gathered so far is kept.
    if (!channel.read(piece, n)) {
      if (!channel.isMemoryFile()) raiseRuntimeError(kRuntimeErrorNoFile);
      break;
    }
    if (!ended) {
      // Text stops at its first NUL. Later pieces are still read, so the position advances by the
      // whole length, but they add nothing.
      size_t text = strnlen(piece, static_cast<size_t>(n));
      bytes.append(piece, text);
      ended = text < static_cast<size_t>(n);
    }
    left -= n;
    // A memory-file read only fails once the position is past the end. Without this stop, a huge
    // length would keep looping over zero-filled pieces after the data ran out.
    if (channel.isMemoryFile() && channel.position() >= channel.size()) break;
  }
  TextValue result;
  result.appendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return result;
}

TextValue readLine(double channel) {
  std::string line = lineOf(channel);
  TextValue text;
  text.appendBytes(line.data(), static_cast<uint32_t>(line.size()));
  return text;
}
// lineOf raises error 3 at the end of the data before any conversion happens.
double readNumberLine(double channel) { return textToNumber(lineOf(channel).c_str()); }
int32_t readIntegerLine(double channel) { return textToInteger(lineOf(channel).c_str()); }

void writeByte(double channel, double value) { writeValue(channel, writtenBits(value), 1); }
// Unsigned forms store the same bits as the signed ones, because writtenBits already keeps
// 0..2^32-1. Only the low w bytes are written, so 300 written as a byte stores 0x2C.
void writeUnsignedByte(double channel, double value) { writeByte(channel, value); }
void writeShort(double channel, double value) { writeValue(channel, writtenBits(value), 2); }
void writeUnsignedShort(double channel, double value) { writeShort(channel, value); }
void writeInt(double channel, double value) { writeValue(channel, writtenBits(value), 4); }
void writeUnsignedInt(double channel, double value) { writeInt(channel, value); }
void writeDouble(double channel, double value) { writeValue(channel, std::bit_cast<uint64_t>(value), 8); }
void writeSingle(double channel, double value) {
  // The value is narrowed to single precision first, so a double like 0.1 is stored as its rounded
  // float.
  writeValue(channel, std::bit_cast<uint32_t>(static_cast<float>(value)), 4);
}
// The text's bytes are written as they are, with no terminator and no line end.
void writeText(double channel, const TextValue& text) { writeBytes(channel, text.buffer, text.length); }
void writeLine(double channel, const TextValue& text) { writeLineBytes(channel, std::string(text.view())); }
void writeNumberLine(double channel, double value) { writeLineBytes(channel, numberText(value).c_str()); }
void writeIntegerLine(double channel, double value) {
  writeLineBytes(channel, integerText(integerArgument(value)).c_str());
}

}  // namespace vxl
