// Build codes: encoding, strict decoding, and the checked import through the workshop's own operations.
#include "workshop/build_code.h"

#include <array>
#include <bit>
#include <cstring>

#include "car/carro.h"
#include "persistence/base64.h"
#include "persistence/save_controller.h"
#include "platform/engine/game_object.h"
#include "workshop/png_text.h"
#include "workshop/undo_history.h"

namespace slammed {

namespace {

// Packs a car's changed workshop values into one line of text and reads such a line back. Encoding
// writes a four-byte header, a tagged entry for each value and a CRC-32, then Base64. Decoding
// undoes those steps in reverse and throws at the first thing that does not fit. Both directions
// share one tag table, so a control without a row there can be neither written nor read. An import
// decodes first, then does its checks, its target values and its changes inside a single history
// step, in that order.
constexpr std::string_view kPrefix = "SLM";

// Tags of version 1, fixed for good: a later version may add tags, never renumber them.
struct Tag {
  // The tag must stay below 0x80, because the encoder puts a switch's state in the top bit of the
  // same byte.
  std::uint8_t tag;
  std::string_view id;
};
// A new control needs a row here, with the id spelled exactly as in its WorkshopControl, and the
// array size raised to match. No row uses 0, so a zero byte where a tag belongs is refused.
constexpr std::array<Tag, 24> kTags = {{
    {1, "corCarro"},   {2, "brilhoCarro"}, {3, "metalCarro"}, {4, "corVidro"},   {5, "alfaVidro"},
    {6, "corFarol"},   {7, "roda"},        {8, "pneu"},       {9, "aro"},        {10, "tala"},
    {11, "foraFrente"}, {12, "foraTras"},  {13, "corRoda"},   {14, "brilhoRoda"}, {15, "metalRoda"},
    {16, "suspFrente"}, {17, "suspTras"},  {18, "cambFrente"}, {19, "cambTras"}, {20, "ronco"},
    {21, "tracao"},    {22, "turbo"},      {23, "neon"},      {24, "corNeon"},
}};
// A switch's state rides in the tag's top bit.
constexpr std::uint8_t kOn = 0x80;
// Bit 0 of the flags byte; the decoder refuses a code with any other bit set.
constexpr std::uint8_t kFlagPolicia = 1;

std::uint8_t TagOf(const WorkshopControl& c) {
  for (const Tag& t : kTags)
    if (t.id == c.id) return t.tag;
  // A plain GameError, not a BuildCodeError: the gap is in the table above, not in a text the
  // player typed.
  throw GameError("build code: no tag for control " + std::string(c.id));
}

const WorkshopControl* ControlOfTag(std::uint8_t tag) {
  for (const Tag& t : kTags)
    if (t.tag == tag) return FindControl(t.id);
  return nullptr;
}

// Writes the float's bit pattern low byte first, so the value comes back exactly, whatever the
// host's byte order: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& out, float f) {
  const auto u = std::bit_cast<std::uint32_t>(f);
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(u >> s));
}

// A cursor over borrowed bytes: the buffer behind the span must outlive it. Reading past the end
// throws, which also catches a float cut off halfway.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool Done() const { return at_ == b_.size(); }
  std::uint8_t Byte() {
    if (at_ >= b_.size()) throw BuildCodeError("the build code is cut short");
    return b_[at_++];
  }
  float Float() {
    std::uint32_t u = 0;
    // The widening comes before the shift; a bare byte would be promoted to a signed int, and the
    // shift by 24 could reach its sign bit.
    for (int s = 0; s < 32; s += 8) u |= std::uint32_t{Byte()} << s;
    return std::bit_cast<float>(u);
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
};

std::string CarName(const Carro& c) { return c.gameObject().Name(); }

// The player's car with number `id` in the loaded scenes (the menu holds every one), or nullptr.
Carro* FindPlayerCar(World& world, int id) {
  for (GameObject* o : AllSceneObjects(world))
    if (auto* c = o->GetComponent<Carro>(); c && !c->carro.carroIA && c->carro.idCarro == id) return c;
  return nullptr;
}

}  // namespace

