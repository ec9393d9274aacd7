// Static map geometry built from a scene: the road along the race path with lines, kerbs and
// barriers, the finish line and grid, a free map's square, the menu's showroom, and scenery.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frontend/scene_draw.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/race/race_path.h"

namespace slammed::frontend {

namespace {

// Builds one static mesh of a scene's surroundings and picks the ground colour that goes with it.
// BuildTrack gathers the active path nodes and chooses a builder: a race track for three nodes or
// more, a town square when the scene has its floor object, and a showroom otherwise. The race
// track first turns its nodes into a closed ring of flat samples, and the strips, walls, lamps and
// scenery are then placed from each sample's position and right vector. One Hash is passed by
// reference through the builders that place scenery, so adding or removing a single draw changes
// the scenery that follows it.
constexpr float kRoadHalf = 8;       // the road is 16 m wide
constexpr float kKerb = 1.2f;        // kerb width
// The barrier therefore stands 8 + 1.2 + 3.5 = 12.7 m from the centre line on each side.
constexpr float kBarrierGap = 3.5f;  // run-off beyond the kerb before the barrier

const Color kAsphalt{0.2f, 0.2f, 0.22f, 1};
const Color kLine{0.92f, 0.92f, 0.9f, 1};
const Color kKerbRed{0.8f, 0.1f, 0.08f, 1};
const Color kBarrier{0.75f, 0.75f, 0.78f, 1};
const Color kBarrierDark{0.3f, 0.32f, 0.36f, 1};

// A small deterministic generator seeded from the scene's name, so a map looks the same each run.
struct Hash {
  std::uint64_t s;
  // Each byte is mixed in by xor and then multiply. The cast to unsigned char stops bytes above
  // 127 from being sign-extended, so a name gives the same seed whether char is signed or not.
  explicit Hash(const std::string& seed) : s(1469598103934665603ull) {
    for (char c : seed) s = (s ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // A xorshift step, reduced to one of 100000 values from 0 to 0.99999, so callers may rely on the
  // result staying below 1. A zero state would stay zero, since each step only xors the state with
  // shifts of itself.
  float Next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<float>(s % 100000) / 100000.0f;
  }
};

struct Sample {
  Vec3 p;
  Vec3 right;  // across the road, to the right of the driving direction
};

// The curve passes through b at t = 0 and c at t = 1, while a and d only shape the bend. With the
// values 0, 1, 2, 3 on one axis and t = 0.5 the square and cube terms cancel, leaving (2 + 1) *
// 0.5 = 1.5.
Vec3 CatmullRom(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return (b * 2 + (c - a) * t + (a * 2 - b * 5 + c * 4 - d) * t2 + (b * 3 - a - c * 3 + d) * t3) * 0.5f;
}

// Works in two passes because a sample's direction comes from both of its neighbours, which must
// exist first. The path is treated as a closed loop.
std::vector<Sample> SamplePath(const std::vector<Vec3>& nodes) {
  std::vector<Sample> out;
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Indices wrap round the loop: with four nodes, i = 0 uses nodes 3, 0, 1, 2. Adding n before
    // subtracting 1 keeps the unsigned index from wrapping below zero.
    Vec3 a = nodes[(i + n - 1) % n], b = nodes[i], c = nodes[(i + 1) % n], d = nodes[(i + 2) % n];
    // Samples lie roughly 3 m apart: nodes 20 m apart give 6 steps. Very close nodes still get 2.
    // The inner loop stops short of t = 1 because the next span begins at that same point.
    const int steps = std::max(2, static_cast<int>(Vec3::Distance(b, c) / 3));
    for (int s = 0; s < steps; ++s) out.push_back({CatmullRom(a, b, c, d, static_cast<float>(s) / steps), {}});
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    Vec3 f = (out[(i + 1) % out.size()].p - out[(i + out.size() - 1) % out.size()].p).Normalized();
    // A quarter turn of the driving direction, so forward +z gives right +x. The second Normalized
    // restores unit length after the height is dropped, which lets callers multiply by plain
    // metres.
    out[i].right = Vec3{f.z, 0, -f.x}.Normalized();
    // The nodes' heights are discarded, so the road lies at y = 0 and each layer adds its own
    // small offset.
    out[i].p.y = 0;
  }
  return out;
}

// A flat strip beside the path from `from` to `to` metres off the centre line (negative: left).
void Strip(MeshBuilder& mb, const Sample& a, const Sample& b, float from, float to, float y, Color c) {
  Vec3 up{0, y, 0};
  // The corners use each sample's own right vector, so neighbouring strips share an edge and bends
  // leave no gap.
  mb.Quad(a.p + a.right * from + up, a.p + a.right * to + up, b.p + b.right * to + up, b.p + b.right * from + up, Surface::Paint, c);
}

// An upright face of height h, plus a darker cap 0.3 m wide. The sign of `off` turns the cap away
// from the road: at -12.7 it reaches out to -13.
void Wall(MeshBuilder& mb, const Sample& a, const Sample& b, float off, float h, Color c) {
  Vec3 a0 = a.p + a.right * off, b0 = b.p + b.right * off;
  mb.Quad(a0, b0, b0 + Vec3{0, h, 0}, a0 + Vec3{0, h, 0}, Surface::Paint, c);
  Vec3 t = a.right * (off > 0 ? 0.3f : -0.3f);
  mb.Quad(a0 + Vec3{0, h, 0}, b0 + Vec3{0, h, 0}, b0 + t + Vec3{0, h, 0}, a0 + t + Vec3{0, h, 0}, Surface::Paint,
          {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1});
}

// Takes four draws from the generator, two for the leaf colour and two for the turn of the crown
// blocks.
void Tree(MeshBuilder& mb, Vec3 at, float h, Hash& rng) {
  mb.Block(at, {0.35f, h * 0.4f, 0.35f}, 0, {0.35f, 0.24f, 0.15f, 1});
  const Color leaf{0.16f + 0.1f * rng.Next(), 0.38f + 0.15f * rng.Next(), 0.14f, 1};
  mb.Block(at + Vec3{0, h * 0.35f, 0}, {h * 0.45f, h * 0.4f, h * 0.45f}, 45 * rng.Next(), leaf);
  mb.Block(at + Vec3{0, h * 0.7f, 0}, {h * 0.28f, h * 0.3f, h * 0.28f}, 45 * rng.Next(), leaf);
}

void Building(MeshBuilder& mb, Vec3 at, float yaw, Hash& rng) {
  // Width is 8 to 18 m and depth 8 to 16 m. Multiplying two draws makes low buildings common and
  // towers rare: heights run from 10 to just under 38 m but average about 17.
  const float w = 8 + 10 * rng.Next(), d = 8 + 8 * rng.Next(), h = 6 + 28 * rng.Next() * rng.Next() + 4;
  static const Color tones[] = {{0.72f, 0.66f, 0.58f, 1}, {0.55f, 0.6f, 0.66f, 1}, {0.78f, 0.75f, 0.7f, 1},
                                {0.6f, 0.5f, 0.45f, 1},   {0.45f, 0.5f, 0.55f, 1}};
  const Color c = tones[static_cast<int>(rng.Next() * 5) % 5];
  mb.Block(at, {w, h, d}, yaw, c);
  // Window rows so the size reads at speed.
  for (float y = 2.5f; y + 1.2f < h; y += 3.2f) mb.Block(at + Vec3{0, y, 0}, {w + 0.06f, 1.1f, d + 0.06f}, yaw, {0.2f, 0.26f, 0.34f, 1});
}

// Measures to the sample points rather than the spans between them, so a spot midway between two
// samples reads slightly too far. It scans the whole path on each call.
float DistanceToPath(const std::vector<Sample>& path, Vec3 p) {
  float best = 1e9f;
  for (const Sample& s : path) best = std::min(best, Vec3::Distance({s.p.x, 0, s.p.z}, {p.x, 0, p.z}));
  return best;
}

void RaceTrack(MeshBuilder& mb, const World& world, const std::vector<Vec3>& nodes, Hash& rng) {
  const std::vector<Sample> path = SamplePath(nodes);
  const std::size_t n = path.size();
  float along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& a = path[i];
    const Sample& b = path[(i + 1) % n];
    const float len = Vec3::Distance(a.p, b.p);
    Strip(mb, a, b, -kRoadHalf, kRoadHalf, 0.01f, kAsphalt);
    Strip(mb, a, b, -kRoadHalf + 0.4f, -kRoadHalf + 0.65f, 0.02f, kLine);
    Strip(mb, a, b, kRoadHalf - 0.65f, kRoadHalf - 0.4f, 0.02f, kLine);
    // Painted for 4 m, then bare for 4 m. The distance at the start of the span decides for the
    // whole span: 9 m gives 2, which is even and painted, while 5 m gives 1 and stays bare.
    if (static_cast<int>(along / 4) % 2 == 0) Strip(mb, a, b, -0.12f, 0.12f, 0.02f, kLine);
    const Color kerb = static_cast<int>(along / 2.5f) % 2 ? kKerbRed : kLine;
    Strip(mb, a, b, -kRoadHalf - kKerb, -kRoadHalf, 0.03f, kerb);
    Strip(mb, a, b, kRoadHalf, kRoadHalf + kKerb, 0.03f, kerb);
    Strip(mb, a, b, -kRoadHalf - kKerb - kBarrierGap, -kRoadHalf - kKerb, 0.005f, {0.42f, 0.4f, 0.36f, 1});
    Strip(mb, a, b, kRoadHalf + kKerb, kRoadHalf + kKerb + kBarrierGap, 0.005f, {0.42f, 0.4f, 0.36f, 1});
    const Color panel = static_cast<int>(along / 4) % 2 ? kBarrier : kBarrierDark;
    Wall(mb, a, b, -(kRoadHalf + kKerb + kBarrierGap), 0.9f, panel);
    Wall(mb, a, b, kRoadHalf + kKerb + kBarrierGap, 0.9f, panel);
    along += len;
  }
  // Lamp posts every 30 m and scenery beyond the barriers.
  float next = 0, nextScene = 0;
  // The second pass measures the lap from the start again, as the first has left `along` at the
  // full length.
  along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& a = path[i];
    const float len = Vec3::Distance(a.p, path[(i + 1) % n].p);
    if (along >= next) {
      for (float side : {-1.0f, 1.0f}) {
        // Posts stand 0.8 m behind the barrier, and the lamp head is shifted the same 0.8 m back
        // towards the road.
        Vec3 at = a.p + a.right * (side * (kRoadHalf + kKerb + kBarrierGap + 0.8f));
        mb.Block(at, {0.2f, 6, 0.2f}, 0, {0.5f, 0.5f, 0.52f, 1});
        mb.Block(at + Vec3{0, 5.8f, 0} - a.right * (side * 0.8f), {1.6f, 0.2f, 0.4f}, 0, {0.95f, 0.92f, 0.8f, 1});
      }
      // The target advances by a fixed 30 rather than from the sample reached, so sample spacing
      // does not add up to a drift.
      next += 30;
    }
    if (along >= nextScene) {
      for (float side : {-1.0f, 1.0f}) {
        const float off = kRoadHalf + kKerb + kBarrierGap + 10 + 28 * rng.Next();
        Vec3 at = a.p + a.right * (side * off);
        // The offset is at least 22.7 m from its own sample, but a loop can bend back on itself,
        // so a spot within 20.7 m of another stretch is dropped.
        if (DistanceToPath(path, at) < kRoadHalf + kKerb + kBarrierGap + 8) continue;
        if (rng.Next() < 0.55f) Building(mb, at, std::atan2(a.right.x, a.right.z) * 57.29578f, rng);
        else Tree(mb, at, 5 + 4 * rng.Next(), rng);
      }
      nextScene += 9 + 8 * rng.Next();
    }
    along += len;
  }
  // Finish line: a chequered band across the road at the finish trigger.
  const Scene* scene = world.ActiveScene();
  if (const GameObject* finish = scene ? scene->Find("Pista/LinhaChegada") : nullptr) {
    Vec3 c = finish->Position();
    std::size_t best = 0;
    // The nearest sample supplies only the direction across the road. The band itself stays
    // centred on the finish object.
    for (std::size_t i = 0; i < n; ++i)
      if (Vec3::Distance(path[i].p, c) < Vec3::Distance(path[best].p, c)) best = i;
    const Vec3 r = path[best].right, f{-r.z, 0, r.x};
    const float cell = 1.0f;
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < 16; ++k) {
        // Sixteen 1 m cells run from -8 to +8, the full road width, and the two rows cover 1 m
        // before and 1 m after the line.
        Vec3 o = c + r * (-kRoadHalf + k * cell) + f * (row * cell - cell) + Vec3{0, 0.025f, 0};
        mb.Quad(o, o + r * cell, o + r * cell + f * cell, o + f * cell, Surface::Paint, (row + k) % 2 ? kLine : Color{0.05f, 0.05f, 0.05f, 1});
      }
    // A gantry over the line.
    for (float side : {-1.0f, 1.0f}) mb.Block(c + r * (side * (kRoadHalf + 1.5f)), {0.5f, 6.5f, 0.5f}, 0, {0.85f, 0.85f, 0.85f, 1});
    // With the road's right along x the beam is 20 m long and 1 m deep, enough to cover the posts
    // 9.5 m to either side.
    mb.Block(c + Vec3{0, 6, 0}, {std::fabs(r.x) * 19 + 1, 0.8f, std::fabs(r.z) * 19 + 1}, 0, {0.85f, 0.1f, 0.1f, 1});
  }
  // Grid boxes.
  world.ForEachActiveComponent([&](Component& comp) {
    if (!dynamic_cast<RaceGridSlot*>(&comp)) return true;
    const GameObject& o = comp.gameObject();
    const Vec3 p = o.Position(), f = o.Forward(), r{f.z, 0, -f.x};
    const Vec3 up{0, 0.026f, 0};
    auto bar = [&](Vec3 a, Vec3 b, float w) {
      Vec3 d = (b - a).Normalized(), s{d.z * w, 0, -d.x * w};
      mb.Quad(a + s + up, b + s + up, b - s + up, a - s + up, Surface::Paint, kLine);
    };
    // The box is open at the back: a front bar 2.6 m ahead of the slot, and two sides running back
    // to 1.5 m behind it.
    bar(p + f * 2.6f - r * 1.3f, p + f * 2.6f + r * 1.3f, 0.12f);
    bar(p + f * 2.6f - r * 1.3f, p - f * 1.5f - r * 1.3f, 0.1f);
    bar(p + f * 2.6f + r * 1.3f, p - f * 1.5f + r * 1.3f, 0.1f);
    return true;
  });
}

