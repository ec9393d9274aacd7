// Mesh building: car bodies lofted from stations, wheels revolved from their design, brakes,
// light bars, and textures painted from recipes.
#include "frontend/scene_mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace slammed::frontend {

namespace {
constexpr float kPi = 3.14159265358979323846f;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

int SlotOf(const std::map<std::string, int>& slots, const std::string& name, int fallback) {
  auto it = slots.find(name);
  return it == slots.end() ? fallback : it->second;
}
}  // namespace

std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// ---- builder ----

MeshBuilder::MeshBuilder(std::string name) { mesh_.name = std::move(name); }

void MeshBuilder::Slot(int slot) { slot_ = slot; }

void MeshBuilder::SideUv(float z0, float z1, float y0, float y1) {
  uz0_ = z0;
  uz1_ = z1;
  vy0_ = y0;
  vy1_ = y1;
}

void MeshBuilder::Emit(const Vertex& v) {
  Vertex out = v;
  out.uv = {(v.position.z - uz0_) / (uz1_ - uz0_ != 0 ? uz1_ - uz0_ : 1),
            (v.position.y - vy0_) / (vy1_ - vy0_ != 0 ? vy1_ - vy0_ : 1)};
  if (!bySlot_.count(slot_)) slotOrder_.push_back(slot_);
  bySlot_[slot_].push_back(static_cast<std::uint32_t>(mesh_.vertices.size()));
  mesh_.vertices.push_back(out);
  vertexSlot_.push_back(slot_);
  mesh_.bounds.Add(v.position);
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Surface s, Color tint) {
  Vec3 n = (b - a).Cross(c - a).Normalized();
  const float sf = static_cast<float>(s);
  Emit({a, n, {}, sf, tint});
  Emit({b, n, {}, sf, tint});
  Emit({c, n, {}, sf, tint});
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Surface s, Color tint) {
  // Degenerate quads (a closed greenhouse end) add nothing.
  Vec3 n = (b - a).Cross(c - a);
  if (n.SqrMagnitude() < 1e-12f) n = (c - a).Cross(d - a);
  if (n.SqrMagnitude() < 1e-12f) return;
  n = n.Normalized();
  const float sf = static_cast<float>(s);
  for (Vec3 p : {a, b, c, a, c, d}) Emit({p, n, {}, sf, tint});
}

void MeshBuilder::Box(Vec3 c, Vec3 h, Surface s, Color tint) {
  Vec3 p[8];
  for (int i = 0; i < 8; ++i) p[i] = c + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  // Each face listed so its normal points away from the centre.
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (auto& f : faces) {
    Vec3 a = p[f[0]], b = p[f[1]], cc = p[f[2]], d = p[f[3]];
    Vec3 n = (b - a).Cross(cc - a);
    Vec3 mid = (a + cc) * 0.5f;
    if (n.Dot(mid - c) < 0) std::swap(b, d);
    Quad(a, b, cc, d, s, tint);
  }
}

void MeshBuilder::Block(Vec3 base, Vec3 size, float yaw, Color tint) {
  const float rad = yaw * kPi / 180;
  const float cs = std::cos(rad), sn = std::sin(rad);
  auto at = [&](float x, float y, float z) { return Vec3{base.x + x * cs + z * sn, base.y + y, base.z - x * sn + z * cs}; };
  const float hx = size.x / 2, hz = size.z / 2, h = size.y;
  Vec3 b0 = at(-hx, 0, -hz), b1 = at(hx, 0, -hz), b2 = at(hx, 0, hz), b3 = at(-hx, 0, hz);
  Vec3 t0 = at(-hx, h, -hz), t1 = at(hx, h, -hz), t2 = at(hx, h, hz), t3 = at(-hx, h, hz);
  Quad(b0, b1, t1, t0, Surface::Paint, tint);
  Quad(b1, b2, t2, t1, Surface::Paint, tint);
  Quad(b2, b3, t3, t2, Surface::Paint, tint);
  Quad(b3, b0, t0, t3, Surface::Paint, tint);
  Quad(t0, t1, t2, t3, Surface::Paint, {tint.r * 0.8f, tint.g * 0.8f, tint.b * 0.8f, tint.a});
}

