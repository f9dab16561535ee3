// Reading OBJ text into the engine's mesh and writing it as .ddd.

#include "tools/obj_converter.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "gfx3d/ddd_format.h"
#include "gfx3d/mesh.h"

namespace vxl {

namespace {

// parseObj keeps a corner only if its position is valid and its texture and normal are each -1 or
// in range.
struct Corner {
  int32_t position = -1, texture = -1, normal = -1;  // 0-based, -1 none
};

// Everything read from one OBJ text. The arrays are flat, so position i starts at 3*i. Faces keep
// file order, which convertObjToDdd compares across frames.
struct ObjData {
  std::vector<float> positions, textures, normals;  // 3, 2 and 3 floats each
  std::vector<std::vector<Corner>> faces;
};

// Returns the first run of characters that are not space, tab or carriage return, and advances
// line past it. On a blank remainder it empties line and returns an empty word, which callers
// treat as the end. For "  1/2 3" it returns "1/2" and leaves " 3".
std::string_view nextWord(std::string_view& line) {
  size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  size_t end = line.find_first_of(" \t\r", start);
  std::string_view word = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end);
  return word;
}

// Drops a leading '+', then accepts the word only if from_chars consumes all of it and the result
// is finite. So "+1.5" reads as 1.5, while "1.5x", "inf" and an empty word fail.
bool parseFloat(std::string_view word, float& out) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  auto result = std::from_chars(word.data(), word.data() + word.size(), out);
  return result.ec == std::errc() && result.ptr == word.data() + word.size() && std::isfinite(out);
}

// An OBJ index (1-based, or negative counting back from the last element
// read so far) as a 0-based index; -1 when absent, -2 when invalid.
int32_t parseIndex(std::string_view word, size_t count) {
  if (word.empty()) return -1;
  long value = 0;
  auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  if (result.ec != std::errc() || result.ptr != word.data() + word.size()) return -2;
  // With 4 positions read, "2" gives 1 and "-1" gives 3. "0" gives 4, which is out of range and so
  // returns -2.
  const long index = value > 0 ? value - 1 : static_cast<long>(count) + value;
  return index >= 0 && static_cast<size_t>(index) < count ? static_cast<int32_t>(index) : -2;
}

// Reads lines split at '\n' only. A CRLF's carriage return is dropped by nextWord as a blank. On
// the first bad line it sets error and returns false, with obj left partly filled.
bool parseObj(std::string_view text, ObjData& obj, std::string& error) {
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    ++lineNumber;
    // '#' starts a comment even in mid-line.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::string_view keyword = nextWord(line);
    // Reads exactly count numbers. Any words after them, such as vertex colours on a v line, are
    // left unread.
    auto readFloats = [&](std::vector<float>& into, int count) {
      for (int k = 0; k < count; ++k) {
        float value = 0;
        std::string_view word = nextWord(line);
        if (!parseFloat(word, value)) {
          error = "line " + std::to_string(lineNumber) + ": a number was expected";
          return false;
        }
        into.push_back(value);
      }
      return true;
    };
    if (keyword == "v") {
      if (!readFloats(obj.positions, 3)) return false;
    } else if (keyword == "vt") {
      if (!readFloats(obj.textures, 2)) return false;  // a third coordinate is ignored
    } else if (keyword == "vn") {
      if (!readFloats(obj.normals, 3)) return false;
    } else if (keyword == "f") {
      std::vector<Corner> face;
      // Corners take the forms p, p/t, p//n and p/t/n. For p//n the empty texture part gives -1,
      // not an error.
      for (std::string_view word = nextWord(line); !word.empty(); word = nextWord(line)) {
        Corner corner;
        const size_t slash1 = word.find('/');
        const size_t slash2 = slash1 == std::string_view::npos ? slash1 : word.find('/', slash1 + 1);
        // Indices are checked against what this text has read so far, so a face can only name
        // vertices defined above it.
        corner.position = parseIndex(word.substr(0, slash1), obj.positions.size() / 3);
        if (slash1 != std::string_view::npos)
          corner.texture = parseIndex(word.substr(slash1 + 1, slash2 == std::string_view::npos
                                                                   ? std::string_view::npos
                                                                   : slash2 - slash1 - 1),
                                      obj.textures.size() / 2);
        if (slash2 != std::string_view::npos)
          corner.normal = parseIndex(word.substr(slash2 + 1), obj.normals.size() / 3);
        if (corner.position < 0 || corner.texture == -2 || corner.normal == -2) {
          error = "line " + std::to_string(lineNumber) + ": a face names a missing vertex";
          return false;
        }
        face.push_back(corner);
      }
      if (face.size() < 3) {
        error = "line " + std::to_string(lineNumber) + ": a face needs three corners";
        return false;
      }
      obj.faces.push_back(std::move(face));
    }
    // Objects, groups, materials and smoothing groups all join the one mesh.
  }
  // Every accepted frame therefore has at least one face.
  if (obj.faces.empty()) {
    error = "no faces";
    return false;
  }
  return true;
}

}  // namespace

