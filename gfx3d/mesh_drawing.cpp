// Drawing a frame of an object: frustum culling of the frame's bounding
// sphere, then the triangle list as vertex arrays with the object's
// transform, textures and vertex colours.

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <vxl/gfx3d.h>

#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

constexpr GLsizei vertexStride = sizeof(MeshVertex);

// False when the frame's bounding sphere, placed by `m`, lies wholly
// outside one of the frustum planes.
bool sphereVisible(const Dodureda3D& engine, const MeshFrame& frame, const float m[16]) {
  const float* c = frame.centre;
  float centre[3];
  for (int row = 0; row < 3; ++row) centre[row] = m[row] * c[0] + m[row + 4] * c[1] + m[row + 8] * c[2] + m[row + 12];
  float largest = 0;
  for (int column = 0; column < 3; ++column) {
    const float* col = m + 4 * column;
    largest = std::max(largest, std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]));
  }
  const float radius = frame.radius * largest;
  for (const auto& plane : engine.frustum)
    if (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] < -radius) return false;
  return true;
}

void texturePointer(GLenum unit, const MeshVertex* vertices) {
  if (glExtensions.glClientActiveTextureARB) glExtensions.glClientActiveTextureARB(unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, vertexStride, vertices->texture);
}

void disableTexturePointer(GLenum unit) {
  if (glExtensions.glClientActiveTextureARB) glExtensions.glClientActiveTextureARB(unit);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

bool drawMesh(Dodureda3D& engine, MeshObjectX& mesh, int32_t frameNumber) {
  if (mesh.frames.empty() || mesh.frames[0].source.empty()) return false;
  const MeshFrame& frame = mesh.frames[clampFrame(mesh, frameNumber)];
  const float* m = engine.composeTransform();
  if (!sphereVisible(engine, frame, m)) return false;
  const GrowableList<MeshVertex>& vertices = frame.triangles;
  if (vertices.empty()) return true;

  if (glExtensions.glBindBufferARB) glExtensions.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, vertexStride, vertices.data()->position);
  texturePointer(GL_TEXTURE0_ARB, vertices.data());
  const bool twoUnits = glExtensions.glClientActiveTextureARB != nullptr;
  if (twoUnits) texturePointer(GL_TEXTURE1_ARB, vertices.data());
  if (mesh.hasVertexColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, vertexStride, vertices.data()->colourFloats);
  }
  const bool normals = engine.lightMask != 0 || engine.sphereMapping != 0;
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, vertexStride, vertices.data()->normal);
  }
  const bool offset = engine.textureOffset[0] != 0 || engine.textureOffset[1] != 0;
  if (offset) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(engine.textureOffset[0], engine.textureOffset[1], 0);
  }

  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
  glDrawArrays(GL_TRIANGLES, 0, vertices.count());
  glPopMatrix();

  if (offset) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (twoUnits) disableTexturePointer(GL_TEXTURE1_ARB);
  disableTexturePointer(GL_TEXTURE0_ARB);
  glDisableClientState(GL_VERTEX_ARRAY);
  glColor4f(1, 1, 1, engine.renderer()->alpha);
  return true;
}

}  // namespace

bool drawObject(double slotNumber, double frame) {
  Dodureda3D* engine = drawingEngine3D();
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot || !slot->inUse) return false;
  rebindMeshTextures();
  const int32_t frameNumber = integerArgument(frame);
  bool drawn = false;
  SpriteStore& sprites = engine->renderer()->sprites;
  for (auto& mesh : slot->meshes) {
    if (slot->multiMesh) {
      // Texture numbers beyond the object's table draw untextured.
      const int32_t size = static_cast<int32_t>(slot->textures.size());
      const int32_t a = mesh->textureA < size ? mesh->textureA : -1;
      const int32_t b = mesh->textureB < size ? mesh->textureB : -1;
      if (size == 0)
        sprites.bindSlotTextures(-1, -1, false, nullptr);
      else
        sprites.bindSlotTextures(a, b, false, slot->textures.data());
    }
    drawn = drawMesh(*engine, *mesh, frameNumber);
  }
  return drawn;
}

}  // namespace vxl