void MeshBuilder::SmoothNormals() {
  // Every face was emitted as three vertices in a row with its flat normal. Corners are grouped
  // by where they are (to a tenth of a millimetre) and what they show; within a group each
  // corner takes the sum of the normals that bend little from its own face's, each weighted by
  // its face's angle at the corner (so a quad counts the same however it was split).
  // Faces are not wound consistently (the shader lights the side seen), so a neighbour facing
  // the other way counts turned around, and each corner keeps its own face's side.
  auto& v = mesh_.vertices;
  const std::size_t n = v.size() - v.size() % 3;
  if (n == 0) return;
  std::vector<float> angle(n);
  std::vector<Vec3> flat(n / 3);
  for (std::size_t f = 0; f < n / 3; ++f) {
    flat[f] = v[3 * f].normal;
    for (std::size_t k = 0; k < 3; ++k) {
      const Vec3 p = v[3 * f + k].position;
      const Vec3 e1 = v[3 * f + (k + 1) % 3].position - p, e2 = v[3 * f + (k + 2) % 3].position - p;
      const float l = e1.Magnitude() * e2.Magnitude();
      angle[3 * f + k] = l > 0 ? std::acos(std::clamp(e1.Dot(e2) / l, -1.0f, 1.0f)) : 0.0f;
    }
  }
  struct Corner {
    std::int64_t x, y, z;
    int slot;
    float surface;
    float r, g, b, a;
    std::uint32_t index;
    auto Key() const { return std::tie(x, y, z, slot, surface, r, g, b, a); }
  };
  auto q = [](float c) { return static_cast<std::int64_t>(std::llround(static_cast<double>(c) * 1e4)); };
  std::vector<Corner> corners(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& p = v[i];
    corners[i] = {q(p.position.x), q(p.position.y), q(p.position.z), vertexSlot_[i], p.surface,
                  p.tint.r, p.tint.g, p.tint.b, p.tint.a, static_cast<std::uint32_t>(i)};
  }
  std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.Key() < b.Key(); });
  const float crease = std::cos(kCreaseDegrees * kPi / 180);
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    while (end < n && corners[end].Key() == corners[start].Key()) ++end;
    for (std::size_t i = start; i < end && end - start > 1; ++i) {
      const Vec3 own = flat[corners[i].index / 3];
      Vec3 sum{};
      for (std::size_t j = start; j < end; ++j) {
        const std::uint32_t f = corners[j].index / 3;
        const float d = own.Dot(flat[f]);
        if (std::fabs(d) >= crease) sum = sum + flat[f] * (angle[corners[j].index] * (d < 0 ? -1.0f : 1.0f));
      }
      if (sum.SqrMagnitude() > 1e-20f) v[corners[i].index].normal = sum.Normalized();
    }
    start = end;
  }
}

void MeshBuilder::Weld() {
  // Identical vertices (every field bit for bit) become one; indices follow.
  struct Hash {
    std::size_t operator()(const Vertex& p) const {
      const auto* b = reinterpret_cast<const unsigned char*>(&p);
      std::size_t h = 1469598103934665603ull;
      for (std::size_t i = 0; i < sizeof(Vertex); ++i) h = (h ^ b[i]) * 1099511628211ull;
      return h;
    }
  };
  struct Same {
    bool operator()(const Vertex& a, const Vertex& b) const { return std::memcmp(&a, &b, sizeof(Vertex)) == 0; }
  };
  std::unordered_map<Vertex, std::uint32_t, Hash, Same> seen;
  seen.reserve(mesh_.vertices.size());
  std::vector<Vertex> kept;
  kept.reserve(mesh_.vertices.size());
  std::vector<std::uint32_t> remap(mesh_.vertices.size());
  for (std::size_t i = 0; i < mesh_.vertices.size(); ++i) {
    auto [it, added] = seen.emplace(mesh_.vertices[i], static_cast<std::uint32_t>(kept.size()));
    if (added) kept.push_back(mesh_.vertices[i]);
    remap[i] = it->second;
  }
  for (auto& index : mesh_.indices) index = remap[index];
  mesh_.vertices = std::move(kept);
}

