// Reading the binary .ddd format and its "DDDA" text variant.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/errors.h"
#include "gfx2d/image_source.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/normal_table.h"

namespace vxl {

namespace {

// Bounds-checked little-endian reading; what lies beyond the end reads as 0.
class Cursor {
 public:
  // The cursor only borrows `data`, so the bytes must outlive it.
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t remaining() const { return size_ - at_; }
  // A short read zero-fills `out` and moves the cursor to the end, so every later read also yields
  // zeros and remaining() stays 0. Callers therefore check counts with countFits rather than
  // checking each result.
  bool take(void* out, size_t n) {
    if (remaining() < n) {
      std::memset(out, 0, n);
      at_ = size_;
      return false;
    }
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  // Bytes 0..3 are assembled from least to most significant: bytes 01 02 00 00 give 513. The top
  // byte is widened to unsigned before the shift by 24, so a byte of 0x80 or more does not shift
  // into the sign bit of an int.
  int32_t int32() {
    uint8_t b[4];
    take(b, 4);
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  float float32() {
    const int32_t bits = int32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // The bits are built from byte 7 down to byte 0, so byte 0 ends as the lowest eight bits, the
  // same little-endian order as int32().
  double float64() {
    uint8_t b[8];
    take(b, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  uint8_t byte() {
    uint8_t b;
    take(&b, 1);
    return b;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A count is usable when it is not negative and its records, `bytesEach`
// each, fit in what is left of the file.
bool countFits(int32_t count, size_t bytesEach, const Cursor& in) {
  // The product is formed in 64 bits, so a count near INT32_MAX times 14 cannot wrap. A negative
  // count fails before it is converted.
  return count >= 0 && static_cast<uint64_t>(count) * bytesEach <= in.remaining();
}

// Texture coordinates, palette and frames of a binary file after its magic.
bool readBinary(MeshObjectX& mesh, Cursor& in) {
  // Layout after the magic: the version (float64), the counts of frames, colours and texture
  // pairs, then the palette, the pairs and the frames.
  const double version = in.float64();
  // Written as a negation so that a NaN version is rejected as well.
  if (!(version >= oldestDddVersion && version <= newestDddVersion)) {
    appendLogLine("Wrong .ddd version.");
    return false;
  }
  // Only exactly 2.0 stores float positions; every version from 1.02 up to below 2.0 stores byte
  // positions with a per-frame offset and scale.
  const bool floatFrames = version == newestDddVersion;
  const int32_t frameCount = in.int32();
  const int32_t colourCount = in.int32();
  const int32_t pairCount = in.int32();
  if (!countFits(colourCount, 4, in)) return false;
  mesh.palette.reserve(colourCount + 1);
  for (int32_t i = 0; i < colourCount; ++i) mesh.palette.append(in.int32());
  if (!countFits(pairCount, 8, in)) return false;
  std::vector<float> pairs(static_cast<size_t>(pairCount) * 2);
  for (float& value : pairs) value = in.float32();
  if (!floatFrames)
    for (size_t i = 1; i < pairs.size(); i += 2) pairs[i] = -pairs[i];  // stored negated before 2.0
  if (!countFits(frameCount, 4, in)) return false;

  mesh.frames.reserve(frameCount + 1);
  for (int32_t f = 0; f < frameCount; ++f) {
    MeshFrame& frame = mesh.frames.append(MeshFrame());
    // Each frame starts with its vertex count. Older frames then carry six floats, the offset and
    // then the scale, which are read before the count is checked.
    const int32_t vertexCount = in.int32();
    float offset[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    if (!floatFrames) {
      for (float& value : offset) value = in.float32();
      for (float& value : scale) value = in.float32();
    }
    // A 2.0 vertex is three floats, a normal byte and a colour byte (14 bytes); an older one is
    // three position bytes and the same two (5 bytes).
    if (!countFits(vertexCount, floatFrames ? 14 : 5, in)) return false;
    frame.source.reserve(vertexCount + 1);
    for (int32_t i = 0; i < vertexCount; ++i) {
      MeshVertex v{};
      for (int k = 0; k < 3; ++k)
        v.position[k] = floatFrames ? in.float32() : (static_cast<float>(in.byte()) - offset[k]) * scale[k];
      normalForIndex(in.byte(), v.normal);
      const uint8_t colourIndex = in.byte();
      // Indices beyond the palette read as white; pairs beyond the list as (0, 0).
      v.setColour(colourIndex < colourCount ? mesh.palette[colourIndex] : 0xFFFFFF);
      // The raw index is kept even when it lies beyond the palette, so the writer stores the same
      // byte back.
      v.paletteIndex = colourIndex;
      // Texture pairs are matched to vertices by their position in each frame, so every frame
      // shares the one list.
      if (i < pairCount) {
        v.texture[0] = pairs[2 * static_cast<size_t>(i)];
        v.texture[1] = pairs[2 * static_cast<size_t>(i) + 1];
      }
      frame.source.append(v);
    }
  }
  mesh.normalsPresent = 1;
  return true;
}

// Whitespace-separated words with "#" comments to the end of the line.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  // Returns an empty view once only blanks or comments remain. A '#' also ends a word, so "1#x"
  // yields "1".
  std::string_view next() {
    for (;;) {
      while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
      if (at_ < text_.size() && text_[at_] == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        continue;
      }
      break;
    }
    const size_t start = at_;
    while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != '#') ++at_;
    return text_.substr(start, at_ - start);
  }
  // The next word as a number; 0 when it is no number or the text ended.
  double number() {
    std::string_view word = next();
    // std::from_chars takes no leading '+', so it is removed here. A word such as "1e999" parses
    // as out of range and gives 0.
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
  }
  float single() { return static_cast<float>(number()); }
  int32_t integer() {
    const double value = number();
    // Out-of-range values clamp to the int32 limits and the rest truncate toward zero: 3.9 gives 3
    // and −3.9 gives −3.
    return value >= 2147483647.0 ? 2147483647 : value <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(value);
  }
  // Room for `count` records of `wordsEach` words: each word takes at least
  // one byte and a blank.
  bool fits(int32_t count, int32_t wordsEach) const {
    // The +1 allows for a last word with no trailing blank: six words need 12 bytes, and "1 2 3 4
    // 5 6" is 11 characters, which passes.
    return count >= 0 && static_cast<uint64_t>(count) * wordsEach * 2 <= text_.size() - at_ + 1;
  }

 private:
  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  size_t at_ = 0;
};

// Text meshes expand every face once per frame; beyond this many vertices a
// small file could ask for gigabytes.
constexpr int64_t textVertexLimit = int64_t{1} << 23;

bool readText(MeshObjectX& mesh, std::string_view text) {
  Words words(text);
  // Data that lacks the binary magic and does not begin with the word DDDA is rejected here.
  if (words.next() != "DDDA") return false;
  const float version = words.single();
  // Versions above 1.1 are refused. Only exactly 1.1 carries normals; any lower number reads as
  // the form without them.
  if (version > 1.1f) return false;
  const bool hasNormals = version == 1.1f;

  const int32_t pairCount = words.integer();
  if (!words.fits(pairCount, 2)) return false;
  std::vector<float> pairs(static_cast<size_t>(pairCount) * 2);
  for (float& value : pairs) value = words.single();

  struct Corner {
    int32_t vertex, pair;
  };
  struct Face {
    int32_t colour;
    std::vector<Corner> corners;
  };
  const int32_t faceCount = words.integer();
  if (!words.fits(faceCount, 4)) return false;
  std::vector<Face> faces(static_cast<size_t>(faceCount));
  int64_t cornerTotal = 0;
  for (Face& face : faces) {
    const int32_t red = words.integer(), green = words.integer(), blue = words.integer();
    // Each channel keeps only its low eight bits: red 300 becomes 44.
    face.colour = (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
    const int32_t cornerCount = words.integer();
    if (!words.fits(cornerCount, 2)) return false;
    face.corners.resize(static_cast<size_t>(cornerCount));
    for (Corner& corner : face.corners) corner = {words.integer(), words.integer()};
    // One extra source vertex per face, for the fan marker that opens it.
    cornerTotal += cornerCount + 1;
  }

  const int32_t frameCount = words.integer();
  if (!words.fits(frameCount, 1)) return false;
  // This is checked before any frame is built. For example, 10 faces of 3 corners give a
  // cornerTotal of 40, so more than 209715 frames fail.
  if (cornerTotal * frameCount > textVertexLimit) return false;
  mesh.frames.reserve(frameCount + 1);
  std::vector<float> positions, normals;
  for (int32_t f = 0; f < frameCount; ++f) {
    const int32_t vertexCount = words.integer();
    const int32_t wordsEach = hasNormals ? 6 : 3;
    if (!words.fits(vertexCount, wordsEach)) return false;
    // Both arrays are refilled for each frame; without normals in the file every normal stays
    // zero.
    positions.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    normals.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    for (int32_t i = 0; i < vertexCount; ++i) {
      for (int k = 0; k < 3; ++k) positions[3 * static_cast<size_t>(i) + k] = words.single();
      if (hasNormals)
        for (int k = 0; k < 3; ++k) normals[3 * static_cast<size_t>(i) + k] = words.single();
    }
    MeshFrame& frame = mesh.frames.append(MeshFrame());
    frame.source.reserve(static_cast<int32_t>(cornerTotal) + 1);
    for (const Face& face : faces) {
      // In the source list each face is a fan-marker vertex followed by its corners, repeated in
      // face order for every frame.
      MeshVertex marker{};
      marker.setColour(fanMarker);
      frame.source.append(marker);
      for (const Corner& corner : face.corners) {
        // A corner naming no vertex of the frame means a damaged file.
        if (corner.vertex < 0 || corner.vertex >= vertexCount) return false;
        MeshVertex v{};
        for (int k = 0; k < 3; ++k) {
          v.position[k] = positions[3 * static_cast<size_t>(corner.vertex) + k];
          v.normal[k] = normals[3 * static_cast<size_t>(corner.vertex) + k];
        }
        v.setColour(face.colour);
        if (corner.pair >= 0 && corner.pair < pairCount) {
          v.texture[0] = pairs[2 * static_cast<size_t>(corner.pair)];
          // The second texture coordinate is negated, as the binary reader does for files before
          // 2.0.
          v.texture[1] = -pairs[2 * static_cast<size_t>(corner.pair) + 1];
        }
        frame.source.append(v);
      }
    }
  }
  rebuildPalette(mesh);
  // Without normals in the file they are left for the automatic normals.
  mesh.normalsPresent = hasNormals ? 1 : 0;
  return true;
}

}  // namespace

bool readDddBytes(MeshObjectX& mesh, const uint8_t* data, size_t size) {
  Cursor in(data, size);
  const int32_t magic = in.int32();
  // Anything without the binary magic, including data shorter than four bytes, is tried as text
  // from its first byte.
  bool read = magic == dddMagic ? readBinary(mesh, in)
                                : readText(mesh, std::string_view(reinterpret_cast<const char*>(data), size));
  // A failed read leaves the mesh emptied by clear(true) rather than half filled.
  if (!read) mesh.clear(true);
  return read;
}

bool readDddFile(MeshObjectX& mesh, std::string_view name) {
  ImageSource source;
  if (!source.open(std::string(name).c_str())) return false;
  return readDddBytes(mesh, source.data(), source.size());
}

}  // namespace vxl
