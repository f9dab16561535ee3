/*
 * Gives the image decoders a whole named file as one byte range, either in place in a memory file
 * or copied from disk, and lets each decoder try it.
 */
#include "gfx2d/image_source.h"

#include "gfx2d/decoded_image.h"

namespace vxl {

// Clearing first means a failed open leaves data() null and size() 0; an empty disk file succeeds
// with size 0.
bool ImageSource::open(const char* name) {
  data_ = nullptr;
  size_ = 0;
  if (name == nullptr || !stream_.open(name)) return false;
  const int32_t size = stream_.size();
  if (size < 0) return false;
  if (stream_.isMemoryFile()) {
    data_ = stream_.memory();
  } else {
    copy_.resize(static_cast<size_t>(size));
    if (size > 0 && !stream_.read(copy_.data(), size)) return false;
    data_ = copy_.data();
  }
  size_ = static_cast<size_t>(size);
  return true;
}

bool decodeAnyImage(DecodedImage& image, const char* name, int32_t colourKey) {
  ImageSource source;
  if (!source.open(name)) return false;
  // BMP is tried first, then PNG, then JPEG, and the first decoder that accepts the bytes wins.
  return decodeBmpBytes(image, source.data(), source.size(), colourKey) ||
         decodePngBytes(image, source.data(), source.size(), colourKey, name) ||
         decodeJpegBytes(image, source.data(), source.size());
}

}  // namespace vxl