Mesh MeshBuilder::Finish() {
  SmoothNormals();
  for (int slot : slotOrder_) {
    auto& list = bySlot_[slot];
    SubMesh sm{slot, static_cast<std::uint32_t>(mesh_.indices.size()), static_cast<std::uint32_t>(list.size())};
    mesh_.indices.insert(mesh_.indices.end(), list.begin(), list.end());
    mesh_.subMeshes.push_back(sm);
  }
  Weld();
  mesh_.id = NextMeshId();
  return std::move(mesh_);
}

// ---- car body ----

namespace {

BodyStation Interpolate(const std::vector<BodyStation>& s, float z) {
  // Stations run from the front (largest z) to the back.
  if (z >= s.front().z) return s.front();
  if (z <= s.back().z) return s.back();
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const BodyStation& a = s[i];
    const BodyStation& b = s[i + 1];
    if (z <= a.z && z >= b.z) {
      float t = a.z == b.z ? 0 : (a.z - z) / (a.z - b.z);
      auto l = [t](float x, float y) { return x + (y - x) * t; };
      BodyStation o;
      o.z = z;
      o.bottom = l(a.bottom, b.bottom);
      o.belt = l(a.belt, b.belt);
      o.width = l(a.width, b.width);
      // A greenhouse grows from the belt where one side of the pair has none.
      float ra = a.roof > a.belt ? a.roof : a.belt, rb = b.roof > b.belt ? b.roof : b.belt;
      o.roof = l(ra, rb);
      o.roofWidth = l(a.roof > a.belt ? a.roofWidth : a.width * 0.94f, b.roof > b.belt ? b.roofWidth : b.width * 0.94f);
      return o;
    }
  }
  return s.back();
}

float ArchTop(const std::vector<BodyArch>& arches, float z) {
  float top = -1;
  for (const BodyArch& a : arches) {
    float dz = z - a.z;
    if (std::fabs(dz) < a.radius) top = std::max(top, a.height + std::sqrt(a.radius * a.radius - dz * dz));
  }
  return top;
}

// The half cross-section of the lower body at one ring, from the floor centre up to the deck
// centre, on the left side (x < 0).
std::vector<Vec2> LowerSection(const BodyStation& s, float archTop) {
  const float w = s.width / 2, b = s.bottom, h = s.belt;
  float upper = h - 0.12f * (h - b);
  float side = std::max(b + 0.25f * (h - b), archTop);
  float floor = std::max(b, archTop);
  side = std::min(side, upper - 0.02f);
  floor = std::min(floor, side);
  return {{0, b}, {-0.93f * w, floor}, {-w, side}, {-w, upper}, {-0.95f * w, h}, {-0.5f * w, h + 0.02f}, {0, h + 0.03f}};
}

}  // namespace

