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

}  // namespace

FrameBlend blendFor(int32_t frameCount, int32_t a, int32_t b, float weight, bool animate) {
  if (!std::isfinite(weight)) weight = 0;
  FrameBlend blend{a, b, weight};
  if (animate) {
    if (weight < 0 || weight > 1) weight = std::fabs(std::fmod(weight, 1.0f));
    const double position = a + static_cast<double>(weight) * (b - a);
    const double whole = std::trunc(position);
    const int32_t l = static_cast<int32_t>(std::clamp(whole, -2147483647.0, 2147483646.0));
    if (a < b) {
      blend = {l + 1, l, static_cast<float>(1 - (position - whole))};
    } else if (a > b) {
      blend = {l, l + 1, static_cast<float>(position - whole)};
    } else {
      blend = {a, a, 0};
    }
  }
  const int32_t last = std::max(frameCount - 1, 0);
  blend.first = std::clamp(blend.first, 0, last);
  blend.second = std::clamp(blend.second, 0, last);
  return blend;
}

namespace {

// The current-frame buffer as frame `first` blended towards `second`, with
// the texture offset added to the first frame's coordinates.
void fillCurrentFrame(MeshObjectX& mesh, const FrameBlend& blend, const float offset[2]) {
  const GrowableList<MeshVertex>& from = mesh.frames[blend.first].triangles;
  const GrowableList<MeshVertex>& to = mesh.frames[blend.second].triangles;
  // Frames of other triangle counts blend as far as both reach.
  const int32_t shared = blend.weight != 0 ? std::min(from.count(), to.count()) : 0;
  if (mesh.currentFrame.count() != from.count()) {
    mesh.currentFrame.clear();
    mesh.currentFrame.reserve(from.count() + 1);
    mesh.currentFrame.resize(from.count());
  }
  const float w = blend.weight;
  for (int32_t i = 0; i < from.count(); ++i) {
    MeshVertex& out = mesh.currentFrame[i];
    out = from[i];
    if (i < shared)
      for (int k = 0; k < 3; ++k) {
        out.position[k] = from[i].position[k] + w * (to[i].position[k] - from[i].position[k]);
        out.normal[k] = from[i].normal[k] + w * (to[i].normal[k] - from[i].normal[k]);
      }
    out.texture[0] += offset[0];
    out.texture[1] += offset[1];
  }
}

bool drawMesh(Dodureda3D& engine, MeshObjectX& mesh, const FrameBlend& requested, bool animate) {
  if (mesh.frames.empty() || mesh.frames[0].source.empty()) return false;
  const FrameBlend blend =
      blendFor(mesh.frames.count(), requested.first, requested.second, requested.weight, animate);
  const float* m = engine.composeTransform();
  if (!sphereVisible(engine, mesh.frames[blend.second], m)) return false;
  if (mesh.currentFrame.empty()) mesh.buildTriangles();

  // Straight from the frame's triangles when nothing is blended or offset.
  const bool straight = blend.weight == 0 && engine.textureOffset[0] == 0 && engine.textureOffset[1] == 0;
  if (!straight) fillCurrentFrame(mesh, blend, engine.textureOffset);
  const GrowableList<MeshVertex>& vertices = straight ? mesh.frames[blend.first].triangles : mesh.currentFrame;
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
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
  glDrawArrays(GL_TRIANGLES, 0, vertices.count());
  glPopMatrix();

  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (twoUnits) disableTexturePointer(GL_TEXTURE1_ARB);
  disableTexturePointer(GL_TEXTURE0_ARB);
  glDisableClientState(GL_VERTEX_ARRAY);
  glColor4f(1, 1, 1, engine.renderer()->alpha);
  return true;
}

}  // namespace

namespace {

bool drawSlot(double slotNumber, const FrameBlend& frames, bool animate) {
  Dodureda3D* engine = drawingEngine3D();
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot || !slot->inUse) return false;
  rebindMeshTextures();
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
    drawn = drawMesh(*engine, *mesh, frames, animate);
  }
  return drawn;
}

}  // namespace

bool drawObject(double slot, double frame) {
  return drawSlot(slot, {integerArgument(frame), integerArgument(frame), 0}, false);
}

bool drawObjectAnimated(double slot, double frame1, double frame2, double blend, double animate) {
  return drawSlot(slot, {integerArgument(frame1), integerArgument(frame2), static_cast<float>(blend)}, animate != 0);
}

}  // namespace vxl
