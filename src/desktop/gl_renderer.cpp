// OpenGL drawing of the front end's frame description.
#include "desktop/gl_renderer.h"

#include "desktop/gl_program.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <vector>

namespace slammed::desktop {

namespace {

using frontend::Drawing;
using frontend::Mesh;

// The attribute locations must match those Upload sets. The surface code arrives as a float, so it
// is rounded (1.9999 becomes 2), and it is passed flat so that a face takes one vertex's code
// instead of a blend of several.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aSurface;
layout(location = 4) in vec4 aTint;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vPos;
out vec3 vNormal;
out vec2 vUv;
flat out int vSurface;
out vec4 vTint;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vPos = w.xyz;
  vNormal = mat3(uModel) * aNormal;
  vUv = aUv;
  vSurface = int(aSurface + 0.5);
  vTint = aTint;
  gl_Position = uViewProj * w;
}
)";

// Shared sky: zenith to horizon above, the ground colour below, and the sun.
const char* kSkyFn = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
vec3 sky(vec3 d, float blur) {
  float y = d.y;
  vec3 above = mix(uHorizon, uZenith, pow(clamp(y, 0.0, 1.0), 0.6));
  vec3 below = mix(uHorizon * 0.7, uGround * 0.8, clamp(-y * 4.0, 0.0, 1.0));
  vec3 c = y >= 0.0 ? above : below;
  float s = max(dot(d, -uSunDir), 0.0);
  c += uSunColor * (pow(s, mix(900.0, 8.0, blur)) * mix(4.0, 0.3, blur));
  return c;
}
)";

// Kept apart from the body so that kSkyFn fits between them: the version line has to come first,
// and the body calls sky() and reads the sun and sky uniforms declared there. The light arrays
// hold 8, the same limit DrawView puts on uLightCount.
const char* kLitFsHead = R"(#version 330 core
in vec3 vPos;
in vec3 vNormal;
in vec2 vUv;
flat in int vSurface;
in vec4 vTint;
uniform vec4 uColor;
uniform float uGloss;
uniform float uMetal;
uniform vec4 uGlass;
uniform vec3 uLamp;
uniform bool uHasTex;
uniform float uReflect;
uniform sampler2D uTex;
uniform vec3 uEye;
uniform int uLightCount;
uniform vec3 uLightPos[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
out vec4 fragColor;
)";