Mesh BuildBody(const std::string& name, const BodyRecipe& r, const std::map<std::string, int>& slots) {
  MeshBuilder mb(name);
  const int paint = SlotOf(slots, "CorCarro", 0);
  const int chrome = SlotOf(slots, "Cromado", paint);
  const int lamps = SlotOf(slots, "Farois", paint);
  if (r.stations.size() < 2) return mb.Finish();

  const float zFront = r.stations.front().z, zBack = r.stations.back().z;
  float yTop = 0;
  for (const BodyStation& s : r.stations) yTop = std::max({yTop, s.belt, s.roof});
  mb.SideUv(zBack, zFront, 0, yTop);

  // Rings: every station, and enough in between for round arches.
  std::vector<float> zs;
  for (const BodyStation& s : r.stations) zs.push_back(s.z);
  for (float z = zBack; z < zFront; z += 0.08f) zs.push_back(z);
  std::sort(zs.begin(), zs.end(), std::greater<float>());
  zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return std::fabs(a - b) < 0.01f; }), zs.end());

  std::vector<BodyStation> ring;
  std::vector<std::vector<Vec2>> lower;
  for (float z : zs) {
    ring.push_back(Interpolate(r.stations, z));
    lower.push_back(LowerSection(ring.back(), ArchTop(r.arches, z)));
  }
  auto inWindow = [&](float z) {
    for (Vec2 w : r.sideWindows)
      if (z <= std::max(w.x, w.y) && z >= std::min(w.x, w.y)) return true;
    return false;
  };

  mb.Slot(paint);
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const float z0 = ring[i].z, z1 = ring[i + 1].z;
    // Lower body, both sides.
    for (float side : {-1.0f, 1.0f}) {
      const auto& a = lower[i];
      const auto& b = lower[i + 1];
      for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        // The section is written for x < 0; side +1 mirrors it. Normals need no care: the
        // shader turns every normal toward the viewer.
        mb.Quad({-side * a[k].x, a[k].y, z0}, {-side * a[k + 1].x, a[k + 1].y, z0}, {-side * b[k + 1].x, b[k + 1].y, z1},
                {-side * b[k].x, b[k].y, z1});
      }
    }
    // Greenhouse: sides are glass inside the side windows, the top is glass where it is steep
    // (windscreen at the front half, rear window at the back half), with paint frames.
    const BodyStation &s0 = ring[i], &s1 = ring[i + 1];
    const float g0 = s0.roof - s0.belt, g1 = s1.roof - s1.belt;
    if (g0 < 0.01f && g1 < 0.01f) continue;
    const float zm = (z0 + z1) / 2;
    const float f = r.frame;
    for (float side : {-1.0f, 1.0f}) {
      auto sidePoint = [&](const BodyStation& s, float t, float z) {
        float w = (0.95f * s.width / 2) + ((s.roofWidth / 2) - 0.95f * s.width / 2) * t;
        return Vec3{side * w, s.belt + 0.03f + (s.roof - s.belt - 0.03f) * t, z};
      };
      const bool glass = inWindow(zm) && g0 > 2 * f && g1 > 2 * f;
      float tf0 = g0 > 0 ? std::min(0.45f, f / g0) : 0, tf1 = g1 > 0 ? std::min(0.45f, f / g1) : 0;
      Vec3 a0 = sidePoint(s0, 0, z0), a1 = sidePoint(s0, tf0, z0), a2 = sidePoint(s0, 1 - tf0, z0), a3 = sidePoint(s0, 1, z0);
      Vec3 b0 = sidePoint(s1, 0, z1), b1 = sidePoint(s1, tf1, z1), b2 = sidePoint(s1, 1 - tf1, z1), b3 = sidePoint(s1, 1, z1);
      mb.Quad(a0, b0, b1, a1);
      mb.Quad(a1, b1, b2, a2, glass ? Surface::Glass : Surface::Paint);
      mb.Quad(a2, b2, b3, a3);
      // Top strip from this side's roof edge to the centre line.
      const float slope = std::fabs((s0.roof - s1.roof) / (z0 - z1));
      const bool steep = slope > 0.45f && ((zm > 0 && r.windscreen) || (zm <= 0 && r.rearWindow));
      Vec3 e0{side * s0.roofWidth / 2, s0.roof, z0}, e1{side * s1.roofWidth / 2, s1.roof, z1};
      Vec3 m0{side * (s0.roofWidth / 2 - f), s0.roof + 0.01f, z0}, m1{side * (s1.roofWidth / 2 - f), s1.roof + 0.01f, z1};
      Vec3 c0{0, s0.roof + 0.02f, z0}, c1{0, s1.roof + 0.02f, z1};
      mb.Quad(e0, e1, m1, m0);
      mb.Quad(m0, m1, c1, c0, steep ? Surface::Glass : Surface::Paint);
    }
  }
  // End caps: a fan over the first and the last ring's section.
  for (std::size_t i : {std::size_t{0}, ring.size() - 1}) {
    const auto& sec = lower[i];
    const float z = ring[i].z;
    for (float side : {-1.0f, 1.0f})
      for (std::size_t k = 1; k + 1 < sec.size(); ++k)
        mb.Triangle({0, (ring[i].bottom + ring[i].belt) / 2, z}, {side * -sec[k].x, sec[k].y, z},
                    {side * -sec[k + 1].x, sec[k + 1].y, z});
  }

  mb.Slot(chrome);
  for (const BodyBumper& b : r.bumpers) {
    const float dir = b.z >= 0 ? -1.0f : 1.0f;
    mb.Box({0, b.y, b.z + dir * b.depth / 2}, {b.width / 2, b.height / 2, b.depth / 2});
  }
  mb.Slot(lamps);
  // A lamp stands 6 mm proud of its position, so its face never lies in the body's end face.
  for (const BodyLamp& l : r.lamps)
    for (float side : {-1.0f, 1.0f})
      mb.Box({side * std::fabs(l.position.x), l.position.y, l.position.z + (l.position.z >= 0 ? 0.006f : -0.006f)},
             {l.size.x / 2, l.size.y / 2, 0.03f}, l.kind);
  return mb.Finish();
}

