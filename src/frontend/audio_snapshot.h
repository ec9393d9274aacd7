// What a world sounds like this frame, copied out of it for the mixer: engine notes, turbo
// whistles and blow-offs, tyre squeal, the body scraping and the music sources with their filters.
// Plain data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace slammed {
class VehicleRig;
class World;
}

namespace slammed::frontend {

// The mixer group of the car's sound system: its sources are the ones the realistic-speaker
// option shapes.
inline constexpr std::string_view kSoundSystemGroup = "SomCarro";

// One engine note's synthesizer, as the kit stepped it.
struct EngineVoice {
  std::uint64_t id = 0;   // stable while the synthesizer lives
  float rpm = 0;          // the engine speed the note plays
  float load = 0;         // throttle 0..1
  float volume = 0;       // master volume, loudness and distance fall-off together
  int cylinders = 4;
  float brightness = 0.5f;
  float roughness = 0.2f;
  float pan = 0;          // -1 left of the listener .. 1 right
};

// A turbo whistle on an installed turbo.
struct TurboVoice {
  std::uint64_t id = 0;
  float pitch = 1;        // the kit's whistle pitch (about 0.8 spooled down, 2 spooled up)
  float volume = 0;
  float blowOffVolume = 0;  // loudness of a blow-off (master volume and distance)
  int blowOffs = 0;       // count of throttle lifts with the turbo spooled; a rise plays one
  float pan = 0;
};

// A car's tyres: slip 0 (gripping) to 1 (sliding hard).
struct SquealVoice {
  std::uint64_t id = 0;
  float slip = 0;
  float volume = 0;       // distance fall-off and the player's engine volume
  float pan = 0;
};

// A car's body or tyres grinding: on the road where it rides too low, or a tyre on its arch.
struct ScrapeVoice {
  std::uint64_t id = 0;
  float contact = 0;      // share of the car's corners that scrape, 0..1
  float speed = 0;        // m/s, how fast the scraping part slides over the road
  float volume = 0;       // distance fall-off and the player's engine volume
  float pan = 0;
};

// Which share of a song a clip holds: the sound system plays one song over three speakers.
enum class MusicPart : std::uint8_t { Full, Bass, Mids, Highs };

struct MusicVoice {
  std::uint64_t id = 0;
  std::uint32_t song = 0;  // seed of the song the clip names
  MusicPart part = MusicPart::Full;
  float volume = 0;
  float pitch = 1;
  double time = 0;         // seconds into the clip
  bool soundSystem = false;
  bool lowPass = false;
  float cutoff = 5000;
  float resonance = 1;
  bool distortion = false;
  float distortionLevel = 0;
};

struct AudioSnapshot {
  std::uint64_t serial = 0;  // counts captures; the mixer resynchronises music on a new one
  std::vector<EngineVoice> engines;
  std::vector<TurboVoice> turbos;
  std::vector<SquealVoice> squeals;
  std::vector<ScrapeVoice> scrapes;
  std::vector<MusicVoice> music;  // audible sources only
  bool realisticSpeaker = false;
};

struct AudioCaptureSettings {
  bool realisticSpeaker = false;
};

// The song a clip name stands for: clips of one folder whose names are Caixa, Corneta or Twister
// are the bass, mid and high shares of one song; any other clip is a whole song of its own.
void ClipSong(std::string_view clip, std::uint32_t& song, MusicPart& part);

// How hard a car's tyres slide, 0..1, from what its rig did in the last step: cornering near or
// past the lateral grip, braking or driving at the grip limit, the handbrake at speed.
float TyreSlip(const VehicleRig& rig);

// Share of a car's corners that scrape (the body on the road, or a tyre rubbing its arch), 0..1.
float ScrapeContact(const VehicleRig& rig);

// Fills `out` from the world's active components (reusing its storage): every enabled engine
// synthesizer that runs, every enabled whistle on an active object (a turbo that is not installed
// is hidden), one squeal and one scrape per rig, every audible music source with the filters on its
// object.
// Car sounds are panned by where they lie to the listener's right; music plays in the middle.
void CaptureAudio(const World& world, const AudioCaptureSettings& settings, AudioSnapshot& out);

}  // namespace slammed::frontend
