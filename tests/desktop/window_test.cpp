// Scripted runs of the real slammed-desktop under Xvfb (llvmpipe), checked with tolerant pixel
// probes at 640 x 360: what the workshop and the map change shows where a player looks, the free
// map and the menu's turntable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/sqlite_pref_store.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  const unsigned char* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
  int Sum(int x, int y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2]; }
};

struct Box {
  int x0, y0, x1, y1;
};

Picture Load(const fs::path& file) {
  Picture p;
  int n = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 4);
  if (!data) return p;
  p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 4);
  stbi_image_free(data);
  return p;
}

int Count(const Picture& p, Box b, const std::function<bool(const unsigned char*)>& test) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) n += test(p.At(x, y));
  return n;
}

// The player's car (Brisa, the first car) as each `show json` of a run saw it.
struct CarView {
  float heading, x, z, speed;
};
std::vector<CarView> PlayerCars(const std::string& output) {
  static const std::regex car(
      R"re("name":"Brisa","path":"Brisa","type":"car","value":\{"heading":([-0-9.e]+),[^}]*"position":\[([-0-9.e]+),[-0-9.e]+,([-0-9.e]+)\],"speed":([-0-9.e]+))re");
  std::vector<CarView> cars;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), car); it != std::sregex_iterator(); ++it)
    cars.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4])});
  return cars;
}

// Degrees turned from heading a to b, -180..180.
float Turned(float a, float b) { return std::remainder(b - a, 360.0f); }

bool Blue(const unsigned char* c) { return c[2] > 120 && c[2] > c[0] + 60 && c[2] > c[1] + 60; }
bool Red(const unsigned char* c) { return c[0] > 120 && c[0] > c[1] + 60 && c[0] > c[2] + 60; }
bool Green(const unsigned char* c) { return c[1] > 60 && c[1] > c[0] + 30 && c[1] > c[2] + 30; }
bool Yellow(const unsigned char* c) { return c[0] > 150 && c[1] > 150 && c[2] < 130; }
bool Sky(const unsigned char* c) { return c[2] > 150 && c[2] > c[0] + 30; }
// The asphalt in daylight: dark, a little blue.
bool Asphalt(const unsigned char* c) { return c[0] < 80 && c[1] < 85 && c[2] < 100 && c[2] >= c[0]; }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh)";
    dir_ = fs::temp_directory_path() / ("slammed_window_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // Runs the binary on a fresh store with `script`; pictures named "NAME" are taken by lines
  // "screenshot NAME" and returned by name.
  std::map<std::string, Picture> Run(const std::string& script, int wantStatus = 0) {
    std::ofstream(dir_ / "script.txt") << script;
    // Under the sanitizers the system's X, D-Bus and GL driver libraries keep allocations past
    // exit (some in a driver already unloaded, so no suppression can name them): leak checking is
    // off for the windowed binary only; every other sanitizer check stays on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
    fs::create_directories(dir_ / "pictures");
    // The game's own exit status is kept in a file: xvfb-run's clean-up at times fails after a
    // command that exits non-zero, and says so in its own status.
    const std::string cmd = "cd '" + dir_.string() + "' && ASAN_OPTIONS='" + asanOptions + "' XDG_PICTURES_DIR='" +
                            (dir_ / "pictures").string() + "' xvfb-run -a -s '-screen 0 640x360x24' sh -c \"'" SLAMMED_DESKTOP
                            "' --prefs '" + (dir_ / "prefs.sqlite3").string() +
                            "' --size 640x360 --script script.txt; echo \\$? > status.txt\" > out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream out(dir_ / "out.txt");
    std::string text((std::istreambuf_iterator<char>(out)), {});
    output_ = text;
    int gameStatus = -1;
    std::ifstream(dir_ / "status.txt") >> gameStatus;
    EXPECT_EQ(gameStatus, wantStatus) << text;
    EXPECT_EQ(status, 0) << text;
    std::map<std::string, Picture> pics;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".png") {
        pics[e.path().stem().string()] = Load(e.path());
        EXPECT_EQ(pics[e.path().stem().string()].w, 640) << e.path() << " is not a 640-wide PNG";
      }
    return pics;
  }

  // Stores `key` = `value` in the run's store before it starts.
  void Seed(const std::string& key, int value) {
    auto store = slammed::SqlitePrefStore::Open(dir_ / "prefs.sqlite3");
    store->SetInt(key, value);
    ASSERT_TRUE(store->Save());
  }

  fs::path dir_;
  std::string output_;
};