void FreeMap(MeshBuilder& mb, const World& world, Hash& rng) {
  // A town square: asphalt with parking lines, a ring road of buildings and trees around it.
  const float half = 70;
  mb.Quad({-half, 0.01f, -half}, {half, 0.01f, -half}, {half, 0.01f, half}, {-half, 0.01f, half}, Surface::Paint, kAsphalt);
  for (float x = -half + 10; x < half; x += 20)
    mb.Quad({x - 0.1f, 0.02f, -half}, {x + 0.1f, 0.02f, -half}, {x + 0.1f, 0.02f, half}, {x - 0.1f, 0.02f, half}, Surface::Paint, kLine);
  for (float z = -half + 10; z < half; z += 20)
    mb.Quad({-half, 0.021f, z - 0.1f}, {half, 0.021f, z - 0.1f}, {half, 0.021f, z + 0.1f}, {-half, 0.021f, z + 0.1f}, Surface::Paint,
            {0.8f, 0.7f, 0.2f, 1});
  // The 140 m side divides into exactly 56 pieces of 2.5 m, so the last piece ends at the corner.
  for (float s = -half; s < half; s += 2.5f) {
    const Color k = static_cast<int>((s + half) / 2.5f) % 2 ? kKerbRed : kLine;
    mb.Quad({s, 0.03f, -half - 1}, {s + 2.5f, 0.03f, -half - 1}, {s + 2.5f, 0.03f, -half}, {s, 0.03f, -half}, Surface::Paint, k);
    mb.Quad({s, 0.03f, half}, {s + 2.5f, 0.03f, half}, {s + 2.5f, 0.03f, half + 1}, {s, 0.03f, half + 1}, Surface::Paint, k);
    mb.Quad({-half - 1, 0.03f, s}, {-half, 0.03f, s}, {-half, 0.03f, s + 2.5f}, {-half - 1, 0.03f, s + 2.5f}, Surface::Paint, k);
    mb.Quad({half, 0.03f, s}, {half + 1, 0.03f, s}, {half + 1, 0.03f, s + 2.5f}, {half, 0.03f, s + 2.5f}, Surface::Paint, k);
  }
  // Eleven places on each of the four sides, 12 m outside the square, each taken by a building or
  // a tree.
  for (float s = -half; s <= half; s += 14) {
    for (Vec3 at : {Vec3{s, 0, -half - 12}, Vec3{s, 0, half + 12}, Vec3{-half - 12, 0, s}, Vec3{half + 12, 0, s}}) {
      if (rng.Next() < 0.7f) Building(mb, at, 0, rng);
      else Tree(mb, at, 6 + 3 * rng.Next(), rng);
    }
  }
  // Garages behind the spawn points off the centre.
  const Scene* scene = world.ActiveScene();
  for (const char* name : {"Pista/NascimentoGaragem1", "Pista/NascimentoGaragem2"})
    if (const GameObject* g = scene ? scene->Find(name) : nullptr) {
      // The garage sits 7 m behind the spawn point and shares its heading, so a car starting there
      // faces away from it.
      const Vec3 p = g->Position() - g->Forward() * 7;
      mb.Block(p, {7, 4, 8}, g->Rotation().YawDegrees(), {0.65f, 0.62f, 0.58f, 1});
    }
  for (int i = 0; i < 10; ++i) Tree(mb, {-40 + 9.0f * i, 0, 40}, 5 + 2 * rng.Next(), rng);
}