// Surface codes 2 and 3 are flat colours that return before any lighting; 1 replaces the material
// with glass, and the rest use it as given. Gloss turns into roughness, kept at 0.05 or more so
// the highlight's divisor does not vanish: gloss 0.8 gives roughness 0.2 and a2 = 0.0016. A full
// metal has no diffuse part and reflects in its own colour through F0. A lamp's light falls with
// the square of what is left of its range, so halfway out it gives a quarter.
const char* kLitFsBody = R"(
const float PI = 3.14159265;
void main() {
  vec3 N = normalize(vNormal);
  vec3 V = normalize(uEye - vPos);
  // Meshes are built without caring for winding: every face is lit from the side seen.
  if (dot(N, V) < 0.0) N = -N;
  if (vSurface == 2) { fragColor = vec4(uLamp * 0.85 + 0.15, 1.0); return; }
  if (vSurface == 3) { fragColor = vec4(0.85, 0.04, 0.03, 1.0); return; }
  vec3 albedo = uColor.rgb * vTint.rgb;
  if (uHasTex) albedo *= texture(uTex, vUv).rgb;
  float rough = clamp(1.0 - uGloss, 0.05, 1.0);
  float metal = clamp(uMetal, 0.0, 1.0);
  if (vSurface == 1) {
    // Glass: what lies behind (a light cabin) shows less the stronger the tint.
    float a = clamp(uGlass.a, 0.0, 1.0);
    albedo = mix(vec3(0.62, 0.65, 0.68), uGlass.rgb * 0.22, a);
    rough = 0.06;
    metal = 0.0;
  }
  vec3 L = normalize(-uSunDir);
  float NdotL = max(dot(N, L), 0.0);
  float NdotV = max(dot(N, V), 0.001);
  vec3 H = normalize(L + V);
  float NdotH = max(dot(N, H), 0.0);
  float a2 = rough * rough * rough * rough;
  float dd = NdotH * NdotH * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * dd * dd);
  float k = (rough + 1.0) * (rough + 1.0) / 8.0;
  float G = (NdotL / (NdotL * (1.0 - k) + k)) * (NdotV / (NdotV * (1.0 - k) + k));
  vec3 F0 = mix(vec3(0.04), albedo, metal);
  vec3 F = F0 + (1.0 - F0) * pow(1.0 - max(dot(H, V), 0.0), 5.0);
  vec3 spec = D * G * F / max(4.0 * NdotL * NdotV, 0.001);
  vec3 diffuse = (1.0 - metal) * albedo;
  vec3 c = (diffuse * 0.85 + spec * 0.5) * uSunColor * NdotL;
  vec3 hemi = mix(uGround * 0.6, uZenith * 0.9 + uHorizon * 0.3, N.y * 0.5 + 0.5);
  c += diffuse * hemi * 0.55;
  // Sky reflection, blurred with roughness, weighted by Fresnel.
  vec3 R = reflect(-V, N);
  vec3 Fv = F0 + (max(vec3(1.0 - rough), F0) - F0) * pow(1.0 - NdotV, 5.0);
  // Without reflection detail the surroundings are one even sky colour: no sun glint, no horizon.
  vec3 env = uReflect > 0.5 ? sky(R, rough) : mix(uHorizon, uZenith, 0.4);
  c += env * Fv * (1.0 - rough * 0.6);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 d = uLightPos[i] - vPos;
    float dist = length(d);
    float att = clamp(1.0 - dist / max(uLightRange[i], 0.01), 0.0, 1.0);
    c += diffuse * uLightColor[i] * att * att * max(dot(N, d / max(dist, 0.001)), 0.0);
  }
  fragColor = vec4(c, 1.0);
}
)";

// Ground, road and scenery: sun and sky light only, so the light is worked out once a vertex
// (exact for it: nothing in it varies across a face) and the bulk of the screen costs a copy.
const char* kMatteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 aTint;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec4 uColor;
uniform bool uVertexColour;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vec3 N = normalize(mat3(uModel) * aNormal);
  // Lit from the side seen; on a flat face every point sees the eye on the same side.
  if (dot(N, uEye - w.xyz) < 0.0) N = -N;
  vec3 albedo = uVertexColour ? aTint.rgb : uColor.rgb * aTint.rgb;
  float NdotL = max(dot(N, normalize(-uSunDir)), 0.0);
  vec3 hemi = mix(uGround * 0.6, uZenith * 0.9 + uHorizon * 0.3, N.y * 0.5 + 0.5);
  vColor = albedo * (uSunColor * NdotL * 0.85 + hemi * 0.55);
  gl_Position = uViewProj * w;
}
)";
const char* kMatteFs = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The view ray from near to far plane is linear across the screen, so it is found at the three
// corners and interpolated.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* kSkyFsHead = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
)";
// Blur 0 gives the sharpest sun (power 900, strength 4); the lit shader passes its roughness
// instead. The interpolated ray has no fixed length, hence the normalize.
const char* kSkyFsBody = R"(
void main() { fragColor = vec4(sky(normalize(vDir), 0.0), 1.0); }
)";