// The whole 3D view of a 640 x 360 frame away from the workshop's side panels.
constexpr Box kMiddle{180, 60, 460, 300};

TEST_F(WindowTest, PaintAndGlassShowOnTheCar) {
  auto p = Run(R"(tap bntEditar
tap Pintura
pick ColorPickerCarro 0 0 1 1
slide AtualizarValor 1
screenshot blue.png
slide AtualizarValor 0.1
screenshot clear.png
pick ColorPickerCarro 1 0 0 1
screenshot red.png
)");
  ASSERT_EQ(p.size(), 3u);
  // The picked body colour is the car's: many blue pixels, then red ones instead.
  EXPECT_GT(Count(p["blue"], kMiddle, Blue), 2500);
  EXPECT_LT(Count(p["red"], kMiddle, Blue), 300);
  EXPECT_GT(Count(p["red"], kMiddle, Red), 2500);
  // Glass: the pixels the tint changes. Dark with full tint, darker than the paint, lighter
  // with a low tint.
  long glassDark = 0, glassLight = 0, paint = 0;
  int glassN = 0, paintN = 0;
  const Picture &a = p["blue"], &b = p["clear"];
  for (int y = kMiddle.y0; y < kMiddle.y1; ++y)
    for (int x = kMiddle.x0; x < kMiddle.x1; ++x) {
      if (std::abs(a.Sum(x, y) - b.Sum(x, y)) > 60) glassDark += a.Sum(x, y), glassLight += b.Sum(x, y), ++glassN;
      else if (Blue(a.At(x, y))) paint += a.Sum(x, y), ++paintN;
    }
  ASSERT_GT(glassN, 300) << "no glass changed with the tint";
  ASSERT_GT(paintN, 1000);
  EXPECT_LT(glassDark / glassN, paint / paintN);
  EXPECT_GT(glassLight / glassN, glassDark / glassN + 60);
}

TEST_F(WindowTest, NeonLightsTheGroundOnlyWhenOn) {
  auto p = Run(R"(tap bntEditar
tap Neon
pick ColorPickerNeon 0 1 0 1
tap bntInstalarNeon
screenshot on.png
tap bntRemoverNeon
screenshot off.png
)");
  ASSERT_EQ(p.size(), 2u);
  // The floor below and around the car's lower half.
  const Box ground{180, 200, 460, 320};
  EXPECT_GT(Count(p["on"], ground, Green), 1000);
  EXPECT_LT(Count(p["off"], ground, Green), 100);
}

TEST_F(WindowTest, LowerRideHeightMovesTheRoofDown) {
  auto p = Run(R"(tap bntEditar
tap Pintura
pick ColorPickerCarro 0 0 1 1
tap Suspensao
slide SetFrontSuspension 0.6
slide SetRearSuspension 0.6
screenshot high.png
slide SetFrontSuspension 0.05
slide SetRearSuspension 0.05
screenshot low.png
)");
  ASSERT_EQ(p.size(), 2u);
  auto roof = [](const Picture& pic) {
    for (int y = 0; y < pic.h; ++y)
      if (Count(pic, {kMiddle.x0, y, kMiddle.x1, y + 1}, Blue) > 20) return y;
    return pic.h;
  };
  EXPECT_GT(roof(p["low"]), roof(p["high"]) + 8);
}

TEST_F(WindowTest, AnotherWheelModelChangesTheWheel) {
  auto p = Run(R"(tap bntEditar
tap Rodas
wait 1
screenshot first.png
tap ScrollRodas/NextScreen
wait 1
screenshot next.png
)");
  ASSERT_EQ(p.size(), 2u);
  // The framed front wheel, clear of the side panels.
  const Box wheel{270, 110, 370, 220};
  int changed = 0;
  for (int y = wheel.y0; y < wheel.y1; ++y)
    for (int x = wheel.x0; x < wheel.x1; ++x) changed += std::abs(p["first"].Sum(x, y) - p["next"].Sum(x, y)) > 60;
  EXPECT_GT(changed, 400);
}

