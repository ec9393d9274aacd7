// OpenGL 3.3 core drawing of a frame: sky, ground, track, shadows and glows, cars with a
// physically based shading and sky reflection, flares; read-back of the frame as an image.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>

#include "desktop/render_targets.h"
#include "frontend/render_settings.h"
#include "frontend/scene_draw.h"

namespace slammed::desktop {

class GlRenderer {
 public:
  // Needs a current 3.3 core context. Throws std::runtime_error when a shader does not build.
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The scene into an off-screen target at the settings' render scale and samples, then onto the
  // window's `width` x `height` (blurred by speed), with the rear-view mirror when there is one.
  void Draw(const frontend::Drawing& d, const frontend::RenderSettings& settings, int width, int height);
  // The frame just drawn (before the swap), top row first, RGBA.
  frontend::Image ReadFrame(int width, int height) const;

  // Triangles drawn by the last Draw (benchmarks).
  long long TrianglesDrawn() const { return triangles_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    long long lastUsed = 0;
  };
  const GpuMesh& Upload(const frontend::Mesh& m);
  GLuint TextureFor(const frontend::Image* img, const std::string& name);
  void DrawMesh(const frontend::Mesh& m, const frontend::SubMesh& s, const glm::mat4& model, const frontend::DrawMaterial& mat);
  void UseProgram(GLuint p);
  void Evict();
  // One view of the scene into the bound framebuffer; `aspect` is the picture's width over height.
  void DrawView(const frontend::Drawing& d, const frontend::CameraView& v, float aspect, const frontend::RenderSettings& s);

  GLuint lit_ = 0, matte_ = 0, sky_ = 0, mark_ = 0, flare_ = 0;
  GLuint current_ = 0;  // the program in use while meshes are drawn
  GLuint emptyVao_ = 0, quadVao_ = 0, quadVbo_ = 0;
  GLuint white_ = 0;
  std::map<std::uint64_t, GpuMesh> meshes_;
  std::map<std::string, GLuint> textures_;
  frontend::Mesh groundPlane_;
  long long frame_ = 0;
  long long triangles_ = 0;
  glm::mat4 viewProj_{1};
  glm::vec3 eye_{0};
  SceneTarget scene_, mirror_;
  Compositor compositor_;
};

}  // namespace slammed::desktop