// The quad's corners run from -1 to 1 and lie flat: the corner's second coordinate becomes z, so
// the model matrix scales x and z by the mark's half sizes.
const char* kMarkVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vLocal;
void main() {
  vLocal = aCorner;
  gl_Position = uViewProj * uModel * vec4(aCorner.x, 0.0, aCorner.y, 1.0);
}
)";
// The fourth-power distance d is 1 at the middle of each side and about 1.19 at a corner, so the
// corners come out empty. Strength is full up to d = 0.55, half at 0.775 and nothing from 1 on.
// The two outputs suit the two blend modes in DrawView: a shadow is black with its strength in
// alpha, a glow carries its strength in the colour and is added.
const char* kMarkFs = R"(#version 330 core
in vec2 vLocal;
uniform vec4 uColor;
uniform float uStrength;
uniform bool uShadow;
out vec4 fragColor;
void main() {
  // A rounded rectangle that fades to its edge.
  vec2 q = abs(vLocal);
  float d = pow(pow(q.x, 4.0) + pow(q.y, 4.0), 0.25);
  float f = clamp((1.0 - d) / 0.45, 0.0, 1.0);
  f = f * f * (3.0 - 2.0 * f);
  if (uShadow) fragColor = vec4(0.0, 0.0, 0.0, f * uStrength);
  else fragColor = vec4(uColor.rgb * f * uStrength, 1.0);
}
)";

// The quad is spread along the camera's own right and up axes, so it faces the viewer from
// wherever it is seen; uSize is half its side.
const char* kFlareVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;
out vec2 vLocal;
void main() {
  vLocal = aCorner;
  vec3 p = uCenter + (uRight * aCorner.x + uUp * aCorner.y) * uSize;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";
const char* kFlareFs = R"(#version 330 core
in vec2 vLocal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  float d = length(vLocal);
  float glow = clamp(1.0 - d, 0.0, 1.0);
  float core = clamp(1.0 - d * 3.0, 0.0, 1.0);
  vec3 c = uColor.rgb * (glow * glow * 1.6) + vec3(core * core * 0.8);
  fragColor = vec4(c, 1.0);
}
)";

GLuint Program(const std::string& vs, const std::string& fs) { return BuildProgram(vs, fs, "scene"); }

// Gives -1 for a name the linked program does not use, and GL silently ignores a uniform set at
// -1. A misspelt name therefore shows up as a wrong picture, not as an error.
GLint U(GLuint p, const char* name) { return glGetUniformLocation(p, name); }
// In all these setters p serves just to look up the location; glUniform writes to the program in
// use, so p must be bound first.
void Set(GLuint p, const char* n, glm::vec3 v) { glUniform3fv(U(p, n), 1, glm::value_ptr(v)); }
void Set(GLuint p, const char* n, Color c) { glUniform4f(U(p, n), c.r, c.g, c.b, c.a); }
// For colours declared vec3 in the shader. The Color overload of Set sends four floats, which GL
// refuses for a vec3, leaving the old value in place.
void Set3(GLuint p, const char* n, Color c) { glUniform3f(U(p, n), c.r, c.g, c.b); }
// Not transposed: glm stores matrices by column, as GL expects.
void Set(GLuint p, const char* n, const glm::mat4& m) { glUniformMatrix4fv(U(p, n), 1, GL_FALSE, glm::value_ptr(m)); }
void Set(GLuint p, const char* n, float f) { glUniform1f(U(p, n), f); }
// Also sets the bool uniforms (0 or 1) and the sampler's texture unit.
void Set(GLuint p, const char* n, int i) { glUniform1i(U(p, n), i); }

// The lit, matte and sky programs all take their light from here, so reflections, shading and the
// visible sky agree. Program p must be in use.
void SkyUniforms(GLuint p, const Drawing& d) {
  Set3(p, "uZenith", d.skyZenith);
  Set3(p, "uHorizon", d.skyHorizon);
  Set3(p, "uGround", d.groundColor);
  // The direction is the way the light travels; the shaders negate it to point at the sun. sky()
  // raises its dot product to a power of up to 900 without normalizing, so a vector just 1% too
  // long would make the sun thousands of times too bright.
  Vec3 s = d.sunDirection.Normalized();
  Set(p, "uSunDir", glm::vec3(s.x, s.y, s.z));
  Set3(p, "uSunColor", d.sunColor);
}

}  // namespace