// Also: the photo button clears the screen and saves the frame into the pictures folder.
TEST_F(WindowTest, TheLightBarAlternatesRedAndBlueEveryQuarterSecond) {
  // The police car with its livery (both unlocked with rewarded videos), on the first race map.
  auto p = Run(R"(wait 2
tap Garagem
tap SelecionarVeiculo3
tap bntLiberarCarro
wait 7
tap skin2
tap bntLiberarSkin
wait 7
tap VoltarMenuPrincipal
tap Correr
wait 6
tap GiroFlex
wait 0.1
screenshot a.png
wait 0.25
screenshot b.png
wait 0.25
screenshot c.png
tap bntPrint
wait 0.1
)");
  ASSERT_EQ(p.size(), 3u);
  // Around the car's roof, as the chase camera frames it.
  const Box roof{180, 90, 460, 230};
  auto redOverBlue = [&](const Picture& pic) { return Count(pic, roof, Red) - Count(pic, roof, Blue); };
  const int a = redOverBlue(p["a"]), b = redOverBlue(p["b"]), c = redOverBlue(p["c"]);
  // One colour leads, then the other, then the first again.
  EXPECT_GT(std::abs(a - b), 80) << a << " " << b;
  EXPECT_LT(std::abs(a - c), std::abs(a - b) / 2) << a << " " << b << " " << c;

  std::vector<fs::path> photos;
  for (auto& e : fs::directory_iterator(dir_ / "pictures")) photos.push_back(e.path());
  ASSERT_EQ(photos.size(), 1u) << output_;
  EXPECT_EQ(photos[0].extension(), ".png");
  EXPECT_EQ(Load(photos[0]).w, 640);
  EXPECT_NE(output_.find("photo saved to " + photos[0].string()), std::string::npos) << output_;
  // The photo carries the police build it shows.
  std::ifstream in(photos[0], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find(std::string("tEXtslammed build\0SLM1-", 23)), std::string::npos);
}

TEST_F(WindowTest, AScreenshotCarriesTheBuildCodeThatImportReadsBack) {
  auto p = Run(R"(tap bntEditar
tap Pintura
pick ColorPickerCarro 0 0 1 1
slide MudarMetalicCorCarro 0.9
share
screenshot built.png
reset all
import built.png
share
)");
  ASSERT_EQ(p.size(), 1u);
  std::vector<std::string> codes;
  for (std::size_t at = output_.find("SLM1-"); at != std::string::npos; at = output_.find("SLM1-", at + 1))
    codes.push_back(output_.substr(at, output_.find('\n', at) - at));
  ASSERT_EQ(codes.size(), 2u) << output_;
  EXPECT_EQ(codes[0], codes[1]);
  EXPECT_NE(output_.find("2 controls changed"), std::string::npos) << output_;
}

// Driving in the window through its own input paths: SDL key events, a virtual game pad plugged
// in and out while playing, and the mouse on the on-screen pedals.
TEST_F(WindowTest, KeysAPadAndTheOnScreenPedalsDriveTheCar) {
  Run(R"(tap Correr
wait 7.5
pad plug
wait 2
show json
pad axis righttrigger 32767
wait 2
show json
pad axis leftx -32768
wait 1
show json
pad unplug
wait 1.5
show json
key down Up
wait 2
show json
key up Up
key down Down
wait 3
show json
key up Down
mouse down 606 155
wait 2
show json
mouse up 606 155
)");
  const auto cars = PlayerCars(output_);
  ASSERT_EQ(cars.size(), 7u) << output_;
  // A pad at rest (its triggers released) does not move the car; its right trigger does.
  EXPECT_LT(cars[0].speed, 1);
  EXPECT_GT(cars[1].speed, 15);
  // The stick steers; unplugged with the trigger down, the car coasts.
  EXPECT_GT(std::fabs(Turned(cars[1].heading, cars[2].heading)), 10);
  EXPECT_LT(cars[3].speed, cars[2].speed);
  // The throttle key, the brake key, the on-screen throttle under the mouse.
  EXPECT_GT(cars[4].speed, cars[3].speed + 5);
  EXPECT_LT(cars[5].speed, cars[4].speed - 10);
  EXPECT_GT(cars[6].speed, cars[5].speed + 5);
}

