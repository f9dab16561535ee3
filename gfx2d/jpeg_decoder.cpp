// JPEG pictures through libjpeg, read from memory. The library's fatal errors
// come back here through a long jump, so a broken file only fails the load;
// its warnings (data ending early, corrupt entropy data) do not.

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "gfx2d/decoded_image.h"
#include "gfx2d/image_source.h"

namespace vxl {
namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void leaveDecoder(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void discardMessage(j_common_ptr) {}

// The source manager hands libjpeg the whole buffer at once; asking for more
// means the data ended early (a cut file, an interrupted download). Like
// libjpeg's own memory source, answer with an end-of-image marker and a
// warning: the rows decoded so far are kept and the rest comes out flat,
// while a file cut before its image data still fails in the header.
void noSourceAction(j_decompress_ptr) {}

const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

boolean dataEndedEarly(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void skipData(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  size_t skip = static_cast<size_t>(count);
  if (skip > source->bytes_in_buffer) {
    // Skipping past the end lands on the inserted marker.
    dataEndedEarly(info);
    return;
  }
  source->next_input_byte += skip;
  source->bytes_in_buffer -= skip;
}

void useMemorySource(j_decompress_ptr info, jpeg_source_mgr& source, const uint8_t* data, size_t size) {
  source.init_source = noSourceAction;
  source.fill_input_buffer = dataEndedEarly;
  source.skip_input_data = skipData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = noSourceAction;
  source.next_input_byte = data;
  source.bytes_in_buffer = size;
  info->src = &source;
}

// Four-component files are CMYK (or YCCK, turned into CMYK by the library).
// Files with an Adobe marker store the inks inverted, as nearly all do.
void convertInks(const uint8_t* in, uint8_t* out, bool inverted) {
  unsigned c = in[0], m = in[1], y = in[2], k = in[3];
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  out[0] = static_cast<uint8_t>(c * k / 255);
  out[1] = static_cast<uint8_t>(m * k / 255);
  out[2] = static_cast<uint8_t>(y * k / 255);
  out[3] = 255;
}

void convertRow(const uint8_t* samples, uint8_t* out, int32_t width, int components, bool invertedInks) {
  for (int32_t x = 0; x < width; ++x, out += 4, samples += components) {
    if (components == 1) {
      out[0] = out[1] = out[2] = samples[0];
      out[3] = 255;
    } else if (components == 3) {
      std::memcpy(out, samples, 3);
      out[3] = 255;
    } else {
      convertInks(samples, out, invertedInks);
    }
  }
}

}  // namespace

bool decodeJpegBytes(DecodedImage& image, const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return false;
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_source_mgr source;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = leaveDecoder;
  errors.manager.output_message = discardMessage;
  // Changed between the set-jump point and a possible long jump back to it.
  uint8_t* volatile samples = nullptr;
  volatile bool started = false;
  volatile bool decoded = false;

  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&info);
    useMemorySource(&info, source, data, size);
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 4) info.out_color_space = JCS_CMYK;
    info.do_fancy_upsampling = FALSE;
    if (isAcceptableImageSize(info.image_width, info.image_height)) {
      jpeg_start_decompress(&info);
      const int components = info.output_components;
      if ((components == 1 || components == 3 || components == 4) &&
          isAcceptableImageSize(info.output_width, info.output_height)) {
        samples = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(info.output_width) * components));
        if (samples != nullptr) {
          // Rows go straight into the image; a failure part-way empties it.
          started = true;
          image.prepare(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
          while (info.output_scanline < info.output_height) {
            JSAMPROW row = samples;
            const int32_t y = static_cast<int32_t>(info.output_scanline);
            if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
            convertRow(samples, image.pixel(0, y), image.width, components, info.saw_Adobe_marker);
          }
          jpeg_finish_decompress(&info);
          decoded = true;
        }
      }
    }
  }
  if (started && !decoded) image.clear();
  jpeg_destroy_decompress(&info);
  std::free(samples);
  return decoded;
}

bool decodeJpeg(DecodedImage& image, const char* name) {
  ImageSource source;
  return source.open(name) && decodeJpegBytes(image, source.data(), source.size());
}

}  // namespace vxl
