#pragma once
// The whole content of a disk file or memory file, as the decoders read it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/byte_stream.h"

namespace vxl {

class ImageSource {
 public:
  // False when the name opens nothing or the file cannot be read whole.
  bool open(const char* name);
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  ByteStream stream_;
  std::vector<uint8_t> copy_;  // a disk file's bytes; memory files are read in place
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vxl