// The steering wheel the options select, held by fingers: one on the throttle, one turning the
// wheel a quarter turn.
TEST_F(WindowTest, TheSteeringWheelSchemeTurnsTheCarWithFingers) {
  Run(R"(tap Opcoes
tap SelecionarControles1
tap FecharOpcoes
tap Correr
wait 7.5
finger down 5 606 155
wait 2
show json
finger down 6 75 215
finger move 6 100 222
finger move 6 115 255
wait 0.6
show json
finger up 6 115 255
finger up 5 606 155
)");
  const auto cars = PlayerCars(output_);
  ASSERT_EQ(cars.size(), 2u) << output_;
  EXPECT_GT(cars[0].speed, 15);
  EXPECT_GT(std::fabs(Turned(cars[0].heading, cars[1].heading)), 10);
}

// Input lines a script gets wrong are refused with a reason, and the run goes on.
TEST_F(WindowTest, ScriptedInputRefusesWhatItCannotDo) {
  Run(R"(wait 1
key down Nokey
key sideways Up
mouse down 10 ten
finger down 1 5
pad axis leftx 100
pad plug
pad axis nostick 5
pad axis leftx 40000
pad button a sideways
pad unplug
pad unplug
)",
      1);
  for (const char* line : {"line 2: no key is called \"Nokey\"", "line 3: usage: key down|up|press NAME",
                           "line 4: expected a number for Y, got \"ten\"", "line 5: usage: finger down|up|move ID X Y",
                           "line 6: no pad is plugged in", "plugged in\n", "line 8: no pad axis is called \"nostick\"",
                           "line 9: pad axes lie in -32768..32767", "line 10: usage: pad", "unplugged\n",
                           "line 12: no pad is plugged in"})
    EXPECT_NE(output_.find(line), std::string::npos) << line << " missing from:\n" << output_;
}

// The workshop's hold-to-rev pedal under the mouse: held, the engine revs; let go, it falls back.
TEST_F(WindowTest, TheRevPedalRevsWhileTheMouseHoldsIt) {
  Run(R"(tap bntEditar
tap Motor
mouse down 470 200
wait 1.5
sound
mouse up 470 200
wait 1.5
sound
)");
  static const std::regex note(R"re(\{"engines":\[\{"load":([0-9.e]+),"rpm":([0-9.e]+))re");
  std::vector<std::pair<float, float>> notes;
  for (auto it = std::sregex_iterator(output_.begin(), output_.end(), note); it != std::sregex_iterator(); ++it)
    notes.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
  ASSERT_EQ(notes.size(), 2u) << output_;
  EXPECT_EQ(notes[0].first, 1);
  EXPECT_GT(notes[0].second, 5000);
  EXPECT_EQ(notes[1].first, 0);
  EXPECT_LT(notes[1].second, 2500);
}

TEST_F(WindowTest, TheWorkshopOverlayUndoesResetsAndCopiesAndPastesBuildCodes) {
  auto p = Run(R"(tap bntEditar
tap Suspensao
slide SetFrontSuspension 0.1
screenshot changed.png
key down Left Ctrl
key press Z
key up Left Ctrl
screenshot undone.png
key down Left Ctrl
key down Left Shift
key press Z
key up Left Shift
key up Left Ctrl
click dot:suspFrente
key down Left Ctrl
key press Y
key up Left Ctrl
key down Left Ctrl
key press Z
key up Left Ctrl
click copy
tap Pintura
pick ColorPickerCarro 0 0 1 1
click paste
click apply
click paste
type !
click apply
key press Escape
share
)");
  ASSERT_EQ(p.size(), 2u);
  // The orange count under the suspension section's button, gone once the change is undone.
  const Box count{215, 66, 265, 78};
  auto orange = [](const unsigned char* c) { return c[0] > 200 && c[1] > 90 && c[1] < 180 && c[2] < 70; };
  EXPECT_GT(Count(p["changed"], count, orange), 60);
  EXPECT_EQ(Count(p["undone"], count, orange), 0);
  for (const char* line : {"undo: suspFrente 0.1 -> 0.4\n", "redo: suspFrente 0.4 -> 0.1\n",
                           "reset suspFrente: 1 control back to stock\n", "nothing to redo\n",
                           "undo: suspFrente 0.4 -> 0.1\n", "build code applied: 1 control changed\n",
                           "build code refused: "})
    EXPECT_NE(output_.find(line), std::string::npos) << line << " missing from:\n" << output_;
  // The paint went back with the pasted code, and the refused one changed nothing.
  const std::string copied = "build code copied: ";
  const auto at = output_.find(copied);
  ASSERT_NE(at, std::string::npos) << output_;
  const std::string code = output_.substr(at + copied.size(), output_.find('\n', at) - at - copied.size());
  EXPECT_TRUE(output_.ends_with("\n" + code + "\n")) << output_;
}

