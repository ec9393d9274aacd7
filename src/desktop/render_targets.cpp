// Framebuffers for the scene and the mirror, and the composite pass with its radial speed blur.
#include "desktop/render_targets.h"

#include "desktop/gl_program.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace slammed::desktop {

namespace {

// Draws a scene into an off-screen framebuffer and then puts its texture on screen. Begin readies
// a SceneTarget, the caller draws, Resolve hands back the finished texture and Compositor::Draw
// spreads it over a rectangle of the bound framebuffer. All of it needs the GL context current,
// destructors included, so targets must be destroyed before the context.
const char* kVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each blur tap samples a little nearer the centre, and the average makes the streak. At uBlur 1
// the last tap lies at 0.9 of the pixel's distance: a pixel at x = 1.0 is averaged over 1.0 down
// to 0.95. uSamples must be at least 2, or the division by uSamples - 1 fails; Draw clamps it.
const char* kFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform float uBlur;
uniform int uSamples;
uniform bool uFlipX;
out vec4 fragColor;
void main() {
  vec2 uv = uFlipX ? vec2(1.0 - vUv.x, vUv.y) : vUv;
  if (uBlur <= 0.0) { fragColor = vec4(texture(uTex, uv).rgb, 1.0); return; }
  // The chase camera looks where the car goes: nothing streaks there, the edges streak most.
  const vec2 centre = vec2(0.5, 0.55);
  vec3 c = vec3(0.0);
  for (int i = 0; i < uSamples; ++i) {
    float t = float(i) / float(uSamples - 1);
    c += texture(uTex, centre + (uv - centre) * (1.0 - uBlur * 0.1 * t)).rgb;
  }
  fragColor = vec4(c / float(uSamples), 1.0);
}
)";

}  // namespace

bool SoftwareRasterizer() {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString returns null when no context is current, and a std::string must not be built from
  // null.
  const std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("swrast") != std::string::npos;
}

int MaxSamples() {
  // On a rasterizer that runs on the CPU, multisampling costs as much again as the rest of the frame
  // (2 samples as much as 4), taking a six-car race at 1280 x 720 from about 13 ms to 22 ms: there the
  // scene is drawn without it unless SLAMMED_SOFTWARE_MSAA=1 asks for it.
  const char* ask = std::getenv("SLAMMED_SOFTWARE_MSAA");
  if ((!ask || std::string(ask) != "1") && SoftwareRasterizer()) return 0;
  GLint n = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &n);
  return std::max(0, static_cast<int>(n));
}

SceneTarget::~SceneTarget() { Release(); }

void SceneTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (texture_) glDeleteTextures(1, &texture_);
  // Zeroed names make a second Release do nothing, and resolveFbo_ at 0 is how Resolve knows there
  // is no multisampling.
  fbo_ = resolveFbo_ = colour_ = depth_ = texture_ = 0;
}

void SceneTarget::Begin(int width, int height, int samples) {
  // A minimized window can report a size of 0, which would leave the framebuffer incomplete.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Clamping before the comparison below matters: a request for 8 where the maximum is 4 is
  // compared as 4, so the buffers are not rebuilt on each call.
  samples = std::clamp(samples, 0, MaxSamples());
  if (samples == 1) samples = 0;
  if (width != width_ || height != height_ || samples != samples_) {
    Release();
    width_ = width, height_ = height, samples_ = samples;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Multisampled drawing goes to renderbuffers and reaches texture_ through a second
    // framebuffer; otherwise texture_ is itself the colour attachment and needs no copy.
    if (samples > 0) {
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
      glGenRenderbuffers(1, &colour_);
      glBindRenderbuffer(GL_RENDERBUFFER, colour_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
      glGenFramebuffers(1, &resolveFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
      // The drawing framebuffer must be bound again here, since the depth attachment and the
      // completeness check below act on whichever is bound.
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Release();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      // No clamped sample count equals -1, so the next Begin builds the buffers afresh instead of
      // taking the recorded size as proof that they exist.
      samples_ = -1;
      throw std::runtime_error("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                               " framebuffer with " + std::to_string(samples) + " samples");
    }
  }
  // Also needed when nothing was rebuilt, because Resolve leaves the window's framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

GLuint SceneTarget::Resolve() {
  if (resolveFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Resolving samples requires source and destination rectangles of the same size; scaling is
    // left to the compositor.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Binds the window's framebuffer, so a composite that follows lands there unless the caller
  // binds another.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return texture_;
}

Compositor::Compositor() {
  program_ = BuildProgram(kVs, kFs, "composite");
  // The vertex array stays empty, but a core profile refuses to draw without one bound.
  glGenVertexArrays(1, &vao_);
}

Compositor::~Compositor() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void Compositor::Draw(GLuint texture, int x, int y, int width, int height, float blur, int blurSamples, bool flipX) {
  glViewport(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  // The composite covers its rectangle whatever depth is stored there, and leaves that depth
  // unchanged.
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
  glUniform1f(glGetUniformLocation(program_, "uBlur"), std::clamp(blur, 0.0f, 1.0f));
  glUniform1i(glGetUniformLocation(program_, "uSamples"), std::clamp(blurSamples, 2, 32));
  glUniform1i(glGetUniformLocation(program_, "uFlipX"), flipX ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vao_);
  // The vertex shader places the three vertices at (-1,-1), (3,-1) and (-1,3): one triangle that,
  // once clipped, covers the viewport with vUv running from 0 to 1.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  // Depth writes must come back on, since the mask also blocks glClear from clearing depth.
  // Blending stays off for the caller.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace slammed::desktop
