// Off-screen framebuffers of the window (the scene at its render size, multisampled or not, and
// the rear-view mirror) and the pass that puts one on screen, scaled, blurred by speed or mirrored.
#pragma once

#include <epoxy/gl.h>

namespace slammed::desktop {

// A colour and depth framebuffer whose pixels end in a texture.
class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Makes the buffers `width` x `height` with `samples` (0: no multisampling; more than the driver
  // offers is taken down to its maximum), binds them for drawing and sets the viewport.
  void Begin(int width, int height, int samples);
  // The texture holding what was drawn since Begin (multisampled pixels resolved into it).
  GLuint Resolve();
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Samples() const { return samples_; }

 private:
  void Release();
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;  // colour_ is a renderbuffer only when multisampled
  GLuint resolveFbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0, samples_ = -1;
};

// Draws a target's texture over a rectangle of the window.
class Compositor {
 public:
  // Needs a current 3.3 core context; throws std::runtime_error when its shader does not build.
  Compositor();
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Fills the pixel rectangle (x, y from the bottom left) of the bound framebuffer. `blur` (0..1)
  // streaks the picture away from its centre in `blurSamples` taps; `flipX` mirrors it.
  void Draw(GLuint texture, int x, int y, int width, int height, float blur, int blurSamples, bool flipX);

 private:
  GLuint program_ = 0, vao_ = 0;
};

// Whether GL draws on the CPU (Mesa's llvmpipe or softpipe).
bool SoftwareRasterizer();

// The most samples the driver offers for a multisampled framebuffer; 0 on a software rasterizer
// unless the environment sets SLAMMED_SOFTWARE_MSAA=1.
int MaxSamples();

}  // namespace slammed::desktop