// Pixels whose colour sum moved by more than 60 between two pictures.
int Changed(const Picture& a, const Picture& b, Box box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += std::abs(a.Sum(x, y) - b.Sum(x, y)) > 60;
  return n;
}

// How much fine detail a region has: the mean bend of the colour along its rows (a picture
// scaled up from fewer pixels, or streaked, bends little between its samples).
double Sharpness(const Picture& p, Box box) {
  long total = 0, n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0 + 1; x + 1 < box.x1; ++x, ++n) total += std::abs(p.Sum(x + 1, y) - 2 * p.Sum(x, y) + p.Sum(x - 1, y));
  return static_cast<double>(total) / n;
}

// The first race map after the countdown's start, with the in-game options panel at hand.
constexpr const char* kRace = "tap Correr\nwait 6\n";
std::string Option(const std::string& line) { return "tap Opcoes\n" + line + "\ntap FecharOpcoes\n"; }

TEST_F(WindowTest, TheRearViewMirrorShowsOnlyWithItsOption) {
  auto p = Run(std::string(kRace) + "screenshot off.png\n" + Option("toggle SetRetrovisoresRealistas on") +
               "screenshot on.png\n" + Option("toggle SetRetrovisoresRealistas off") + "screenshot again.png\n");
  ASSERT_EQ(p.size(), 3u);
  // The mirror's glass: the top centre band below the map's name.
  const Box glass{230, 50, 410, 80};
  const int area = (glass.x1 - glass.x0) * (glass.y1 - glass.y0);
  EXPECT_GT(Changed(p["off"], p["on"], glass), area / 2);
  EXPECT_LT(Changed(p["off"], p["again"], glass), area / 20);
  // What it shows is a view (sky above, road below), not a plain panel.
  long top = 0, bottom = 0;
  for (int x = glass.x0; x < glass.x1; ++x) top += p["on"].Sum(x, glass.y0 + 2), bottom += p["on"].Sum(x, glass.y1 - 2);
  EXPECT_GT(top, bottom + 40L * (glass.x1 - glass.x0)) << top << " " << bottom;
  EXPECT_GT(Sharpness(p["on"], glass), 4) << Sharpness(p["on"], glass);
}

TEST_F(WindowTest, MotionBlurSoftensTheSceneAtSpeedOnlyWhenOn) {
  auto p = Run(std::string(kRace) + "screenshot still.png\n" + Option("tap SetMotionBlurOn") + "screenshot still_on.png\n" +
               "autopilot on\nwait 6\nscreenshot fast_on.png\n" + Option("tap SetMotionBlurOff") + "screenshot fast.png\n");
  ASSERT_EQ(p.size(), 4u);
  // The scene's sides, clear of the race panels and buttons.
  const Box left{100, 60, 240, 200}, right{400, 60, 560, 200};
  // Standing still the effect draws nothing.
  EXPECT_LT(Changed(p["still"], p["still_on"], kMiddle), 300);
  for (Box b : {left, right})
    EXPECT_LT(Sharpness(p["fast_on"], b), 0.6 * Sharpness(p["fast"], b)) << b.x0 << " " << Sharpness(p["fast_on"], b) << " " << Sharpness(p["fast"], b);
}

TEST_F(WindowTest, LowQualityAndResolutionCoarsenTheSceneButNotTheWidgets) {
  auto p = Run(std::string(kRace) + "screenshot ultra.png\n" + Option("tap SetQualidade0") + "screenshot low.png\n" +
               Option("tap SetResolucao0") + "screenshot small.png\n");
  ASSERT_EQ(p.size(), 3u);
  // Just behind the car: its shadow darkens the road at ultra, not at low.
  const Box underCar{270, 263, 370, 275};
  auto mean = [&](const Picture& pic) {
    long sum = 0;
    for (int y = underCar.y0; y < underCar.y1; ++y)
      for (int x = underCar.x0; x < underCar.x1; ++x) sum += pic.Sum(x, y);
    return sum / ((underCar.x1 - underCar.x0) * (underCar.y1 - underCar.y0));
  };
  EXPECT_LT(mean(p["ultra"]), mean(p["low"]) - 25) << mean(p["ultra"]) << " " << mean(p["low"]);
  const Box scene{180, 120, 380, 280};  // clear of the countdown and the buttons
  // A quarter of the native size draws the scene from far fewer pixels.
  EXPECT_LT(Sharpness(p["small"], scene), 0.5 * Sharpness(p["low"], scene));
  // The widgets are drawn at the window's size whatever the scene's: the speed panel is unchanged.
  const Box panel{252, 284, 388, 350};
  EXPECT_LT(Changed(p["low"], p["small"], panel), 40);
}