// ---- wheels ----

float WheelStance::RimDiameterInches(const WheelRecipe& r) const { return r.diameter + kAroInches * Clamp01(aro); }
float WheelStance::RimWidthInches(const WheelRecipe& r) const { return r.width + kTalaInches * Clamp01(tala); }
float WheelStance::OffsetMetres() const { return kForaMetres * Clamp01(fora); }

namespace {

// A point on the wheel at distance `x` along the axle (negative: outward), radius `rad`, angle `a`.
Vec3 W(float x, float rad, float a) { return {x, rad * std::cos(a), rad * std::sin(a)}; }

// Revolves a profile of (x, radius) points about the axle.
void Revolve(MeshBuilder& mb, const std::vector<Vec2>& profile, int segments, Color tint = {1, 1, 1, 1}) {
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
    for (std::size_t k = 0; k + 1 < profile.size(); ++k)
      mb.Quad(W(profile[k].x, profile[k].y, a0), W(profile[k].x, profile[k].y, a1), W(profile[k + 1].x, profile[k + 1].y, a1),
              W(profile[k + 1].x, profile[k + 1].y, a0), Surface::Paint, tint);
  }
}

// A flat wedge of the wheel face between radii r0..r1 and angles a0..a1 (at the outer radius;
// `hubGrow` widens it toward the hub), sloping from x0 at r0 to x1 at r1.
void Spoke(MeshBuilder& mb, float r0, float r1, float a, float halfOuter, float halfInner, float x0, float x1, float thick) {
  Vec3 p0 = W(x0, r0, a - halfInner), p1 = W(x0, r0, a + halfInner);
  Vec3 q0 = W(x1, r1, a - halfOuter), q1 = W(x1, r1, a + halfOuter);
  mb.Quad(p0, p1, q1, q0);
  Vec3 d{thick, 0, 0};
  mb.Quad(p0 + d, q0 + d, q1 + d, p1 + d);
  mb.Quad(p0, q0, q0 + d, p0 + d);
  mb.Quad(p1, p1 + d, q1 + d, q1);
}

}  // namespace