void Showroom(MeshBuilder& mb) {
  // A round platform the menu car stands on, on a dark floor with light strips.
  const int seg = 48;
  for (int i = 0; i < seg; ++i) {
    const float a0 = 6.2831853f * i / seg, a1 = 6.2831853f * (i + 1) / seg;
    auto at = [](float r, float a, float y) { return Vec3{r * std::sin(a), y, r * std::cos(a)}; };
    // At radius 0 two corners meet in the centre, so each of these quads is really a wedge of the
    // disc.
    mb.Quad(at(0, a0, 0.02f), at(3.4f, a0, 0.02f), at(3.4f, a1, 0.02f), at(0, a1, 0.02f), Surface::Paint, {0.42f, 0.43f, 0.46f, 1});
    mb.Quad(at(3.4f, a0, 0.02f), at(3.6f, a0, 0.02f), at(3.6f, a1, 0.02f), at(3.4f, a1, 0.02f), Surface::Paint, {0.9f, 0.9f, 0.95f, 1});
  }
  for (float x = -30; x <= 30; x += 6)
    mb.Quad({x - 0.08f, 0.01f, -30}, {x + 0.08f, 0.01f, -30}, {x + 0.08f, 0.01f, 30}, {x - 0.08f, 0.01f, 30}, Surface::Paint,
            {0.3f, 0.3f, 0.33f, 1});
  // The back wall, far enough to frame every shot.
  for (float side : {-1.0f, 1.0f}) mb.Block({0, 0, side * 28}, {60, 14, 0.5f}, 0, {0.24f, 0.25f, 0.28f, 1});
  for (float side : {-1.0f, 1.0f}) mb.Block({side * 28, 0, 0}, {0.5f, 14, 60}, 0, {0.24f, 0.25f, 0.28f, 1});
}

}  // namespace

TrackModel BuildTrack(const World& world) {
  TrackModel t;
  const Scene* scene = world.ActiveScene();
  t.scene = scene ? scene->Name() : "";
  MeshBuilder mb("Track_" + t.scene);
  mb.Slot(-1);
  Hash rng(t.scene);
  std::vector<Vec3> nodes;
  world.ForEachActiveComponent([&](Component& c) {
    // The nodes join up in the order the world visits them, so that order is the shape of the
    // road.
    if (dynamic_cast<RacePathNode*>(&c)) nodes.push_back(c.gameObject().Position());
    return true;
  });
  const bool map = scene && scene->Find("Pista/Chao");
  // Three nodes are the fewest that enclose a loop. With one or two the scene is treated as if it
  // had no path.
  if (nodes.size() >= 3) {
    RaceTrack(mb, world, nodes, rng);
    t.groundColor = {0.3f, 0.45f, 0.24f, 1};
  } else if (map) {
    FreeMap(mb, world, rng);
    t.groundColor = {0.33f, 0.45f, 0.27f, 1};
  } else {
    Showroom(mb);
    t.groundColor = {0.16f, 0.16f, 0.18f, 1};
  }
  t.mesh = mb.Finish();
  return t;
}

}  // namespace slammed::frontend