// ---- a whole race driven with the keys ----

// The first race's loop, as a line of points 2 m apart from the finish line on: a rounded
// rectangle 320 m by 140 m (corner radius 40 m) from the origin along +x, then +z, -x and -z.
struct TrackPoint {
  float x, z;
  bool corner;
};
std::vector<TrackPoint> FirstRaceLoop() {
  std::vector<TrackPoint> pts;
  auto line = [&](float ax, float az, float bx, float bz) {
    const int n = std::max(1, static_cast<int>(std::hypot(bx - ax, bz - az) / 2));
    for (int i = 0; i < n; ++i) pts.push_back({ax + (bx - ax) * i / n, az + (bz - az) * i / n, false});
  };
  auto arc = [&](float cx, float cz, float fromDeg, float toDeg) {
    const int n = static_cast<int>(std::fabs(toDeg - fromDeg) * 3.14159265f / 180 * 40 / 2);
    for (int i = 0; i < n; ++i) {
      const float t = (fromDeg + (toDeg - fromDeg) * i / n) * 3.14159265f / 180;
      pts.push_back({cx + 40 * std::cos(t), cz + 40 * std::sin(t), true});
    }
  };
  line(0, 0, 120, 0), arc(120, 40, -90, 0), line(160, 40, 160, 100), arc(120, 100, 0, 90);
  line(120, 140, -120, 140), arc(-120, 100, 90, 180), line(-160, 100, -160, 40), arc(-120, 40, 180, 270);
  line(-120, 0, 0, 0);
  return pts;
}

// The binary reading its script from a pipe while it plays, so a driver can read the race and
// press keys in answer, as a player watching the screen would.
class LiveScript {
 public:
  LiveScript(const fs::path& dir, const std::string& command) {
    std::signal(SIGPIPE, SIG_IGN);
    const fs::path fifo = dir / "script.fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + fifo.string());
    out_ = popen((command + " --script '" + fifo.string() + "' 2>&1").c_str(), "r");
    if (!out_) throw std::runtime_error("cannot start the game");
    // The game opens the pipe once it is up; until then there is no reader.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((in_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (in_ < 0) throw std::runtime_error("the game never read its script");
    fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) & ~O_NONBLOCK);
  }
  ~LiveScript() { Finish(); }

  void Send(const std::string& line) {
    const std::string l = line + "\n";
    if (in_ < 0 || write(in_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) failed_ = true;
  }
  // Runs the game `seconds` on and returns the race as `race` prints it (null when the game
  // answered with an error or stopped).
  nlohmann::json Race(double seconds) {
    Send("wait " + std::to_string(seconds));
    Send("race");
    char buf[1 << 16];
    while (std::fgets(buf, sizeof buf, out_)) {
      const std::string l = buf;
      log_ += l;
      if (l.find("\"phase\"") != std::string::npos) return nlohmann::json::parse(l, nullptr, false);
      if (l.rfind("error", 0) == 0) return nullptr;
    }
    return nullptr;
  }
  // Ends the script and waits for the game; returns its exit status and keeps what it printed.
  int Finish() {
    if (in_ >= 0) close(in_), in_ = -1;
    if (!out_) return status_;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, out_)) log_ += buf;
    status_ = pclose(out_);
    out_ = nullptr;
    return status_;
  }
  const std::string& Log() const { return log_; }
  bool Failed() const { return failed_; }

 private:
  FILE* out_ = nullptr;
  int in_ = -1;
  int status_ = -1;
  bool failed_ = false;
  std::string log_;
};

class RaceWindowTest : public WindowTest {
 protected:
  struct Outcome {
    nlohmann::json race;  // the last `race`, with the player's result
    Picture results;      // the screen at the end
    std::string prefs;    // the stored map locks
  };

