// Loading an object slot: a single .ddd mesh, or a ";DDW" scene list of
// meshes with their textures.

#include <GL/gl.h>

#include <cstring>
#include <string>

#include <vxl/text_value.h>

#include "core/renderer.h"
#include "files/ascii_case.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"
#include "gfx2d/decoded_image.h"
#include "gfx2d/image_source.h"
#include "gfx2d/texture_upload.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

std::string iniValue(const std::vector<IniSection>& sections, std::string_view section, std::string_view key) {
  for (const IniSection& s : sections)
    if (compareIgnoringAsciiCase(s.name, section) == 0)
      for (const IniEntry& entry : s.entries)
        if (compareIgnoringAsciiCase(entry.key, key) == 0) return entry.value;
  return std::string();
}

int32_t iniInteger(const std::vector<IniSection>& sections, std::string_view section, std::string_view key) {
  return textToInteger(iniValue(sections, section, key).c_str());
}

// Texture numbers count from 1; 0, a missing key and negative numbers are
// kept as they are (0 names the first texture too).
int32_t textureIndex(int32_t number) { return number >= 1 ? number - 1 : number; }

bool loadSceneList(Dodureda3D& engine, ObjectSlot& slot, std::string_view text, std::string_view givenName) {
  const std::vector<IniSection> sections = parseIni(text);
  const size_t cut = givenName.find_last_of("/\\");
  const std::string folder(cut == std::string_view::npos ? std::string_view() : givenName.substr(0, cut + 1));

  const int32_t textureCount = iniInteger(sections, "textures", "count");
  for (int32_t i = 1; i <= textureCount; ++i) {
    const std::string file = iniValue(sections, "textures", std::to_string(i));
    uint32_t name = 0;
    // Keys the list does not have cost no file look-up, however large the
    // count claims to be.
    if (!file.empty() && engine.contextAlive()) {
      DecodedImage image;
      const ResolvedFile resolved = resolveMediaFile(folder + file);
      const int32_t key = engine.renderer()->sprites.spriteColourKey;
      if (resolved && (decodeBmp(image, resolved.name.c_str(), key) || decodePng(image, resolved.name.c_str(), key)))
        uploadTexture(image, 0, 0, 0, 0, name, nullptr, false, false);
    }
    // A texture that cannot be read keeps its place in the table, as name 0.
    slot.textures.push_back(name);
    // Files beyond what the key names would never fit a real table.
    if (slot.textures.size() >= 65536) break;
  }

  const int32_t meshCount = iniInteger(sections, "objects", "count");
  for (int32_t k = 1; k <= meshCount && k <= 65536; ++k) {
    auto mesh = std::make_unique<MeshObjectX>();
    const std::string number = std::to_string(k);
    const std::string file = iniValue(sections, "objects", number);
    const ResolvedFile resolved = file.empty() ? ResolvedFile() : resolveMediaFile(folder + file);
    if (resolved && readDddFile(*mesh, resolved.name)) {
      mesh->buildTriangles();
      computeBounds(*mesh);
    }
    mesh->textureA = textureIndex(iniInteger(sections, "objects", number + "ta"));
    mesh->textureB = textureIndex(iniInteger(sections, "objects", number + "tb"));
    slot.meshes.append(std::move(mesh));
  }
  slot.inUse = 1;
  slot.multiMesh = 1;
  return true;
}

}  // namespace

bool loadObjectIntoSlot(Dodureda3D& engine, ObjectSlot& slot, std::string_view name, std::string_view givenName) {
  engine.clearSlot(slot);
  ImageSource source;
  if (!source.open(std::string(name).c_str())) return false;
  if (source.size() >= 4 && std::memcmp(source.data(), ";DDW", 4) == 0) {
    const std::string text(reinterpret_cast<const char*>(source.data()), source.size());
    return loadSceneList(engine, slot, text, givenName);
  }
  auto mesh = std::make_unique<MeshObjectX>();
  if (!readDddBytes(*mesh, source.data(), source.size()) || mesh->frames.empty() ||
      mesh->frames[0].source.empty())
    return false;
  mesh->buildTriangles();
  computeBounds(*mesh);
  slot.meshes.append(std::move(mesh));
  slot.inUse = 1;
  return true;
}

}  // namespace vxl