// Parses every text and checks each frame against frame 1 before building anything, so that face
// i, corner c denotes the same corner in every frame. Any failure returns with only error set.
ObjConversion convertObjToDdd(const std::vector<std::string_view>& texts) {
  ObjConversion result;
  if (texts.empty()) {
    result.error = "no OBJ file";
    return result;
  }
  std::vector<ObjData> objs(texts.size());
  for (size_t f = 0; f < texts.size(); ++f) {
    if (!parseObj(texts[f], objs[f], result.error)) {
      result.error = "frame " + std::to_string(f + 1) + ": " + result.error;
      return result;
    }
    if (f == 0) continue;
    bool same = objs[f].faces.size() == objs[0].faces.size();
    // Only face and corner counts are compared, not the indices themselves.
    for (size_t i = 0; same && i < objs[0].faces.size(); ++i) same = objs[f].faces[i].size() == objs[0].faces[i].size();
    if (!same) {
      result.error = "frame " + std::to_string(f + 1) + " has other faces than frame 1";
      return result;
    }
  }

  MeshObjectX mesh;
  bool allNormals = true;
  for (const ObjData& obj : objs) {
    MeshFrame& frame = mesh.frames.append(MeshFrame());
    int32_t kind = independentTrianglesMarker;  // a frame starts with independent triangles
    for (size_t i = 0; i < obj.faces.size(); ++i) {
      const std::vector<Corner>& face = obj.faces[i];
      const int32_t wanted = face.size() == 3 ? independentTrianglesMarker : fanMarker;
      // The first faces of a frame need no marker. A triangle gets one only after a fan, and every
      // face with more than three corners opens its own fan. For faces of 3, 3, 4, 4 and 3
      // corners, markers go before the third, fourth and fifth faces.
      if (wanted != kind || wanted == fanMarker) {
        MeshVertex marker{};
        marker.setColour(wanted);
        frame.source.append(marker);
        kind = wanted;
      }
      for (size_t c = 0; c < face.size(); ++c) {
        const Corner& corner = face[c];
        MeshVertex v{};
        for (int k = 0; k < 3; ++k) v.position[k] = obj.positions[3 * static_cast<size_t>(corner.position) + k];
        // Texture coordinates and their v direction are the frame 0 ones,
        // as OBJ and OpenGL both count v upwards.
        const Corner& first = objs[0].faces[i][c];
        // Later frames' vt lines and texture indices are never used.
        if (first.texture >= 0) {
          v.texture[0] = objs[0].textures[2 * static_cast<size_t>(first.texture)];
          v.texture[1] = objs[0].textures[2 * static_cast<size_t>(first.texture) + 1];
        }
        if (corner.normal >= 0) {
          for (int k = 0; k < 3; ++k) v.normal[k] = obj.normals[3 * static_cast<size_t>(corner.normal) + k];
        } else {
          // A single corner without a normal is enough to send the whole mesh through
          // makeAutomaticNormals.
          allNormals = false;
        }
        v.setColour(0xFFFFFF);
        frame.source.append(v);
      }
    }
  }
  // Faces without normals get their own: each corner is a vertex of its own.
  if (!allNormals) makeAutomaticNormals(mesh, false, false);
  rebuildPalette(mesh);
  mesh.buildTriangles();
  result.ddd = encodeDdd(mesh);
  // The count is taken from frame 0 at three entries per triangle. All frames share its faces.
  result.triangles = mesh.frames[0].triangles.count() / 3;
  result.frames = mesh.frames.count();
  return result;
}

}  // namespace vxl