  // Starts the first race and drives it with the arrow keys only, steering toward a point ahead
  // on the loop, lifting before corners (braking when much too fast) and pressing R when stuck,
  // never faster than `topSpeed` km/h, until the player's race is over.
  Outcome DriveFirstRace(float topSpeed, double tick) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string cmd = "cd '" + dir_.string() + "' && ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                            ":detect_leaks=0' xvfb-run -a -s '-screen 0 640x360x24' '" SLAMMED_DESKTOP "' --prefs '" +
                            (dir_ / "prefs.sqlite3").string() + "' --size 640x360";
    LiveScript game(dir_, cmd);
    const std::vector<TrackPoint> loop = FirstRaceLoop();
    std::vector<float> along(loop.size(), 0);
    for (std::size_t i = 1; i < loop.size(); ++i)
      along[i] = along[i - 1] + std::hypot(loop[i].x - loop[i - 1].x, loop[i].z - loop[i - 1].z);
    const float length = along.back() + std::hypot(loop[0].x - loop.back().x, loop[0].z - loop.back().z);

    std::set<std::string> held;
    auto hold = [&](const std::set<std::string>& want) {
      for (const std::string& k : held)
        if (!want.count(k)) game.Send("key up " + k);
      for (const std::string& k : want)
        if (!held.count(k)) game.Send("key down " + k);
      held = want;
    };
    game.Send("tap Correr");
    Outcome result;
    nlohmann::json race = game.Race(7);
    double stuck = 0;
    // A race of 2 laps is over in game minutes; the cap only stops a driver gone wrong.
    for (int ticks = 0; race.is_object() && !race.contains("result") && ticks < 300 / tick; ++ticks) {
      const nlohmann::json* me = nullptr;
      for (const auto& r : race["racers"])
        if (r["player"] == true) me = &r;
      if (!me) break;
      const float x = (*me)["position"][0], z = (*me)["position"][2], heading = (*me)["heading"], v = (*me)["speed"];
      std::size_t i = 0;
      for (std::size_t k = 1; k < loop.size(); ++k)
        if (std::hypot(loop[k].x - x, loop[k].z - z) < std::hypot(loop[i].x - x, loop[i].z - z)) i = k;
      std::size_t j = i;
      while (std::fmod(along[j] - along[i] + length, length) < 8 + v / 3.6f * 0.6f) j = (j + 1) % loop.size();
      const float err = Turned(heading, std::atan2(loop[j].x - x, loop[j].z - z) * 180 / 3.14159265f);
      bool corner = false;
      for (std::size_t k = 0; k < static_cast<std::size_t>(15 + v / 4); ++k) corner |= loop[(i + k) % loop.size()].corner;

      stuck = v < 3 && race["phase"] == "running" ? stuck + tick : 0;
      if (stuck > 2) game.Send("key press R"), stuck = 0;
      const float cornerSpeed = std::min(topSpeed, 70.0f);
      std::set<std::string> want;
      if (corner && v > cornerSpeed + 25) want.insert("Down");
      else if (v < (corner ? cornerSpeed : topSpeed)) want.insert("Up");
      const float band = want.count("Down") ? 10 : 3;
      if (err > band) want.insert("Right");
      else if (err < -band) want.insert("Left");
      hold(want);
      race = game.Race(tick);
    }
    hold({});
    game.Send("screenshot results.png");
    game.Send("prefs Mapa");
    EXPECT_EQ(game.Finish(), 0) << game.Log();
    EXPECT_FALSE(game.Failed());
    result.race = race;
    result.results = Load(dir_ / "results.png");
    std::istringstream lines(game.Log());
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("{\"key\":\"Mapa", 0) == 0) result.prefs += l + "\n";
    return result;
  }
};

// Whether the stored map locks (`prefs Mapa` lines) hold the map open (0).
bool MapOpen(const std::string& prefs, const std::string& map) {
  std::istringstream lines(prefs);
  for (std::string l; std::getline(lines, l);)
    if (l.find("\"key\":\"Mapa " + map + "\"") != std::string::npos && l.find("\"value\":0}") != std::string::npos) return true;
  return false;
}

bool Gold(const unsigned char* c) { return c[0] > 200 && c[1] > 160 && c[1] < 235 && c[2] < 120; }

