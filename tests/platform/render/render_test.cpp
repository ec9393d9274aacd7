// Material copies and lookups by name, content forms, the main camera and the motion-blur effect.
#include <gtest/gtest.h>

#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/render/camera.h"
#include "platform/render/post_process.h"
#include "platform/render/renderer.h"
#include "platform/render/types.h"

namespace slammed {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own World, an
// in-memory preference store and one scene called "Garage".
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so a full run calls it repeatedly in one process and it has to
    // tolerate that.
    RegisterRenderTypes();
    scene = &world.CreateScene("Garage");
  }
  // Gives the material a colour and a non-zero _Glossiness, so a copy that drops floats can be
  // told from a faithful one: an absent float reads 0.
  std::shared_ptr<Material> Authored(std::string name, Color c) {
    auto m = std::make_shared<Material>(std::move(name));
    m->SetColor(c);
    m->SetFloat("_Glossiness", 0.5f);
    return m;
  }
  World world{std::make_unique<MemoryPrefStore>()};
  // Points into world, so it is only usable while world lives.
  Scene* scene = nullptr;
};

TEST_F(RenderTest, MaterialsAreThisRenderersOwnCopiesNamedInstanceAndLeaveTheSharedOnesAlone) {
  auto paint = Authored("CorCarro", Color::Red());
  auto glass = Authored("Vidro", Color::Black());
  auto& a = scene->CreateObject("CarA").AddComponent<MeshRenderer>();
  auto& b = scene->CreateObject("CarB").AddComponent<MeshRenderer>();
  a.SetSharedMaterials({paint, glass});
  b.SetSharedMaterials({paint});
  // Assigning shared materials copies nothing; the copies wait for the first Materials() or
  // MaterialAt() call.
  EXPECT_FALSE(a.HasInstances());

  const auto& mine = a.Materials();
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]->Name(), "CorCarro (Instance)");
  EXPECT_EQ(mine[1]->Name(), "Vidro (Instance)");
  EXPECT_EQ(mine[0]->GetFloat("_Glossiness"), 0.5f);  // properties copied
  // One change overwrites a property the shared material has, the other adds one it lacks, so both
  // kinds of leak into paint would show below.
  mine[0]->SetColor({0, 1, 0, 1});
  mine[0]->SetTexture("_MainTex", {"skin1"});

  EXPECT_EQ(a.Materials()[0], mine[0]) << "copies are made once";
  EXPECT_EQ(paint->GetColor(), Color::Red());
  EXPECT_FALSE(paint->HasProperty("_MainTex"));
  EXPECT_EQ(paint->Name(), "CorCarro");
  // b's copy is first made here, after a's has turned green, so red shows that it came from paint
  // and not from a's copy.
  EXPECT_EQ(b.Materials()[0]->GetColor(), Color::Red()) << "another renderer's copy is its own";
  EXPECT_EQ(a.SharedMaterials()[0], paint);

  // Replacing the shared list makes fresh copies.
  a.SetSharedMaterials({glass});
  // The list shrinks from two slots to one and slot 0 changes from paint to glass, so stale copies
  // would fail on both size and name.
  EXPECT_EQ(a.Materials().size(), 1u);
  EXPECT_EQ(a.Materials()[0]->Name(), "Vidro (Instance)");
}

TEST_F(RenderTest, LookupByExactNameTakesTheFirstMatchAndSlotsAreChecked) {
  auto& r = scene->CreateObject("Roda").AddComponent<SkinnedMeshRenderer>();
  // Slots 1 and 2 share a name to test which match wins, and slot 3 is empty to test a valid index
  // with no material.
  r.SetSharedMaterials({Authored("Pneu", {}), Authored("CorRoda", {}), Authored("CorRoda", {}), nullptr});
  // No copy exists yet, but the lookup already matches shared materials by the name their copies
  // would have.
  EXPECT_EQ(r.FindMaterialIndex("CorRoda (Instance)"), 1);
  EXPECT_EQ(r.FindMaterialIndex("corroda (Instance)"), -1);
  EXPECT_EQ(r.FindMaterialIndex("CorRoda"), -1) << "the copies carry the suffix";
  EXPECT_FALSE(r.HasInstances()) << "looking up makes no copies";
  EXPECT_EQ(r.MaterialAt(2).Name(), "CorRoda (Instance)");
  // Only the slot asked for has its own copy; the others still draw the shared materials.
  const auto& drawn = r.DrawnMaterials();
  EXPECT_NE(drawn[2], r.SharedMaterials()[2]);
  EXPECT_EQ(drawn[1], r.SharedMaterials()[1]);
  EXPECT_EQ(&r.MaterialAt(2), drawn[2].get()) << "the copy is made once";
  // Renaming the copy changes what slot 2 answers to, while uncopied slot 1 still matches as
  // "CorRoda (Instance)".
  r.MaterialAt(2).SetName("Cromado (Instance)");
  EXPECT_EQ(r.FindMaterialIndex("Cromado (Instance)"), 2);
  EXPECT_EQ(r.FindMaterialIndex("CorRoda (Instance)"), 1);
  EXPECT_EQ(r.Materials()[2].get(), &r.MaterialAt(2)) << "copying every slot keeps the copy made";
  // Four slots make 0 to 3 the valid indexes. Slot 3 is in range but empty, so it throws a
  // different error from 4 and -1.
  EXPECT_THROW(r.MaterialAt(4), IndexOutOfRangeError);
  EXPECT_THROW(r.MaterialAt(-1), IndexOutOfRangeError);
  EXPECT_THROW(r.MaterialAt(3), MissingPartError);
}