Mesh BuildWheel(const std::string& name, const WheelRecipe& r, const WheelStance& stance,
                const std::map<std::string, int>& slots) {
  MeshBuilder mb(name);
  // The rim takes the wheel paint, or (a wheel that keeps its own paint) the slot that is not the tyre.
  const int tyreSlot = SlotOf(slots, "Pneu", 0);
  int rimSlot = SlotOf(slots, "CorRoda", -1);
  for (auto& [n, i] : slots)
    if (rimSlot < 0 && n != "Pneu") rimSlot = i;
  if (rimSlot < 0) rimSlot = tyreSlot;
  const float inch = WheelStance::kInch;
  const float R = r.tyreRadius;
  const float rim = std::min(stance.RimDiameterInches(r) * inch / 2, R - 0.03f);
  const float wr = stance.RimWidthInches(r) * inch, wt = stance.TyreWidthMetres(r);
  const float off = -stance.OffsetMetres();  // outward is -x in the holder
  const int seg = 28;

  mb.Slot(tyreSlot);
  const float side = rim + 0.35f * (R - rim);
  Revolve(mb, {{off + wr / 2, rim}, {off + wt / 2, side}, {off + wt / 2, R - 0.03f}, {off + 0.42f * wt, R},
               {off - 0.42f * wt, R}, {off - wt / 2, R - 0.03f}, {off - wt / 2, side}, {off - wr / 2, rim}},
          seg);

  mb.Slot(rimSlot);
  const float lipX = off - wr / 2;
  Revolve(mb, {{lipX, rim + 0.012f}, {lipX, rim - 0.01f}, {lipX + 0.01f, rim - 0.012f}, {off + wr / 2, rim - 0.012f}}, seg);
  const float faceX = lipX + 0.012f + std::clamp(r.dish, 0.0f, 1.0f) * wr * 0.7f;
  const float hub = rim * 0.24f;
  const int n = std::max(1, r.spokes);
  const float pitch = 2 * kPi / n;
  const float share = std::clamp(r.spokeWidth, 0.05f, 0.95f);
  // Hub and centre cap.
  Revolve(mb, {{faceX - 0.03f, 0.0f}, {faceX - 0.03f, hub * 0.6f}, {faceX - 0.01f, hub}, {faceX + 0.02f, hub}}, 16);
  switch (r.style) {
    case WheelStyle::Spokes:
      for (int i = 0; i < n; ++i)
        Spoke(mb, hub * 0.9f, rim - 0.01f, i * pitch, share * pitch / 2, std::min(0.45f * pitch, share * pitch), faceX - 0.01f,
              lipX + 0.012f, 0.02f);
      break;
    case WheelStyle::Star:
      for (int i = 0; i < n; ++i)
        for (float s : {-1.0f, 1.0f})
          Spoke(mb, hub * 0.9f, rim - 0.01f, i * pitch + s * share * pitch * 0.3f, share * pitch * 0.15f, share * pitch * 0.12f,
                faceX - 0.01f, lipX + 0.012f, 0.018f);
      break;
    case WheelStyle::Mesh:
      for (int i = 0; i < 2 * n; ++i) {
        float a = i * pitch / 2;
        float twist = (i % 2 ? 1.0f : -1.0f) * pitch * 0.35f;
        Vec3 p0 = W(faceX - 0.01f, hub, a), q0 = W(lipX + 0.012f, rim - 0.01f, a + twist);
        float hw = share * pitch * 0.12f;
        Vec3 p1 = W(faceX - 0.01f, hub, a + hw), q1 = W(lipX + 0.012f, rim - 0.01f, a + twist + hw);
        mb.Quad(p0, p1, q1, q0);
        Vec3 d{0.015f, 0, 0};
        mb.Quad(p0 + d, q0 + d, q1 + d, p1 + d);
      }
      Revolve(mb, {{lipX + 0.015f, rim * 0.9f}, {lipX + 0.015f, rim - 0.01f}}, seg);
      break;
    case WheelStyle::Disc:
    case WheelStyle::Cover: {
      // A closed face: a solid inner and outer band, and between them solid sectors with
      // windows (a steel wheel; a cover has small ones and a domed centre).
      const float inner = r.style == WheelStyle::Cover ? 0.6f : 0.45f, outer = r.style == WheelStyle::Cover ? 0.82f : 0.78f;
      const float dome = r.style == WheelStyle::Cover ? -0.025f : 0.0f;
      Revolve(mb, {{faceX + dome, hub}, {faceX, rim * inner}}, seg);
      Revolve(mb, {{faceX, rim * outer}, {lipX + 0.012f, rim - 0.01f}}, seg);
      for (int i = 0; i < n; ++i)
        Spoke(mb, rim * inner, rim * outer, i * pitch + pitch / 2, (1 - share) * pitch / 2 + 0.001f, (1 - share) * pitch / 2 + 0.001f,
              faceX, faceX, 0.01f);
      break;
    }
  }
  return mb.Finish();
}