// Lines of gold text on the results below the banner: runs of rows with gold in them.
int GoldLines(const Picture& p) {
  int lines = 0, gap = 99;
  for (int y = 40; y < p.h; ++y) {
    if (Count(p, {0, y, p.w, y + 1}, Gold) >= 3) {
      if (gap >= 3) ++lines;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return lines;
}

TEST_F(RaceWindowTest, AWonRaceEndsOnTheResultsAndOpensThePrizeTrack) {
  const Outcome o = DriveFirstRace(200, 0.25);
  ASSERT_TRUE(o.race.is_object() && o.race.contains("result")) << o.race.dump();
  EXPECT_EQ(o.race["result"]["won"], true) << o.race.dump();
  EXPECT_EQ(o.race["result"]["rank"], 1);
  EXPECT_TRUE(MapOpen(o.prefs, "PistaSerra")) << o.prefs;
  ASSERT_EQ(o.results.w, 640);
  // The results: the gold headline, the player's row and the line naming the track now open.
  EXPECT_EQ(GoldLines(o.results), 3);
}

TEST_F(RaceWindowTest, ALostRaceEndsOnTheResultsAndStoresNoPrize) {
  // Never past 35 km/h: the computer cars finish long before, and the grace time after them ends the player's race.
  const Outcome o = DriveFirstRace(35, 0.5);
  ASSERT_TRUE(o.race.is_object() && o.race.contains("result")) << o.race.dump();
  EXPECT_EQ(o.race["result"]["won"], false) << o.race.dump();
  EXPECT_EQ(o.race["result"]["rank"], 4);
  EXPECT_TRUE(MapOpen(o.prefs, "PistaCidade")) << o.prefs;
  EXPECT_FALSE(MapOpen(o.prefs, "PistaSerra")) << o.prefs;
  ASSERT_EQ(o.results.w, 640);
  // The results show with the player's row in gold, the headline and the last line not.
  EXPECT_EQ(GoldLines(o.results), 1);
}

TEST_F(WindowTest, TheFreeMapDrawsItsGroundLinesBuildingsAndTrees) {
  Seed("Mapa MapaLivre", 0);  // opened by winning the second race
  auto p = Run(R"(tap Proximo
tap Proximo
tap Correr
wait 6
screenshot map.png
)");
  ASSERT_EQ(p.size(), 1u);
  const Picture& m = p["map"];
  // The chase camera behind the car on the square: asphalt beside the car, a parking line
  // across it, and beyond the square buildings and trees against the sky.
  const Box besideCar{20, 150, 200, 220}, line{0, 234, 260, 248}, skyline{0, 40, 640, 100}, trees{0, 100, 640, 135};
  const int area = (besideCar.x1 - besideCar.x0) * (besideCar.y1 - besideCar.y0);
  EXPECT_GT(Count(m, besideCar, Asphalt), area * 8 / 10);
  EXPECT_GT(Count(m, line, Yellow), 400);
  const int skyArea = (skyline.x1 - skyline.x0) * (skyline.y1 - skyline.y0);
  const int sky = Count(m, skyline, Sky);
  EXPECT_GT(sky, skyArea / 5);
  EXPECT_LT(sky, skyArea * 7 / 10);  // the rest is buildings
  EXPECT_GT(Count(m, trees, Green), 300);
}

TEST_F(WindowTest, TheMenuTurntableTurnsTheCarClearOfThePanels) {
  auto p = Run(R"(wait 1
screenshot a.png
wait 2
screenshot b.png
)");
  ASSERT_EQ(p.size(), 2u);
  // Between the buttons on the left and the track panel on the right, above the row of games.
  const Box free{140, 60, 385, 255}, buttons{0, 60, 135, 255}, tracks{392, 90, 608, 210};
  int changed = 0;
  for (int y = free.y0; y < free.y1; ++y)
    for (int x = free.x0; x < free.x1; ++x) changed += std::abs(p["a"].Sum(x, y) - p["b"].Sum(x, y)) > 60;
  EXPECT_GT(changed, 800);
  for (const char* shot : {"a", "b"}) {
    EXPECT_GT(Count(p[shot], free, Red), 1000) << shot;
    EXPECT_LT(Count(p[shot], buttons, Red), 50) << shot;
    EXPECT_LT(Count(p[shot], tracks, Red), 50) << shot;
  }
}

}  // namespace
