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
#include "gfx3d/effects.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Every array pointer below steps over whole interleaved vertices, 88 bytes each, starting from
// the field's offset.
constexpr GLsizei vertexStride = sizeof(MeshVertex);

// False when the frame's bounding sphere, placed by `m`, lies wholly
// outside one of the frustum planes.
bool sphereVisible(const Dodureda3D& engine, const MeshFrame& frame, const float m[16]) {
  // The centre goes through m, and the radius is scaled by the longest of m's first three columns,
  // its largest axis scale. A sphere of radius 3 under scales (2, 1, 1) is tested with radius 6.
  const float* c = frame.centre;
  float centre[3];
  for (int row = 0; row < 3; ++row) centre[row] = m[row] * c[0] + m[row + 4] * c[1] + m[row + 8] * c[2] + m[row + 12];
  float largest = 0;
  for (int column = 0; column < 3; ++column) {
    const float* col = m + 4 * column;
    largest = std::max(largest, std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]));
  }
  const float radius = frame.radius * largest;
  // A signed distance below -radius puts the whole sphere behind that plane, and any one such
  // plane culls.
  for (const auto& plane : engine.frustum)
    if (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] < -radius) return false;
  return true;
}

void disableTexturePointer(GLenum unit) {
  // Client array state is per texture unit, so the unit is chosen first; without the extension
  // only unit 0 is touched.
  if (glExtensions.glClientActiveTextureARB) glExtensions.glClientActiveTextureARB(unit);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

FrameBlend blendFor(int32_t frameCount, int32_t a, int32_t b, float weight, bool animate) {
  // A NaN or infinite weight becomes 0, which gives frame a unblended.
  if (!std::isfinite(weight)) weight = 0;
  FrameBlend blend{a, b, weight};
  if (animate) {
    // Weights outside 0..1 wrap: 1.25 and -0.25 both give 0.25.
    if (weight < 0 || weight > 1) weight = std::fabs(std::fmod(weight, 1.0f));
    // For a = 0, b = 4 and weight 0.6: position 2.4, l = 2, and the blend {3, 2, 0.6} gives 3 +
    // 0.6 x (2 - 3) = 2.4. With a = 4 and b = 0 the position is 1.6 and the blend {1, 2, 0.6}.
    const double position = a + static_cast<double>(weight) * (b - a);
    const double whole = std::trunc(position);
    // The clamp keeps the cast, and l + 1, inside int32_t for far-off frame numbers.
    const int32_t l = static_cast<int32_t>(std::clamp(whole, -2147483647.0, 2147483646.0));
    if (a < b) {
      blend = {l + 1, l, static_cast<float>(1 - (position - whole))};
    } else if (a > b) {
      blend = {l, l + 1, static_cast<float>(position - whole)};
    } else {
      blend = {a, a, 0};
    }
  }
  // Clamping comes last, so both paths give valid indices, and so does a mesh with no frames (last
  // 0).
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
  // The buffer is resized only when the triangle count changes; every element is overwritten
  // below, so old contents never reach a draw.
  if (mesh.currentFrame.count() != from.count()) {
    mesh.currentFrame.clear();
    mesh.currentFrame.reserve(from.count() + 1);
    mesh.currentFrame.resize(from.count());
  }
  const float w = blend.weight;
  for (int32_t i = 0; i < from.count(); ++i) {
    MeshVertex& out = mesh.currentFrame[i];
    // Each vertex starts as a whole copy of the first frame, so colours, texture coordinates and
    // tangents come from it. Only positions and normals blend, and with weight 0 none do.
    out = from[i];
    if (i < shared)
      for (int k = 0; k < 3; ++k) {
        out.position[k] = from[i].position[k] + w * (to[i].position[k] - from[i].position[k]);
        out.normal[k] = from[i].normal[k] + w * (to[i].normal[k] - from[i].normal[k]);
      }
    // The offset lands on a fresh copy on each fill, so it never accumulates between draws.
    out.texture[0] += offset[0];
    out.texture[1] += offset[1];
  }
}

// `point` through the column-major matrix `m` (w = 1).
void transformPoint(const float m[16], const float point[3], float out[3]) {
  for (int row = 0; row < 3; ++row)
    out[row] = m[row] * point[0] + m[row + 4] * point[1] + m[row + 8] * point[2] + m[row + 12];
}

void normalise(float v[3]) {
  const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // A vector this short is left as it is rather than divided by a near-zero length.
  if (squared <= 1e-7f) return;
  const float length = std::sqrt(squared);
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Normals, tangents, the palette texture or the adjacency the effect mode
// needs, each made once per mesh.
void prepareEffect(const Dodureda3D& engine, MeshObjectX& mesh) {
  switch (engine.effectMode) {
    case 1:
      if (!mesh.tangentsPresent) {
        // Vertices are welded only when autoNormalMode is 2. Releasing the GL objects afterwards
        // makes vertexBase upload the new vertices into a fresh static buffer.
        makeAutomaticNormals(mesh, engine.autoNormalMode == 2, true);
        mesh.releaseGlObjects(true);  // the static buffer holds the old normals
      }
      break;
    case 2:
      if (!mesh.normalsPresent) {
        makeAutomaticNormals(mesh, false, false);
        mesh.releaseGlObjects(true);
      }
      buildPaletteTexture(mesh);  // its row height places the vertices
      break;
    default:
      if (!mesh.normalsPresent) {
        makeAutomaticNormals(mesh, false, false);
        mesh.releaseGlObjects(true);
      }
      buildAdjacency(mesh);
      break;
  }
}

// The per-vertex words of the effect: the DOT3 light vector as a colour, or
// the palette-texture coordinates of cel shading.
void writeEffectWords(const Dodureda3D& engine, MeshObjectX& mesh, const float light[3]) {
  // Without the effect, these words keep whatever the frame copy brought; mode 3 writes nothing
  // here.
  if (!engine.effectEnabled) return;
  if (engine.effectMode == 1) {
    for (MeshVertex& v : mesh.currentFrame) {
      // The object-space light direction is projected onto tangent, bitangent and normal, each
      // mapped from -1..1 to 0..1 for the colour array. A light straight along the normal gives
      // (0.5, 0.5, 1).
      float l[3] = {light[0] - v.position[0], light[1] - v.position[1], light[2] - v.position[2]};
      normalise(l);
      v.lightVector[0] = dot(l, v.tangent) * 0.5f + 0.5f;
      v.lightVector[1] = dot(l, v.bitangent) * 0.5f + 0.5f;
      v.lightVector[2] = dot(l, v.normal) * 0.5f + 0.5f;
    }
  } else if (engine.effectMode == 2) {
    for (MeshVertex& v : mesh.currentFrame) {
      // How directly the surface faces the light picks the shade level.
      float l[3] = {light[0] - v.position[0], light[1] - v.position[1], light[2] - v.position[2]};
      float n[3] = {v.normal[0], v.normal[1], v.normal[2]};
      normalise(l);
      normalise(n);
      // The shade coordinate stays within 0.05..0.95, so a vertex facing away reads at 0.05 rather
      // than at the texture's edge.
      v.bitangent[0] = std::clamp(dot(l, n), 0.05f, 0.95f);
      // This is the centre of the colour's row: palette index 3 with a row height of 0.125 gives
      // 3.5 x 0.125 = 0.4375.
      v.bitangent[1] = (static_cast<float>(v.paletteIndex & 0xFF) + 0.5f) * mesh.paletteRowHeight;
    }
  }
}

// Binds the buffer the vertices are drawn from and returns the base their
// pointers are offsets to: the static buffer for frame 0 (filled once), the
// stream buffer for anything else, client memory without buffer objects.
const char* vertexBase(MeshObjectX& mesh, const GrowableList<MeshVertex>& vertices, bool staticFrame) {
  const GlExtensions& e = glExtensions;
  // Without buffer objects the base is the list's own memory, and the field offsets become
  // addresses.
  if (!e.glGenBuffersARB || !e.glBindBufferARB || !e.glBufferDataARB)
    return reinterpret_cast<const char*>(vertices.data());
  const GLsizeiptrARB bytes = static_cast<GLsizeiptrARB>(vertices.count()) * vertexStride;
  // The static buffer is uploaded only when first made, so changes to frame 0 reach it only after
  // releaseGlObjects.
  if (staticFrame) {
    if (!mesh.buffers[1]) {
      e.glGenBuffersARB(1, &mesh.buffers[1]);
      e.glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.buffers[1]);
      e.glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, vertices.data(), GL_STATIC_DRAW_ARB);
    } else {
      e.glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.buffers[1]);
    }
    // A null base turns the field offsets into offsets within the bound buffer.
    return nullptr;
  }
  if (!mesh.buffers[0]) e.glGenBuffersARB(1, &mesh.buffers[0]);
  e.glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.buffers[0]);
  // The stream buffer is refilled on every draw, because blended or effect-written vertices differ
  // each time.
  e.glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, vertices.data(), GL_STREAM_DRAW_ARB);
  return nullptr;
}

