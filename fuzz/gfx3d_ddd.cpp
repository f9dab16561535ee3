// The three mesh loaders on arbitrary bytes: the binary .ddd reader, the
// "DDDA" text reader (both behind one entry) and the ";DDW" scene list. A
// mesh that loads must build its triangles, and what the writer makes of it
// must load again with the same vertex count.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/memory_files.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl;
  MeshObjectX mesh;
  if (readDddBytes(mesh, data, size)) {
    mesh.buildTriangles();
    computeBounds(mesh);
    for (const MeshFrame& frame : mesh.frames)
      if (frame.triangles.count() % 3 != 0) __builtin_trap();
    const std::vector<uint8_t> saved = encodeDdd(mesh);
    MeshObjectX again;
    if (!mesh.frames.empty()) {
      if (!readDddBytes(again, saved.data(), saved.size())) __builtin_trap();
      if (again.frames.count() != mesh.frames.count() ||
          again.frames[0].source.count() != mesh.frames[0].source.count())
        __builtin_trap();
    }
  }

  // The whole load, scene lists included, from a memory file; the names a
  // scene list gives are looked for beside a folder that does not exist.
  static Dodureda3D* engine = new Dodureda3D(nullptr);
  ObjectSlot& slot = *engine->slot(0);
  auto block = std::make_shared<MemoryBlock>(data, data + size);
  const std::string name = registerMemoryFile(block);
  if (loadObjectIntoSlot(*engine, slot, name, "vxl-fuzz-missing-folder/scene.ddw")) {
    if (!slot.inUse) __builtin_trap();
    for (auto& m : slot.meshes)
      for (const MeshFrame& frame : m->frames)
        if (frame.triangles.count() % 3 != 0) __builtin_trap();
  }
  engine->clearSlot(slot);
  return 0;
}