// Needs the GL context before it is entered, since compositor_ is constructed ahead of this body
// and builds a shader of its own.
GlRenderer::GlRenderer() {
  lit_ = Program(kLitVs, std::string(kLitFsHead) + kSkyFn + kLitFsBody);
  matte_ = Program(kMatteVs, kMatteFs);
  sky_ = Program(kSkyVs, std::string(kSkyFsHead) + kSkyFn + kSkyFsBody);
  mark_ = Program(kMarkVs, kMarkFs);
  flare_ = Program(kFlareVs, kFlareFs);
  // The core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes, as the sky's does not.
  glGenVertexArrays(1, &emptyVao_);
  // Two triangles with corners from -1 to 1, shared by the ground marks and the flares; each
  // shader scales them to size.
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  frontend::MeshBuilder ground("GroundPlane");
  ground.Slot(0);
  // Half the side: the plane is 3000 units square, at height 0 and centred on the world's origin.
  const float g = 1500;
  ground.Quad({-g, 0, -g}, {g, 0, -g}, {g, 0, g}, {-g, 0, g});
  groundPlane_ = ground.Finish();
}

// Deletes GL objects by name, so the context must still be current: DesktopGame resets the
// renderer before it deletes the context.
GlRenderer::~GlRenderer() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [n, t] : textures_) glDeleteTextures(1, &t);
  // Deleted apart from the loop because TextureFor returns white_ without entering it in
  // textures_.
  glDeleteTextures(1, &white_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
  for (GLuint p : {lit_, matte_, sky_, mark_, flare_}) glDeleteProgram(p);
}