Mesh BuildBrake(const std::string& name, const BrakeRecipe& r, const std::map<std::string, int>& slots) {
  MeshBuilder mb(name);
  mb.Slot(slots.empty() ? 0 : slots.begin()->second);
  Revolve(mb, {{0.03f, 0.04f}, {0.03f, r.discRadius}, {0.05f, r.discRadius}, {0.05f, 0.04f}}, 24, {0.55f, 0.55f, 0.57f, 1});
  mb.Box({0.02f, r.discRadius * 0.55f, -r.discRadius * 0.55f}, {0.035f, 0.06f, 0.045f}, Surface::Paint, r.caliper);
  return mb.Finish();
}

Mesh BuildLightBar(const std::string& name, const LightBarRecipe& r) {
  MeshBuilder mb(name);
  mb.Slot(0);
  const Vec3 h = r.size * 0.5f;
  mb.Box({0, 0, 0}, {h.x * 1.02f, h.y * 0.4f, h.z * 1.02f}, Surface::Paint, {0.1f, 0.1f, 0.1f, 1});
  mb.Box({-h.x / 2, h.y * 0.5f, 0}, {h.x / 2 * 0.96f, h.y * 0.6f, h.z * 0.9f}, Surface::Paint, {0.9f, 0.08f, 0.08f, 1});
  mb.Box({h.x / 2, h.y * 0.5f, 0}, {h.x / 2 * 0.96f, h.y * 0.6f, h.z * 0.9f}, Surface::Paint, {0.1f, 0.2f, 0.95f, 1});
  return mb.Finish();
}

// ---- textures ----

Image BuildTexture(const TextureRecipe& r) {
  Image img;
  img.width = std::clamp(r.width, 1, 2048);
  img.height = std::clamp(r.height, 1, 2048);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  auto put = [](Color c) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(Clamp01(c.r) * 255 + 0.5f), static_cast<std::uint8_t>(Clamp01(c.g) * 255 + 0.5f),
                                       static_cast<std::uint8_t>(Clamp01(c.b) * 255 + 0.5f), static_cast<std::uint8_t>(Clamp01(c.a) * 255 + 0.5f)};
  };
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const float u = (x + 0.5f) / img.width, v = (y + 0.5f) / img.height;
      Color c = r.base;
      for (const auto& b : r.bands)
        if (v >= b.from && v < b.to) c = b.color;
      for (const auto& s : r.stripes)
        if (u >= s.from && u < s.to) c = s.color;
      if (r.checker && v >= r.checker->from && v < r.checker->to) {
        float cell = (r.checker->to - r.checker->from) / 2;
        int cu = static_cast<int>(u / cell * (static_cast<float>(img.height) / img.width));
        int cv = static_cast<int>((v - r.checker->from) / cell);
        if ((cu + cv) % 2) c = r.checker->color;
      }
      if (r.blob) {
        float dx = u * 2 - 1, dy = v * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        c.a *= Clamp01(1.2f - d * 1.2f);
      }
      auto px = put(c);
      std::copy(px.begin(), px.end(), img.rgba.begin() + (static_cast<std::size_t>(y) * img.width + x) * 4);
    }
  return img;
}

}  // namespace slammed::frontend