void coordinatePointer(GLenum unit, const char* base, size_t offset) {
  if (glExtensions.glClientActiveTextureARB) glExtensions.glClientActiveTextureARB(unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, vertexStride, base + offset);
}

void activeUnit(GLenum unit) {
  // Without the extension the call does nothing, and unit 0 stays active.
  if (glExtensions.glActiveTextureARB) glExtensions.glActiveTextureARB(unit);
}

// Mode 2 with culling on: the back faces, pushed out along their normals,
// drawn black around the object.
void drawOutline(Dodureda3D& engine, MeshObjectX& mesh, const MeshFrame& bounds, const float inverse[16]) {
  // Culling has to be on, since the outline is the culled side of the mesh drawn inflated.
  if (engine.cullingMode == 0 || mesh.currentFrame.empty()) return;
  float eye[3];
  // The eye is taken into object space, so the distance is measured in the mesh's own units.
  transformPoint(inverse, engine.cameraEye, eye);
  const float apart[3] = {eye[0] - bounds.centre[0], eye[1] - bounds.centre[1], eye[2] - bounds.centre[2]};
  // The width grows with distance and with the view's cone tangent: distance 100 and tangent 0.5
  // give 0.15.
  const float width = std::max(std::sqrt(dot(apart, apart)) * engine.coneTangent * 0.003f, 1e-7f);
  if (width > bounds.radius / 2) return;  // too far away for an outline to show
  // The inflated positions last only until drawMesh refills the buffer on the next effect draw.
  for (MeshVertex& v : mesh.currentFrame)
    for (int k = 0; k < 3; ++k) v.position[k] += v.normal[k] * width;
  // This always uses the stream buffer, because the positions have just changed.
  const char* base = vertexBase(mesh, mesh.currentFrame, false);
  glVertexPointer(3, GL_FLOAT, vertexStride, base + offsetof(MeshVertex, position));
  glDisableClientState(GL_COLOR_ARRAY);
  // Negating the mode flips which faces are culled, so only the far side draws; the second call
  // flips it back.
  engine.setCulling(-engine.cullingMode);
  const GLboolean lighting = glIsEnabled(GL_LIGHTING);
  GLboolean texturing[2];
  // Each unit's texturing is saved, disabled and restored, as lighting is, so the outline comes
  // out flat black.
  for (int unit = 1; unit >= 0; --unit) {
    activeUnit(GL_TEXTURE0_ARB + unit);
    texturing[unit] = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
  }
  glDisable(GL_LIGHTING);
  glColor4f(0, 0, 0, 1);
  // LEQUAL lets the shell's pixels pass where their depth equals what is already drawn; LESS is
  // restored afterwards.
  glDepthFunc(GL_LEQUAL);
  glDrawArrays(GL_TRIANGLES, 0, mesh.currentFrame.count());
  glDepthFunc(GL_LESS);
  for (int unit = 1; unit >= 0; --unit) {
    activeUnit(GL_TEXTURE0_ARB + unit);
    if (texturing[unit]) glEnable(GL_TEXTURE_2D);
  }
  if (lighting) glEnable(GL_LIGHTING);
  engine.setCulling(-engine.cullingMode);
}