// Buffers are cached by the mesh's id alone, so changed geometry needs a new id to be seen. The
// returned reference stays good until the entry is erased, which happens in Evict, after all views
// of a frame are drawn.
const GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& m) {
  auto it = meshes_.find(m.id);
  if (it != meshes_.end()) {
    it->second.lastUsed = frame_;
    return it->second;
  }
  GpuMesh g;
  g.lastUsed = frame_;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(frontend::Vertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it has to be made while g.vao is bound; DrawMesh
  // then binds just the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  using V = frontend::Vertex;
  // Locations 0 to 4 are those declared in kLitVs. The matte shader reads 0, 1 and 4 of the same
  // layout, so one vertex array serves both programs.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, surface)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, tint)));
  glBindVertexArray(0);
  // GpuMesh is plain names with no destructor, so copying it into the map frees nothing.
  return meshes_[m.id] = g;
}

// Cached by name, not by pixels: the first image seen under a name is kept until the renderer
// goes, as Evict handles meshes alone. A null image gives the white texel. A cached texture is
// returned without being bound, so the caller binds the result.
GLuint GlRenderer::TextureFor(const frontend::Image* img, const std::string& name) {
  if (!img) return white_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Four bytes a pixel keep each row a multiple of GL's default 4-byte row alignment, whatever the
  // width.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return textures_[name] = t;
}

// Shared by cars, track and ground. Uniforms keep their value from one draw to the next, so each
// path sets all of its per-mesh ones; one left out would carry over from the mesh before. The
// per-view uniforms must already be set by DrawView.
void GlRenderer::DrawMesh(const Mesh& m, const frontend::SubMesh& s, const glm::mat4& model, const frontend::DrawMaterial& mat) {
  // An empty part returns before Upload, so it neither makes buffers nor counts as a use.
  if (!s.count) return;
  const GpuMesh& g = Upload(m);
  // Either flag picks the cheap path, where gloss, metal, glass, lamp and texture play no part.
  if (mat.vertexColour || mat.matte) {
    UseProgram(matte_);
    Set(matte_, "uModel", model);
    Set(matte_, "uColor", mat.color);
    Set(matte_, "uVertexColour", mat.vertexColour ? 1 : 0);
  } else {
    UseProgram(lit_);
    Set(lit_, "uModel", model);
    Set(lit_, "uColor", mat.color);
    Set(lit_, "uGloss", mat.gloss);
    Set(lit_, "uMetal", mat.metal);
    Set(lit_, "uGlass", mat.glass);
    Set3(lit_, "uLamp", mat.lamp);
    Set(lit_, "uHasTex", mat.texture ? 1 : 0);
    // Goes to texture unit 0, which DrawView makes active and points uTex at.
    glBindTexture(GL_TEXTURE_2D, TextureFor(mat.texture, mat.textureName));
  }
  glBindVertexArray(g.vao);
  // The offset is in bytes while s.first counts indices: first = 300 starts at byte 1200.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.first) * sizeof(std::uint32_t)));
  triangles_ += s.count / 3;
}

// Skips the switch when p is already in use. This holds just while meshes are drawn: DrawView also
// calls glUseProgram directly, and sets current_ again at the start of each view.
void GlRenderer::UseProgram(GLuint p) {
  if (current_ == p) return;
  glUseProgram(p);
  current_ = p;
}

// Drops meshes not drawn for more than 300 frames. Draw calls this every 120th frame, so an unused
// mesh goes between 301 and 420 frames after its last use.
void GlRenderer::Evict() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame_ - it->second.lastUsed > 300) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // erase returns the next entry; advancing the erased iterator would be invalid.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// Both views are drawn off screen first, then put on the window, the mirror last so that it lies
// over the main picture.
void GlRenderer::Draw(const Drawing& d, const frontend::RenderSettings& s, int width, int height) {
  // Counted before anything is uploaded, so that meshes used now are stamped with this frame.
  ++frame_;
  triangles_ = 0;
  const float aspect = height > 0 ? static_cast<float>(width) / height : 1;
  // Rounded to whole pixels: 1920 x 1080 at 0.5 gives 960 x 540. The aspect comes from the window,
  // so this rounding does not stretch the picture.
  const float scale = std::clamp(s.renderScale, 0.05f, 1.0f);
  scene_.Begin(static_cast<int>(width * scale + 0.5f), static_cast<int>(height * scale + 0.5f), s.samples);
  DrawView(d, d.view, aspect, s);
  const GLuint picture = scene_.Resolve();
  GLuint rear = 0;
  // The mirror: a band at the top centre, a tenth of the window high, below the map's name, with
  // its own view behind the car.
  const int mw = width * 3 / 10, mh = std::max(height / 10, 1), mx = (width - mw) / 2, my = height - mh - height * 13 / 100;
  // A 1280 x 720 window gives a 384 x 72 mirror at x 448, y 555, counted from the bottom left.
  // Windows under 30 pixels wide go without.
  if (s.mirror && mw > 8) {
    frontend::RenderSettings plain = s;
    // The mirror is small, so it is drawn without flares and with at most 2 samples.
    plain.flares = false;
    mirror_.Begin(mw, mh, std::min(s.samples, 2));
    DrawView(d, *s.mirror, static_cast<float>(mw) / mh, plain);
    rear = mirror_.Resolve();
  }
  // The targets' Begin left the viewport at their own size.
  glViewport(0, 0, width, height);
  compositor_.Draw(picture, 0, 0, width, height, s.motionBlur, s.blurSamples, false);
  if (rear) {
    // A dark frame round the glass.
    const int b = std::max(2, height / 180);
    // glClear ignores the viewport but obeys the scissor, so this paints just the frame's
    // rectangle: at 720 high, 4 pixels wider than the mirror on every side.
    glEnable(GL_SCISSOR_TEST);
    glScissor(mx - b, my - b, mw + 2 * b, mh + 2 * b);
    glClearColor(0.06f, 0.06f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // No speed blur, and flipped left to right as a mirror shows things.
    compositor_.Draw(rear, mx, my, mw, mh, 0, 2, true);
  }
  glViewport(0, 0, width, height);
  if (frame_ % 120 == 0) Evict();
}

// Used for the main view and the mirror. It sets the GL state it depends on instead of trusting
// what was left, since the interface is drawn with GL between frames. Opaque things come first,
// then the sky, then the blended marks and flares, which need the finished picture beneath them.
void GlRenderer::DrawView(const Drawing& d, const frontend::CameraView& v, float aspect, const frontend::RenderSettings& settings) {
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Has to come before the clear, as does turning the scissor off: glClear respects both, and a
  // closed depth mask would keep the last depths.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(d.skyHorizon.r, d.skyHorizon.g, d.skyHorizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Left-handed, with GL's depth range of -1 to 1; the field of view is vertical and in degrees.
  // The far plane is kept at least 1 beyond the near one, as equal planes would divide by zero.
  glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), aspect, v.nearClip, std::max(v.farClip, v.nearClip + 1));
  eye_ = {v.eye.x, v.eye.y, v.eye.z};
  glm::vec3 at{v.target.x, v.target.y, v.target.z};
  // With eye and target at one point there is no direction to normalize and the matrix would fill
  // with NaN, so the view looks along +z.
  if (glm::length(at - eye_) < 1e-4f) at = eye_ + glm::vec3(0, 0, 1);
  glm::mat4 view = glm::lookAtLH(eye_, at, glm::vec3(0, 1, 0));
  viewProj_ = proj * view;

  glUseProgram(matte_);
  SkyUniforms(matte_, d);
  Set(matte_, "uViewProj", viewProj_);
  Set(matte_, "uEye", eye_);
  glUseProgram(lit_);
  // lit_ was bound directly, so UseProgram has to be told, or it could skip a switch that is
  // needed.
  current_ = lit_;
  SkyUniforms(lit_, d);
  Set(lit_, "uViewProj", viewProj_);
  Set(lit_, "uEye", eye_);
  Set(lit_, "uTex", 0);
  Set(lit_, "uReflect", settings.reflections ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  // The shader's arrays hold 8 lights; those after the first 8 in the list are left out.
  const int lights = static_cast<int>(std::min<std::size_t>(d.lights.size(), 8));
  Set(lit_, "uLightCount", lights);
  // The uniforms' names are spelled once, not built again for every light of every frame.
  static const char* const kLightUniforms[8][3] = {
      {"uLightPos[0]", "uLightColor[0]", "uLightRange[0]"}, {"uLightPos[1]", "uLightColor[1]", "uLightRange[1]"},
      {"uLightPos[2]", "uLightColor[2]", "uLightRange[2]"}, {"uLightPos[3]", "uLightColor[3]", "uLightRange[3]"},
      {"uLightPos[4]", "uLightColor[4]", "uLightRange[4]"}, {"uLightPos[5]", "uLightColor[5]", "uLightRange[5]"},
      {"uLightPos[6]", "uLightColor[6]", "uLightRange[6]"}, {"uLightPos[7]", "uLightColor[7]", "uLightRange[7]"}};
  for (int i = 0; i < lights; ++i) {
    const auto& l = d.lights[i];
    const char* const* names = kLightUniforms[i];
    glUniform3f(U(lit_, names[0]), l.position.x, l.position.y, l.position.z);
    // Intensity is capped at 8 and quartered: 2 gives 0.5, 4 gives 1, and 8 or more gives 2.
    const float s = std::min(l.intensity, 8.0f) * 0.25f;
    glUniform3f(U(lit_, names[1]), l.color.r * s, l.color.g * s, l.color.b * s);
    glUniform1f(U(lit_, names[2]), l.range);
  }

  // Near things first, so the depth test spares the shading of what they hide: cars, the
  // track, the ground, then the sky only where nothing was drawn.
  for (const auto& item : d.items)
    if (item.mesh) DrawMesh(*item.mesh, item.sub, item.model, item.material);

  // Track vertices are already in world space, hence the identity matrix.
  if (d.track && !d.track->mesh.subMeshes.empty()) {
    frontend::DrawMaterial trackMat;
    trackMat.vertexColour = true;
    trackMat.gloss = 0.15f;
    for (const auto& s : d.track->mesh.subMeshes) DrawMesh(d.track->mesh, s, glm::mat4(1), trackMat);
  }

  frontend::DrawMaterial groundMat;
  groundMat.color = d.track ? d.track->groundColor : d.groundColor;
  groundMat.gloss = 0.1f;
  groundMat.matte = true;
  DrawMesh(groundPlane_, groundPlane_.subMeshes.front(), glm::mat4(1), groundMat);
  glUseProgram(sky_);
  // The sky fills what is left (it sits at the far plane).
  SkyUniforms(sky_, d);
  // Lets the sky shader turn screen corners back into world-space view rays.
  Set(sky_, "uInvViewProj", glm::inverse(viewProj_));
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao_);
  // One triangle with corners (-1,-1), (3,-1) and (-1,3), made from gl_VertexID, covers the whole
  // screen.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);


  // Shadows and glows on the ground: no depth writes, drawn over the road.
  glUseProgram(mark_);
  Set(mark_, "uViewProj", viewProj_);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the marks slightly towards the viewer in depth, so they win over the road they lie on
  // instead of flickering with it.
  glPolygonOffset(-2, -2);
  glBindVertexArray(quadVao_);
  for (const auto& m : d.marks) {
    // Applied right to left: scale, turn, then move. With half sizes 2 and 3 the corner (1, 1)
    // becomes (2, 0, 3) before the turn.
    glm::mat4 model = glm::translate(glm::mat4(1), glm::vec3(m.center.x, m.center.y, m.center.z)) *
                      frontend::RotationMatrix(Quat::Yaw(m.yaw)) *
                      glm::scale(glm::mat4(1), glm::vec3(m.halfSize.x, 1, m.halfSize.y));
    const bool shadow = m.kind == frontend::GroundMark::Kind::Shadow;
    // The setting drops the shadows alone; glows are still drawn.
    if (shadow && !settings.shadows) continue;
    // A shadow of strength 0.4 leaves 60% of the ground's colour at its middle; a glow adds to
    // what is there.
    if (shadow) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(GL_ONE, GL_ONE);
    Set(mark_, "uModel", model);
    Set(mark_, "uColor", m.color);
    Set(mark_, "uStrength", m.strength);
    Set(mark_, "uShadow", shadow ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);


  // Flares over everything near them.
  if (!d.flares.empty() && settings.flares) {
    glUseProgram(flare_);
    Set(flare_, "uViewProj", viewProj_);
    // glm indexes by column first, so these read the first two rows of the view matrix, which are
    // the camera's right and up axes in world space.
    glm::vec3 right = glm::vec3(view[0][0], view[1][0], view[2][0]);
    glm::vec3 up = glm::vec3(view[0][1], view[1][1], view[2][1]);
    Set(flare_, "uRight", right);
    Set(flare_, "uUp", up);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    // Without the depth test a flare is not cut by the body it sits on, and it also shows through
    // whatever stands in front.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(quadVao_);
    for (const auto& f : d.flares) {
      Set(flare_, "uCenter", glm::vec3(f.position.x, f.position.y, f.position.z));
      Set(flare_, "uSize", f.size);
      Set(flare_, "uColor", f.color);
      glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

// Reads the window's back buffer, whose contents are undefined once swapped, so it must run
// between Draw and the swap, with the size that was drawn.
frontend::Image GlRenderer::ReadFrame(int width, int height) const {
  frontend::Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  std::vector<std::uint8_t> rows(img.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // GL returns the bottom row first: with height 720, image row 0 comes from row 719.
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.begin() + (height - 1 - y) * stride, stride, img.rgba.begin() + y * stride);
  // The window's alpha is whatever blending left there; set to opaque so that a saved picture has
  // no see-through parts.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace slammed::desktop