std::string EncodeBuildCode(const BuildCode& code) {
  std::vector<std::uint8_t> b;
  // Two bytes, low one first: car 300 is 0x012C and is written 2C 01. Only numbers from 0 to 65535
  // come back unchanged.
  const auto car = static_cast<std::uint16_t>(code.idCarro);
  b.push_back(static_cast<std::uint8_t>(car & 0xff));
  b.push_back(static_cast<std::uint8_t>(car >> 8));
  b.push_back(static_cast<std::uint8_t>(code.numSkin));
  b.push_back(code.policia ? kFlagPolicia : 0);
  for (const auto& [control, value] : code.values) {
    const std::uint8_t tag = TagOf(*control);
    if (auto* on = std::get_if<bool>(&value)) {
      // Neon, tag 23 (0x17), is written as 0x97 when on and 0x17 when off, with no value byte
      // after it.
      b.push_back(static_cast<std::uint8_t>(tag | (*on ? kOn : 0)));
      continue;
    }
    // The entry does not say how long its value is. The decoder works that out from the control's
    // kind, so the type held here must match that kind or the entries after it are misread.
    b.push_back(tag);
    if (auto* f = std::get_if<float>(&value)) PutFloat(b, *f);
    else if (auto* i = std::get_if<int>(&value)) b.push_back(static_cast<std::uint8_t>(*i));
    else if (auto* col = std::get_if<Color>(&value)) {
      PutFloat(b, col->r);
      PutFloat(b, col->g);
      PutFloat(b, col->b);
      PutFloat(b, col->a);
    }
  }
  // The version takes part in the checksum, so a code cannot change version unnoticed.
  const std::uint8_t version = BuildCode::kVersion;
  const std::uint32_t crc = Crc32(b, Crc32({&version, 1}));
  for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(crc >> s));
  return std::string(kPrefix) + std::to_string(BuildCode::kVersion) + "-" + Base64Encode(b);
}

BuildCode DecodeBuildCode(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  const std::size_t dash = text.find('-');
  if (!text.starts_with(kPrefix) || dash == std::string_view::npos || dash == kPrefix.size())
    throw BuildCodeError("not a build code (a build code starts with SLM, its version and \"-\")");
  const std::string_view versionText = text.substr(kPrefix.size(), dash - kPrefix.size());
  int version = 0;
  for (char ch : versionText) {
    // The bound is tested before the multiplication, so the number cannot pass 1000009 and a long
    // run of digits cannot overflow the int.
    if (ch < '0' || ch > '9' || version > 100000) throw BuildCodeError("not a build code (its version is not a number)");
    version = version * 10 + (ch - '0');
  }
  if (version != BuildCode::kVersion)
    throw BuildCodeError("build code version " + std::to_string(version) + " is unknown (this game reads version " +
                         std::to_string(BuildCode::kVersion) + ")");
  auto bytes = Base64Decode(text.substr(dash + 1));
  if (!bytes) throw BuildCodeError("the build code is damaged (it holds characters a code never has)");
  // Four header bytes plus four checksum bytes: the length of a build with no changed values. It
  // also keeps the subtraction below from wrapping.
  if (bytes->size() < 8) throw BuildCodeError("the build code is cut short");
  const std::span<const std::uint8_t> all(*bytes);
  const auto body = all.first(all.size() - 4);
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t{all[body.size() + i]} << (8 * i);
  const std::uint8_t v = BuildCode::kVersion;
  if (Crc32(body, Crc32({&v, 1})) != stored)
    throw BuildCodeError("the build code is damaged: its checksum does not match");

  Reader r(body);
  BuildCode code;
  code.idCarro = r.Byte();
  // A separate statement from the line above, because two Byte calls in one expression could run
  // in either order and swap the halves.
  code.idCarro |= r.Byte() << 8;
  code.numSkin = r.Byte();
  const std::uint8_t flags = r.Byte();
  if (flags & ~kFlagPolicia) throw BuildCodeError("the build code carries flags version 1 does not know");
  code.policia = flags & kFlagPolicia;
  while (!r.Done()) {
    const std::uint8_t tag = r.Byte();
    const WorkshopControl* c = ControlOfTag(tag & ~kOn);
    // An unknown tag cannot be skipped over, since nothing in the code tells how many bytes its
    // value takes.
    if (!c) throw BuildCodeError("the build code carries a value version 1 does not know (tag " + std::to_string(tag) + ")");
    // Compares controls rather than tag bytes, so a switch given once as on and once as off is
    // caught too.
    for (const auto& [seen, _] : code.values)
      if (seen == c) throw BuildCodeError("the build code carries " + std::string(c->id) + " twice");
    if ((tag & kOn) && c->kind != ControlKind::Switch)
      throw BuildCodeError("the build code is damaged (tag " + std::to_string(tag) + ")");
    switch (c->kind) {
      case ControlKind::Switch: code.values.emplace_back(c, (tag & kOn) != 0); break;
      case ControlKind::Slider: code.values.emplace_back(c, r.Float()); break;
      case ControlKind::Selector: code.values.emplace_back(c, int{r.Byte()}); break;
      case ControlKind::Colour: {
        Color col;
        col.r = r.Float();
        col.g = r.Float();
        col.b = r.Float();
        col.a = r.Float();
        code.values.emplace_back(c, col);
        break;
      }
    }
  }
  return code;
}

