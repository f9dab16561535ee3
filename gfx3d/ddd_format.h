#pragma once
// The mesh file formats: the binary .ddd format (versions 1.02 to 2.0), its
// "DDDA" text variant and the ";DDW" scene list of several meshes with
// textures; and the version 2.0 writer.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx3d/mesh.h"

namespace vxl {

class Dodureda3D;
struct ObjectSlot;

constexpr int32_t dddMagic = 13021975;  // 0x00C6B317
constexpr double oldestDddVersion = 1.02;
constexpr double newestDddVersion = 2.0;

// Reads a binary .ddd or "DDDA" mesh from bytes into an empty mesh. The
// mesh holds source lists and palette only (no triangles yet). False for
// data it cannot read; a binary version outside 1.02..2.0 also appends
// "Wrong .ddd version." to the error log.
bool readDddBytes(MeshObjectX& mesh, const uint8_t* data, size_t size);
// The same over a disk file or "mem://" memory file.
bool readDddFile(MeshObjectX& mesh, std::string_view name);

// Load object: clears the slot, then reads a scene list (first bytes
// ";DDW") or a single mesh. `name` is the resolved name; the names in a
// scene list are taken relative to the directory of `givenName`, the name
// the program asked for. True when the slot ends up in use.
bool loadObjectIntoSlot(Dodureda3D& engine, ObjectSlot& slot, std::string_view name, std::string_view givenName);

// A version 2.0 binary .ddd of the mesh (empty for a mesh without frames).
std::vector<uint8_t> encodeDdd(const MeshObject& mesh);
// Writes it; nothing for a mesh without frames or a "mem://" name.
bool saveDddFile(const MeshObject& mesh, std::string_view name);

}  // namespace vxl
