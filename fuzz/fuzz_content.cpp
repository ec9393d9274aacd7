// Fuzzes the content reader: arbitrary text loaded as one template or scene beside the shipped
// content, with every check the game installs. A refusal must name the file; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/game.h"
#include "car/types.h"
#include "platform/content/content_library.h"
#include "platform/content/platform_checks.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace {

using namespace slammed;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The shipped templates, loaded once; each input loads into a copy of this library.
const ContentLibrary& Shipped() {
  static const ContentLibrary* library = [] {
    CapturingLogSink log;
    RegisterAllTypes();
    auto* lib = new ContentLibrary;
    AddPlatformContentChecks(*lib);
    AddCarTemplateValidators(*lib);
    World world(std::make_unique<MemoryPrefStore>());
    lib->LoadDirectory(SLAMMED_CONTENT_DIR, world);
    return lib;
  }();
  return *library;
}

// A text whose top level has "objects" is read as a scene, anything else as a car template.
bool LooksLikeScene(std::string_view text) {
  try {
    Json j = ParseJson(text, "probe");
    return j.is_object() && j.contains("objects");
  } catch (const ContentError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ContentLibrary& shipped = Shipped();
  CapturingLogSink log;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ContentFile file{.path = "scenes/Fuzz.json", .text = text, .kind = ContentFile::Kind::Scene, .resourcePaths = {}};
  if (!LooksLikeScene(text)) {
    file.path = "cars/Fuzz.json";
    file.kind = ContentFile::Kind::Template;
    file.resourcePaths = {"Carros/Fuzz", "PlayerVehicles/Fuzz"};
  }
  ContentLibrary library = shipped;
  World world(std::make_unique<MemoryPrefStore>());
  try {
    ContentLibrary::Loaded loaded = library.Load({file}, world);
    Check(loaded.templates + loaded.scenes == 1);
  } catch (const ContentLoadError& e) {
    // Every problem is the fuzzed file's, and a refused load registers nothing.
    for (const std::string& p : e.Problems()) Check(p.starts_with(file.path + ": "));
    Check(world.Resources().Keys().empty() && world.Scenes().Keys().empty());
  }
  return 0;
}