bool IsPoliceSkin(const Carro& carro, int numSkin) {
  // The light bar is the skin item, and the skin item belongs to skin 2.
  return carro.carroSkin.policia && numSkin == 2 && static_cast<bool>(carro.carroSkin.skinItem);
}

BuildCode CurrentBuild(const WorkshopContext& w) {
  BuildCode code;
  code.idCarro = w.carro.carro.idCarro;
  code.numSkin = w.save.carro->SkinNumber();
  code.policia = IsPoliceSkin(w.carro, code.numSkin);
  // Values at stock are left out, so an import gives those controls the stock of the car it lands
  // on, not of the car the code came from.
  for (const WorkshopControl& c : WorkshopControls())
    if (IsChanged(w, c)) code.values.emplace_back(&c, StoredValue(w, c));
  return code;
}

std::string CurrentBuildCode(World& world) {
  auto w = CurrentCar(world);
  return w ? EncodeBuildCode(CurrentBuild(*w)) : std::string();
}

ImportReport ImportBuildCode(WorkshopHistory& history, std::string_view text) {
  // Decoded before the history is involved, so an unreadable text throws without starting a step.
  const BuildCode code = DecodeBuildCode(text);
  ImportReport report;
  history.Perform([&](const WorkshopContext& w) {
    Carro& car = w.carro;
    const int id = car.carro.idCarro;
    const int skin = w.save.carro->SkinNumber();
    report.idCarro = id;
    report.numSkin = skin;
    // Every check before anything is applied.
    if (!FindPlayerCar(w.world, code.idCarro))
      throw BuildCodeError("the build code is for car " + std::to_string(code.idCarro) + ", which this game does not have");
    // A price other than zero means the car is still locked; the skin check below reads its price
    // the same way.
    if (w.save.GetPrecoCarro(id) != 0)
      throw BuildCodeError(CarName(car) + " is locked: a build code never unlocks a car");
    if (w.save.GetPrecoSkinCarro(id, skin) != 0)
      throw BuildCodeError("skin " + std::to_string(skin) + " of " + CarName(car) +
                           " is locked: a build code never unlocks a skin");
    if (code.policia && !IsPoliceSkin(car, skin)) {
      // Cannot be null here: the first check has already found this car.
      const Carro* from = FindPlayerCar(w.world, code.idCarro);
      throw BuildCodeError("the build carries the police light bar of " + CarName(*from) + " skin " +
                           std::to_string(code.numSkin) + ": it goes only onto a police skin, and skin " +
                           std::to_string(skin) + " of " + CarName(car) + " is not one");
    }
    // One target per control, in WorkshopControls order, because the loop that applies them pairs
    // the two lists by index. Starting from stock is what resets the controls the code does not
    // mention.
    std::vector<ControlValue> target;
    for (const WorkshopControl& c : WorkshopControls()) {
      ControlValue v = StockValue(w, c);
      for (const auto& [control, value] : code.values)
        if (control == &c) {
          // Clamped with the current car's limits, as the code may come from a car with a wider
          // range.
          v = ClampValue(w, c, value);
          if (!SameValue(c, v, value)) report.clamped.push_back(std::string(c.id) + " " + DescribeValue(value) + " -> " + DescribeValue(v));
        }
      target.push_back(v);
    }
    auto controls = WorkshopControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      // Skipping equal values keeps the applied count to real changes.
      if (SameValue(controls[i], StoredValue(w, controls[i]), target[i])) continue;
      ApplyValue(w, controls[i], target[i]);
      ++report.applied;
    }
  });
  return report;
}

}  // namespace slammed
