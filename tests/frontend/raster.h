// A small software rasteriser for ImGui draw data, so widget drawing can be checked by its pixels
// without a GPU: triangles with clip rectangles, the font atlas as the one texture, alpha blending.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <imgui.h>

namespace slammed::frontend {

// Turns finished ImGui draw data into pixels on the CPU. Draw walks the command lists in order and
// passes each indexed triangle to Triangle, which tests pixel centres, samples the atlas and
// blends over what is already there, so later triangles land on top. Pixels persist from one Draw
// to the next, and the context whose atlas the data uses must be current.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Raster {
 public:
  Raster(int width, int height, Rgba clear = {0, 0, 0, 255})
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, clear) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels are stored row by row; x and y must lie inside the image, as the index is not checked.
  Rgba At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const std::vector<Rgba>& Pixels() const { return pixels_; }

  // Draws every list of `data`; the font atlas is read from the current context's IO.
  void Draw(const ImDrawData& data) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* tex = nullptr;
    int tw = 0, th = 0;
    io.Fonts->GetTexDataAsRGBA32(&tex, &tw, &th);
    for (int l = 0; l < data.CmdListsCount; ++l) {
      const ImDrawList& list = *data.CmdLists[l];
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback) continue;
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
          const ImDrawVert* v[3];
          // Indices count from the command's VtxOffset. Positions are taken as pixels, with no
          // DisplayPos or framebuffer scale applied.
          for (int k = 0; k < 3; ++k) v[k] = &list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i + k]];
          Triangle(v, cmd.ClipRect, tex, tw, th);
        }
      }
    }
  }

 private:
  void Triangle(const ImDrawVert* v[3], const ImVec4& clip, const unsigned char* tex, int tw, int th) {
    float x0 = std::max({clip.x, 0.0f, std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x})});
    float y0 = std::max({clip.y, 0.0f, std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y})});
    float x1 = std::min({clip.z, static_cast<float>(width_), std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x})});
    float y1 = std::min({clip.w, static_cast<float>(height_), std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y})});
    // Twice the signed area of a, b and the point. Dividing by the whole triangle's value cancels
    // the sign, so either winding is drawn.
    auto edge = [](const ImVec2& a, const ImVec2& b, float px, float py) {
      return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    float area = edge(v[0]->pos, v[1]->pos, v[2]->pos.x, v[2]->pos.y);
    if (std::fabs(area) < 1e-8f) return;
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
      for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // The box was rounded outward, so it can hold pixels outside the clip: with clip.x 10.6
        // the loop starts at 10, and centre 10.5 is dropped here.
        if (px < clip.x || px >= clip.z || py < clip.y || py >= clip.w) continue;
        float w0 = edge(v[1]->pos, v[2]->pos, px, py) / area;
        float w1 = edge(v[2]->pos, v[0]->pos, px, py) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float u = w0 * v[0]->uv.x + w1 * v[1]->uv.x + w2 * v[2]->uv.x;
        float t = w0 * v[0]->uv.y + w1 * v[1]->uv.y + w2 * v[2]->uv.y;
        // Nearest texel: u = 1 in a 512 wide atlas gives 512, held to 511.
        int tx = std::clamp(static_cast<int>(u * static_cast<float>(tw)), 0, tw - 1);
        int ty = std::clamp(static_cast<int>(t * static_cast<float>(th)), 0, th - 1);
        const unsigned char* texel = tex + (static_cast<std::size_t>(ty) * tw + tx) * 4;
        float c[4];
        for (int k = 0; k < 4; ++k) {
          // Byte k of the packed colour is the same channel as texel[k], red first and alpha last.
          float a = static_cast<float>((v[0]->col >> (8 * k)) & 0xFF), b = static_cast<float>((v[1]->col >> (8 * k)) & 0xFF),
                d = static_cast<float>((v[2]->col >> (8 * k)) & 0xFF);
          c[k] = (w0 * a + w1 * b + w2 * d) / 255.0f * (static_cast<float>(texel[k]) / 255.0f);
        }
        Rgba& dst = pixels_[static_cast<std::size_t>(y) * width_ + x];
        auto blend = [&](std::uint8_t& d, float s) {
          // Half-opaque white over black gives 0.5 * 255 = 127.5, stored as 128.
          d = static_cast<std::uint8_t>(std::lround(std::clamp(s * c[3] * 255.0f + static_cast<float>(d) * (1 - c[3]), 0.0f, 255.0f)));
        };
        // The target's own alpha keeps its clear value.
        blend(dst.r, c[0]);
        blend(dst.g, c[1]);
        blend(dst.b, c[2]);
      }
  }

  int width_, height_;
  std::vector<Rgba> pixels_;
};

}  // namespace slammed::frontend
