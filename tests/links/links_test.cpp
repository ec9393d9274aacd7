// Link buttons: settings file, installed-app query, what each button opens, and quitting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "links/abrir_links_geral.h"
#include "links/facebook_e_playe_app_store.h"
#include "links/installed_app.h"
#include "links/link_settings.h"
#include "links/types.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "platform/os/desktop_platform_bridge.h"
#include "platform/os/platform_bridge.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/prefs/temp_dir.h"
#include "platform/ui/widgets.h"

namespace slammed {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reads the whole settings file as bytes. A file that can't be opened is not reported here:
// nothing is copied and the returned text is empty, so the failure shows up in the caller.
std::string ShippedSettingsText() {
  std::ifstream in(SLAMMED_LINKS_CONFIG, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Settings with app addresses for every service but discord.
LinkSettings TestSettings() {
  LinkSettings s;
  s.facebook = {"https://social.example/group", "fb://group/1"};
  s.youtube = {"https://video.example/channel", "vnd.youtube://channel"};
  s.instagram = {"https://photo.example/profile", "instagram://user?username=p"};
  // The empty app address is the case of a service that can only be opened on the web, even when
  // its app is installed.
  s.discord = {"https://chat.example/invite", ""};
  // Entry 0 becomes ".../a1" or ".../f1", so the number in an address equals the number in its
  // AbrirJogo button, and the letter tells which component's list was used.
  for (std::size_t i = 0; i < LinkSettings::kStorePages; ++i) {
    s.storePagesAbrirLinksGeral[i] = "https://store.example/a" + std::to_string(i + 1);
    s.storePagesFacebookEPlayeAppStore[i] = "https://store.example/f" + std::to_string(i + 1);
  }
  return s;
}

class LinksTest : public ::testing::Test {
 protected:
  LinksTest() : bridge_({}, &console_) {
    // Press finds handlers by name in the global registry, so the types have to be registered
    // before a test presses anything.
    RegisterLinksTypes();
    // The bridge is only lent and stays owned by the fixture, while the settings are created
    // inside the world and can be withdrawn again.
    world_.LendService<PlatformBridge>(bridge_);
    world_.EmplaceService<LinkSettings>(TestSettings());
    world_.CreateScene("Menu");
    geral_ = &world_.CreateObject("Links").AddComponent<AbrirLinksGeral>();
    loja_ = &world_.CreateObject("Loja").AddComponent<FacebookEPlayeAppStore>();
  }

  // Replaces the whole list, so an empty argument uninstalls everything. The order given is the
  // order the query walks.
  void Installed(std::vector<std::string> packages) { bridge_.Android().Settings().installedPackages = std::move(packages); }
  // Goes through the registry by handler name instead of calling the method directly, so the names
  // that scene buttons bind to are tested too.
  void Press(Component& c, const char* handler, HandlerArg arg = {}) { Registry::Global().Call(c, handler, arg); }
  std::vector<std::string> ListCalls() {
    // Keeps just the reads of the package list, in call order. rfind with position 0 can match at
    // the start only, so it works as a prefix test and drops records such as
    // "PackageManager.getInstalledPackages(0)".
    std::vector<std::string> out;
    for (auto& c : bridge_.Android().Calls())
      if (c.rfind("List.", 0) == 0) out.push_back(c);
    return out;
  }

  // The order of these members matters: the bridge is given the address of console_, and world_
  // comes after the bridge it borrows, so it is destroyed first.
  std::ostringstream console_;
  HeadlessPlatformBridge bridge_;
  World world_{std::make_unique<MemoryPrefStore>()};
  AbrirLinksGeral* geral_ = nullptr;
  FacebookEPlayeAppStore* loja_ = nullptr;
};

// Guards the real file against a web or store address that the bridge would not accept as one. The
// app addresses are not checked here.
TEST_F(LinksTest, TheShippedSettingsFileReads) {
  LinkSettings s = ParseLinkSettings(ShippedSettingsText(), "content/config/links.json");
  for (const SocialPage* p : {&s.facebook, &s.youtube, &s.instagram, &s.discord})
    EXPECT_TRUE(PlatformBridge::IsWebAddress(p->web)) << p->web;
  for (auto& a : s.storePagesAbrirLinksGeral) EXPECT_TRUE(PlatformBridge::IsWebAddress(a)) << a;
  for (auto& a : s.storePagesFacebookEPlayeAppStore) EXPECT_TRUE(PlatformBridge::IsWebAddress(a)) << a;
}

// Every case spoils a fresh copy of the shipped settings in one place, so the reported path can
// come from that change alone. The shipped file itself must therefore parse.
TEST_F(LinksTest, BadSettingsNameTheFileAndTheKey) {
  Json good = Json::parse(ShippedSettingsText());
  struct Case {
    std::function<void(Json&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {[](Json& j) { j["social"]["youtube"].erase("web"); }, "links.json: /social/youtube: expected \"web\""},
      {[](Json& j) { j["social"]["facebook"]["web"] = "ftp://x.example"; },
       "links.json: /social/facebook/web: expected an http or https address"},
      {[](Json& j) { j["social"]["instagram"]["app"] = "no scheme here"; },
       "links.json: /social/instagram/app: expected an address with a scheme"},
      {[](Json& j) { j["storePages"]["AbrirLinksGeral"][3] = 5; },
       "links.json: /storePages/AbrirLinksGeral/3: expected an http or https address"},
      {[](Json& j) { j["storePages"]["FacebookEPlayeAppStore"].erase(0); },
       "links.json: /storePages/FacebookEPlayeAppStore: expected a list of 7 addresses"},
      {[](Json& j) { j["social"]["tiktok"] = Json::object(); },
       "links.json: /social/tiktok: unknown key (expected one of facebook, youtube, instagram, discord)"},
      {[](Json& j) { j.erase("storePages"); }, "links.json: expected \"storePages\""},
  };
  // ADD_FAILURE records the failure without throwing, so one wrongly accepted case does not stop
  // the remaining ones.
  for (const Case& c : cases) {
    Json j = good;
    c.spoil(j);
    try {
      ParseLinkSettings(j.dump(), "links.json");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ContentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
  // Text that is not JSON at all must also arrive as ContentError, the same type as a wrong key.
  EXPECT_THROW(ParseLinkSettings("{", "links.json"), ContentError);
  std::string twice = ShippedSettingsText();
  // The second key is inserted as text because a parsed Json object can't hold the same key twice.
  // find takes the first "web" in the file, and the expected message relies on that one belonging
  // to facebook.
  twice.insert(twice.find("\"web\""), "\"web\": \"https://a.example\", ");
  try {
    ParseLinkSettings(twice, "links.json");
    ADD_FAILURE() << "accepted a key written twice";
  } catch (const ContentError& e) {
    EXPECT_THAT(e.what(), HasSubstr("links.json: /social/facebook/web: duplicate key"));
  }
}

TEST_F(LinksTest, InstalledAppQueryIsExactWalksFromTheStartAndStopsAtTheFirstMatch) {
  Installed({"com.example.one", "com.Facebook.katana", "com.facebook.katana", "com.example.last"});
  // No entry equals this spelling, so the walk reads all four packages before it answers no.
  EXPECT_FALSE(links_detail::AppInstalled(bridge_, "com.facebook.KATANA"));
  EXPECT_THAT(ListCalls(), ElementsAre("List.size()", "List.get(0)", "List.get(1)", "List.get(2)", "List.get(3)"));
  // Drops the first query's records, so the next expectation sees the following two runs alone.
  bridge_.Android().ClearCalls();
  // The match is at index 2: the case variant at index 1 is passed over and index 3 is never read.
  // The second run repeats the same calls, which shows that the answer is not remembered between
  // queries.
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(links_detail::AppInstalled(bridge_, "com.facebook.katana"));
  EXPECT_THAT(ListCalls(), ElementsAre("List.size()", "List.get(0)", "List.get(1)", "List.get(2)",  //
                                       "List.size()", "List.get(0)", "List.get(1)", "List.get(2)"));
  // The walk goes through the activity's package manager with flags 0.
  EXPECT_THAT(bridge_.Android().Calls(), ::testing::Contains("PackageManager.getInstalledPackages(0)"));
  // A change to what is installed is seen by the next query.
  Installed({});
  EXPECT_FALSE(links_detail::AppInstalled(bridge_, "com.facebook.katana"));
}

TEST_F(LinksTest, SocialButtonsOpenTheAppsOwnAddressWhenTheAppIsInstalledElseTheWebPage) {
  Installed({"com.Facebook.katana", "com.google.android.youtube", "com.discord"});
  Press(*geral_, "AbrirGrupoFacebook");     // only a case variant is installed
  Press(*geral_, "AbrirCanalYoutube");
  Press(*geral_, "AbrirInstagramTorvi");    // not installed
  Press(*geral_, "AbrirDiscord");           // installed, but no app address is set
  Press(*loja_, "AbrirFacebook");
  Press(*loja_, "AbrirYoutube");
  Press(*loja_, "AbrirInstagramTorvi");
  Press(*loja_, "AbrirDiscord");
  // Only YouTube gets its app address: Facebook has no exact package match, Instagram is not
  // installed, and Discord has no app address to open.
  const char* expected[] = {"https://social.example/group", "vnd.youtube://channel", "https://photo.example/profile",
                            "https://chat.example/invite"};
  // Both components were pressed in the same service order and read the same settings, so the four
  // addresses are expected twice.
  std::vector<std::string> both(std::begin(expected), std::end(expected));
  both.insert(both.end(), std::begin(expected), std::end(expected));
  EXPECT_THAT(bridge_.OpenedUrls(), ElementsAreArray(both));
}

TEST_F(LinksTest, VideoButtonsOpenExactlyTheGivenAddressAndTheConsoleShowsIt) {
  Installed({"com.google.android.youtube"});
  // The query holds characters that escaping or trimming would change (&, ; and quotes). YouTube
  // is installed here, yet the address must not be swapped for the app's.
  const std::string url = "https://video.example/watch?v=a1&t=30s;x='1'";
  Press(*geral_, "AbrirLinkVideo", url);
  Press(*loja_, "AbrirLinkVideo", std::string("https://video.example/b"));
  EXPECT_THAT(bridge_.OpenedUrls(), ElementsAre(url, "https://video.example/b"));
  EXPECT_EQ(console_.str(), "Opening " + url + "\nOpening https://video.example/b\n");
}

TEST_F(LinksTest, StoreButtonsOpenEachComponentsOwnPages) {
  std::vector<std::string> want;
  for (int i = 1; i <= 7; ++i) {
    // The temporary string lives until the end of this full expression, so the pointer from
    // c_str() stays valid while Press runs.
    Press(*geral_, ("AbrirJogo" + std::to_string(i)).c_str());
    want.push_back("https://store.example/a" + std::to_string(i));
  }
  for (int i = 1; i <= 7; ++i) {
    Press(*loja_, ("AbrirJogo" + std::to_string(i)).c_str());
    want.push_back("https://store.example/f" + std::to_string(i));
  }
  EXPECT_THAT(bridge_.OpenedUrls(), ElementsAreArray(want));
}

TEST_F(LinksTest, SairQuitsFromTheScenesButton) {
  Button& button = world_.CreateObject("Sair").AddComponent<Button>();
  // The binding names an object, a component type and a handler, as scene data does, so the click
  // tests the whole way from button to component.
  button.onClick.AddBinding({.target = &loja_->gameObject(), .type = "FacebookEPlayeAppStore", .handler = "Sair"});
  EXPECT_FALSE(bridge_.QuitRequested());
  button.Click();
  EXPECT_TRUE(bridge_.QuitRequested());
}

TEST_F(LinksTest, WithoutSettingsTheButtonsReportItAndOpenNothing) {
  // Both components already exist at this point, so the error has to come from the press itself.
  world_.WithdrawService<LinkSettings>();
  try {
    Press(*loja_, "AbrirYoutube");
    ADD_FAILURE() << "no error";
  } catch (const MissingServiceError& e) {
    EXPECT_THAT(e.what(), HasSubstr("the world has no service LinkSettings"));
  }
  EXPECT_THROW(Press(*geral_, "AbrirJogo1"), MissingServiceError);
  EXPECT_THAT(bridge_.OpenedUrls(), IsEmpty());
}

// Runs the desktop bridge with real child processes. A small script takes the place of the system
// opener and writes down what it was given, so the tests can compare the arguments that actually
// arrived.
class DesktopLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLinksTypes();
    // A stand-in opener that appends its argument count and first argument to a file.
    std::ofstream(dir / "opener") << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + (dir / "seen").string() + "'\n";
    // The script has to be executable to be started as a program. The temporary ofstream above is
    // closed at the end of its statement, so the text is already on disk.
    chmod((dir / "opener").c_str(), 0755);
  }
  // Call it after WaitForOpeners, or lines may still be missing. If no opener has run, there is no
  // file and the result is empty.
  std::string Seen() {
    std::ifstream in(dir / "seen");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::TempDir dir;
};

TEST_F(DesktopLinksTest, TheSystemOpenerGetsTheAddressAsOneArgumentNeverThroughAShell) {
  DesktopPlatformBridge bridge({}, {.opener = (dir / "opener").string()});
  World world(std::make_unique<MemoryPrefStore>());
  world.LendService<PlatformBridge>(bridge);
  world.EmplaceService<LinkSettings>(TestSettings());
  world.CreateScene("Menu");
  auto& links = world.CreateObject("Links").AddComponent<AbrirLinksGeral>();
  const std::string marker = (dir / "ran").string();
  // Semicolon, ampersand, quotes, substitutions, pipe and star all mean something to a shell.
  // Passed as one argument they are plain text, and the opener must record them unchanged.
  const std::string hostile = "https://video.example/?q=1;touch%20" + marker + "&b='$(touch%20" + marker + ")'`id`|\"*";
  links.AbrirLinkVideo(hostile);
  links.AbrirCanalYoutube();
  // Each opener appends its line from a separate process, so the file is complete only after this
  // wait.
  bridge.WaitForOpeners();
  // The two openers run at once, so their lines may come in either order.
  std::vector<std::string> lines;
  std::istringstream seen(Seen());
  for (std::string line; std::getline(seen, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  // The leading "1" is the opener's argument count, so an address split into pieces would show a
  // higher number. YouTube opens its web page here, not the app address from the settings.
  EXPECT_EQ(lines, (std::vector<std::string>{"1|" + hostile, "1|https://video.example/channel"}));
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0);  // nothing in the address ran
}

}  // namespace
}  // namespace slammed
