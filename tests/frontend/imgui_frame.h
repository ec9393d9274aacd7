// A headless ImGui context for drawing tests: the UI font in a built atlas, no renderer.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "frontend/ui.h"

namespace slammed::frontend {

// Opens an ImGui frame on construction and ends it on destruction, so a test draws into List()
// while the object lives. Keep one alive at a time: the calls work on the current context, and
// CreateContext leaves an already current one in place.
class HeadlessImGui {
 public:
  explicit HeadlessImGui(float width = 1280, float height = 720) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {width, height};
    io.DeltaTime = 1.0f / 60.0f;
    LoadUiFonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Builds the atlas, which must exist before NewFrame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    ImGui::NewFrame();
  }
  ~HeadlessImGui() {
    ImGui::Render();
    ImGui::DestroyContext(context_);
  }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  ImDrawList& List() { return *ImGui::GetBackgroundDrawList(); }

 private:
  ImGuiContext* context_;
};

}  // namespace slammed::frontend