bool drawMesh(Dodureda3D& engine, MeshObjectX& mesh, const FrameBlend& requested, bool animate) {
  // False means nothing was drawn: there are no frames, the first frame is empty, or the sphere is
  // culled.
  if (mesh.frames.empty() || mesh.frames[0].source.empty()) return false;
  const FrameBlend blend =
      blendFor(mesh.frames.count(), requested.first, requested.second, requested.weight, animate);
  const float* m = engine.composeTransform();
  // Culling tests the sphere of the second frame, the one the blend moves towards.
  if (!sphereVisible(engine, mesh.frames[blend.second], m)) return false;
  const bool effect = engine.effectEnabled != 0;
  const int mode = engine.effectMode;
  if (effect) prepareEffect(engine, mesh);
  // An empty draw buffer means triangles were never built, or clear() ran since, so they are built
  // here.
  if (mesh.currentFrame.empty()) mesh.buildTriangles();

  // The effect light (and the eye) in object space. The whole inverse keeps
  // scaled objects right; for rigid transforms it is the usual transpose.
  float inverse[16], light[3] = {0, 0, 0};
  // With the effect off, inverse is left unfilled and light stays at the origin. Every reader of
  // them below returns at once or is skipped when the effect is off.
  if (effect) {
    invertMatrix(m, inverse);
    transformPoint(inverse, engine.effectPosition, light);
  }

  // Straight from the frame's triangles when nothing is blended, offset or
  // written per vertex.
  const bool straight =
      !effect && blend.weight == 0 && engine.textureOffset[0] == 0 && engine.textureOffset[1] == 0;
  if (!straight) {
    fillCurrentFrame(mesh, blend, engine.textureOffset);
    writeEffectWords(engine, mesh, light);
  }
  // The straight path draws the frame's own triangle list and never touches the draw buffer.
  const GrowableList<MeshVertex>& vertices = straight ? mesh.frames[blend.first].triangles : mesh.currentFrame;
  // A frame whose groups give no triangle still counts as drawn.
  if (vertices.empty()) return true;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // m goes onto the modelview, which holds the camera view; the pops below undo it on every path.
  glMultMatrixf(m);
  // Mode 3 draws only the shadow volume, from the light in object space, and none of the mesh's
  // own faces.
  if (effect && mode == 3) {
    drawShadowVolume(engine, mesh, vertices, light);
    glPopMatrix();
    return true;
  }

  // Only an unblended frame 0 may use the static buffer; everything else streams.
  const char* base = vertexBase(mesh, vertices, straight && blend.first == 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, vertexStride, base + offsetof(MeshVertex, position));
  // Two units need both the client and the server unit selectors; without them only unit 0 is set
  // up.
  const bool twoUnits = glExtensions.glClientActiveTextureARB != nullptr && glExtensions.glActiveTextureARB != nullptr;
  const size_t uv = offsetof(MeshVertex, texture);
  GLint unitOneTexture = 0;
  GLboolean unitOneEnabled = GL_FALSE;
  if (effect && mode == 1) {
    // Both units read the mesh's own coordinates, and unit 1 modulates its bound texture with the
    // lit result of unit 0.
    coordinatePointer(GL_TEXTURE0_ARB, base, uv);
    if (twoUnits) {
      coordinatePointer(GL_TEXTURE1_ARB, base, uv);
      activeUnit(GL_TEXTURE1_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // Unit 0 holds a normal map: its texel dotted with the light vector the
    // colour array carries is the per-pixel light.
    activeUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glEnableClientState(GL_COLOR_ARRAY);
    // This is the DOT3 source: the light words that writeEffectWords wrote, read as a colour.
    glColorPointer(3, GL_FLOAT, vertexStride, base + offsetof(MeshVertex, lightVector));
  } else if (effect && mode == 2 && twoUnits) {
    activeUnit(GL_TEXTURE1_ARB);
    // Unit 1's binding and enable state are saved here and restored after the draw.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitOneTexture);
    unitOneEnabled = glIsEnabled(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mesh.paletteTexture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    activeUnit(GL_TEXTURE0_ARB);
    // The palette coordinates come from bitangent [0] and [1], where writeEffectWords put the
    // shade and the row.
    coordinatePointer(GL_TEXTURE1_ARB, base, offsetof(MeshVertex, bitangent));
    coordinatePointer(GL_TEXTURE0_ARB, base, uv);
  } else {
    // This covers plain drawing, and also mode 2 when the two unit selectors are missing; the
    // colour array is used only when some palette colour is a real one.
    coordinatePointer(GL_TEXTURE0_ARB, base, uv);
    if (twoUnits) coordinatePointer(GL_TEXTURE1_ARB, base, uv);
    if (mesh.hasVertexColours) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, vertexStride, base + offsetof(MeshVertex, colourFloats));
    }
  }
  glEnable(GL_COLOR_MATERIAL);
  // Normals are sent only when something reads them: an enabled light or sphere mapping.
  const bool normals = engine.lightMask != 0 || engine.sphereMapping != 0;
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, vertexStride, base + offsetof(MeshVertex, normal));
  }
  if (engine.sphereMapping) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  glDrawArrays(GL_TRIANGLES, 0, vertices.count());
  if (engine.sphereMapping) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  // The outline draws while the vertex array is still enabled, and it disables the colour array
  // itself.
  if (effect && mode == 2) drawOutline(engine, mesh, mesh.frames[blend.second], inverse);

  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (twoUnits) disableTexturePointer(GL_TEXTURE1_ARB);
  disableTexturePointer(GL_TEXTURE0_ARB);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Unbinding keeps later client-memory pointers from being read as buffer offsets.
  if (glExtensions.glBindBufferARB) glExtensions.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  if (twoUnits) {
    activeUnit(GL_TEXTURE1_ARB);
    // Both units end in modulate mode, which undoes the DOT3 combine of mode 1.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (effect && mode == 2) {
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unitOneTexture));
      if (!unitOneEnabled) glDisable(GL_TEXTURE_2D);
    }
  }
  activeUnit(GL_TEXTURE0_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPopMatrix();
  // The current colour ends as white at the renderer's alpha for whatever draws next.
  glColor4f(1, 1, 1, engine.renderer()->alpha);
  return true;
}

}  // namespace

namespace {

bool drawSlot(double slotNumber, const FrameBlend& frames, bool animate) {
  Dodureda3D* engine = drawingEngine3D();
  ObjectSlot* slot = objectSlot(slotNumber);
  // False for a missing engine, a number outside the table or an unused slot.
  if (!engine || !slot || !slot->inUse) return false;
  rebindMeshTextures();
  bool drawn = false;
  SpriteStore& sprites = engine->renderer()->sprites;
  // The result is that of the last mesh in the slot.
  for (auto& mesh : slot->meshes) {
    // Only scene-list objects bind per-mesh textures here; a negative texture number stays
    // negative and means none.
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
  // The same frame twice with weight 0: without an effect or a texture offset, this takes the
  // straight path.
  return drawSlot(slot, {integerArgument(frame), integerArgument(frame), 0}, false);
}

bool drawObjectAnimated(double slot, double frame1, double frame2, double blend, double animate) {
  // Any nonzero animate reads the blend as a position from frame1 to frame2; otherwise the two
  // frames blend directly by it.
  return drawSlot(slot, {integerArgument(frame1), integerArgument(frame2), static_cast<float>(blend)}, animate != 0);
}

}  // namespace vxl