TEST_F(RenderTest, MaterialPropertiesReadZeroWhenAbsentAndCopyKeepsTheName) {
  Material m("CorCarro");
  EXPECT_FALSE(m.HasProperty("_GlassColor"));
  EXPECT_EQ(m.GetColor("_GlassColor"), Color{});
  EXPECT_EQ(m.GetFloat("_Metallic"), 0.0f);
  EXPECT_TRUE(m.MainTexture().Empty());
  m.SetColor("_GlassColor", {0.1f, 0.2f, 0.3f, 0.4f});
  m.SetMainTexture({"skin2"});
  // Setting an empty texture keeps the entry: HasTexture tells "set to none" from "never set",
  // though MainTexture() is empty in both cases.
  m.SetMainTexture({});
  EXPECT_TRUE(m.HasProperty("_GlassColor"));
  EXPECT_TRUE(m.HasTexture("_MainTex"));
  EXPECT_TRUE(m.MainTexture().Empty()) << "set to no texture";
  // Each type has its own names: a float of a colour's name leaves the colour alone.
  m.SetFloat("_GlassColor", 2);
  EXPECT_EQ(m.GetColor("_GlassColor"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(m.GetFloat("_GlassColor"), 2.0f);
  EXPECT_FALSE(m.HasTexture("_GlassColor"));
  EXPECT_EQ(m.ToJson()["floats"]["_GlassColor"], 2.0f);
  EXPECT_EQ(m.ToJson()["colors"].size(), 1u);
  auto copy = m.Copy();
  // Copy() itself keeps the plain name; the " (Instance)" suffix appears on the copies a renderer
  // makes.
  EXPECT_EQ(copy->Name(), "CorCarro");
  EXPECT_EQ(copy->GetColor("_GlassColor"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(RenderTest, ContentWritesMaterialsInlineAndRejectsMalformedOnes) {
  auto& r = scene->CreateObject("Body").AddComponent<MeshRenderer>();
  GameObject& root = r.gameObject();
  ObjectPathResolver resolver(root);
  // The three-number colour leaves out alpha, which is read as 1, and the null texture counts as
  // set but empty.
  Json materials = Json::parse(R"([{"name": "CorCarro", "colors": {"_Color": [1, 0, 0, 1], "_GlassColor": [0, 0, 0]},
                                    "floats": {"_Glossiness": 0.3}, "textures": {"_MainTex": null, "_Detail": "dirt"}}])");
  Registry::Global().SetField(r, "materials", materials, resolver);
  Material& m = r.MaterialAt(0);
  EXPECT_EQ(m.Name(), "CorCarro (Instance)");
  EXPECT_EQ(m.GetColor("_GlassColor"), (Color{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.3f);
  EXPECT_EQ(m.GetTexture("_Detail"), Texture{"dirt"});
  EXPECT_TRUE(m.HasTexture("_MainTex"));

  // What the registry dumps reads back the same.
  Json dumped = Registry::Global().Dump(r);
  auto& r2 = scene->CreateObject("Body2").AddComponent<MeshRenderer>();
  Registry::Global().SetField(r2, "materials", dumped["materials"], resolver);
  // MaterialAt(0) had already made a copy before the dump, so equal names here show that the dump
  // writes the shared material, without the suffix.
  EXPECT_EQ(r2.SharedMaterials()[0]->ToJson(), r.SharedMaterials()[0]->ToJson());

  // In turn: a name that isn't a string, a colour that isn't an array, floats that aren't an
  // object, an unknown key, and an entry that isn't an object.
  for (const char* bad : {R"([{"name": 3}])", R"([{"colors": {"_Color": "red"}}])", R"([{"floats": []}])",
                          R"([{"shader": "x"}])", R"([7])"})
    EXPECT_THROW(Registry::Global().SetField(r, "materials", Json::parse(bad), resolver), FieldError) << bad;
}

TEST_F(RenderTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
  // This camera is enabled but untagged, so it never becomes the main one, even once the tagged
  // camera is disabled.
  auto& other = scene->CreateObject("Mirror").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), nullptr);
  GameObject& mainObj = scene->CreateObject("Main");
  mainObj.SetTag("MainCamera");
  auto& cam = mainObj.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &cam);
  cam.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  // An out-of-range angle is clamped, not rejected: 500 becomes 179.
  other.SetFieldOfView(500);
  EXPECT_EQ(other.FieldOfView(), 179.0f);
}

TEST_F(RenderTest, MotionBlurIsOptionalInTheProfileAndSwitchesOnAndOff) {
  auto& vol = scene->CreateObject("Volume").AddComponent<PostProcessVolume>();
  ObjectPathResolver resolver(vol.gameObject());
  EXPECT_EQ(vol.TryGetMotionBlur(), nullptr);
  // A disabled effect is still present, so the getter returns non-null and callers must check
  // enabled separately.
  Registry::Global().SetField(vol, "motionBlur", Json::parse(R"({"enabled": false, "shutterAngle": 180})"), resolver);
  ASSERT_NE(vol.TryGetMotionBlur(), nullptr);
  EXPECT_FALSE(vol.TryGetMotionBlur()->enabled);
  EXPECT_EQ(vol.TryGetMotionBlur()->shutterAngle, 180.0f);
  // The pointer reaches the volume's own effect, so the change shows up in the next dump.
  vol.TryGetMotionBlur()->enabled = true;
  EXPECT_EQ(Registry::Global().Dump(vol)["motionBlur"]["enabled"], true);
  // A JSON null removes the effect, so pointers obtained earlier shouldn't be used after this.
  Registry::Global().SetField(vol, "motionBlur", nullptr, resolver);
  EXPECT_EQ(vol.TryGetMotionBlur(), nullptr);
  EXPECT_THROW(Registry::Global().SetField(vol, "motionBlur", Json::parse(R"({"on": true})"), resolver), FieldError);
}

}  // namespace
}  // namespace slammed
