#pragma once
// Movie files decoded frame by frame (FFmpeg's libraries): the pictures as
// RGBA pixels in presentation order, and the sound as interleaved signed
// 16-bit stereo samples.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxl::platform {

class MovieDecoder {
 public:
  // Null when the file cannot be opened, has no video or its first picture
  // cannot be decoded.
  static std::unique_ptr<MovieDecoder> open(const std::string& path);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  int width() const;
  int height() const;
  // The length in milliseconds (at least the time of the last picture).
  double lengthMs() const;

  // Makes the picture due at `positionMs` (from the start) current. True
  // when the current picture changed.
  bool advanceTo(double positionMs);
  // The current picture: width x height RGBA, top row first.
  const uint8_t* pixels() const;
  // Back to the first picture.
  void rewind();

  // Sound decoded so far and not yet taken: 44,100 Hz stereo, interleaved.
  bool hasSound() const;
  std::vector<int16_t> takeSound();

 private:
  struct Impl;
  explicit MovieDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vxl::platform
