// Tests of the OS bridge: the installed-app walk, opening addresses, quit and version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/core/log.h"
#include "platform/os/desktop_platform_bridge.h"
#include "platform/os/platform_bridge.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The installed-app query as the link buttons make it.
bool IsInstalled(PlatformBridge& bridge, const std::string& package) {
  // Each call yields the handle the next one needs: class, static field, package manager, list.
  // The recorded-calls test compares this exact sequence, so adding, dropping or reordering a call
  // here changes what it must expect.
  AndroidClass player = bridge.Android().PlayerActivityClass();
  AndroidObject activity = player.GetStatic<AndroidObject>("currentActivity");
  AndroidObject manager = activity.Call<AndroidObject>("getPackageManager");
  AndroidObject list = manager.Call<AndroidObject>("getInstalledPackages", 0);
  // The size is read once, before the walk. An empty list gives 0, so the loop is skipped and the
  // answer is false.
  int n = list.Call<int>("size");
  // Returning at the first match keeps later entries from being fetched. The comparison is plain
  // string equality, so case and trailing spaces count.
  for (int i = 0; i < n; ++i)
    if (list.Call<AndroidObject>("get", i).Get<std::string>("packageName") == package) return true;
  return false;
}

PlatformSettings Phone() {
  // Order and count matter to the tests: com.discord at index 1 makes a query fetch entries 0 and
  // 1 but not 2, and three entries make index 3 the first one out of range.
  return {.android = {.installedPackages = {"com.facebook.katana", "com.discord", "com.google.android.youtube"}}};
}

TEST(AndroidBridgeTest, InstalledAppQueryMatchesExactlyAndStopsAtTheFirstMatch) {
  HeadlessPlatformBridge bridge(Phone());
  struct Case {
    const char* package;
    bool installed;
  };
  for (Case c : {Case{"com.discord", true}, Case{"com.google.android.youtube", true}, Case{"COM.DISCORD", false},
                 Case{"com.discord ", false}, Case{"com.instagram.android", false}, Case{"", false}})
    EXPECT_EQ(IsInstalled(bridge, c.package), c.installed) << c.package;

  // Drops the calls recorded by the six queries above, so the expected list covers a single query.
  bridge.Android().ClearCalls();
  EXPECT_TRUE(IsInstalled(bridge, "com.discord"));
  EXPECT_THAT(bridge.Android().Calls(),
              ElementsAre("class PlayerActivity", "PlayerActivity.currentActivity", "Activity.getPackageManager()",
                          "PackageManager.getInstalledPackages(0)", "List.size()", "List.get(0)",
                          "PackageInfo.packageName", "List.get(1)", "PackageInfo.packageName"));

  // The list is read at each query.
  bridge.Android().Settings().installedPackages.push_back("com.instagram.android");
  EXPECT_TRUE(IsInstalled(bridge, "com.instagram.android"));
}

TEST(AndroidBridgeTest, UnknownNamesAndWrongCallsThrowTypedErrors) {
  HeadlessPlatformBridge bridge(Phone());
  AndroidRuntime& android = bridge.Android();
  // The handles are fetched outside the try block below, so a failure while setting up cannot pass
  // for one of the expected errors. The lambdas capture them by reference.
  AndroidObject activity = android.PlayerActivityClass().GetStatic<AndroidObject>("currentActivity");
  AndroidObject manager = activity.Call<AndroidObject>("getPackageManager");
  AndroidObject list = manager.Call<AndroidObject>("getInstalledPackages", 0);
  struct Case {
    // Each lambda has its own type; std::function lets them share one array.
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { android.FindClass("com.example.Player"); }, "no class \"com.example.Player\""},
      {[&] { activity.Call<AndroidObject>("getPackageManagr"); }, "Activity has no method \"getPackageManagr\""},
      {[&] { list.Call<AndroidObject>("get", 0).Get<std::string>("name"); }, "PackageInfo has no field \"name\""},
      {[&] { manager.Call<AndroidObject>("getInstalledPackages", "0"); },
       "PackageManager.getInstalledPackages(\"0\"): PackageManager.getInstalledPackages takes (int)"},
      {[&] { manager.Call<AndroidObject>("getInstalledPackages"); }, "takes (int)"},
      {[&] { list.Call<AndroidObject>("get", 3); }, "List.get(3): index out of range, size 3"},
      {[&] { list.Call<AndroidObject>("get", -1); }, "List.get(-1): index out of range"},
      {[&] { list.Call<std::string>("size"); }, "List.size gives a whole number, not a text"},
      {[&] { AndroidObject().Call<int>("size"); }, "call of size on a null object"},
  };
  // ADD_FAILURE records a missing error without leaving the loop, so the remaining cases still
  // run. An exception of another type is not caught here and fails the test.
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const AndroidBridgeError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }

  // The player-activity class is a setting.
  HeadlessPlatformBridge other({.android = {.playerActivityClass = "GameActivity", .installedPackages = {"a.b"}}});
  // The query still works under another class name because it asks the runtime for the player
  // class instead of naming it.
  EXPECT_TRUE(IsInstalled(other, "a.b"));
  EXPECT_THROW(other.Android().FindClass("PlayerActivity"), AndroidBridgeError);
}

TEST(PlatformBridgeTest, HeadlessRecordsAddressesQuitAndVersion) {
  std::ostringstream out;
  // The stream is declared first, so it outlives the bridge that is given its address.
  HeadlessPlatformBridge bridge({}, &out);
  // Requests go through the base interface, as callers make them; the records are read back from
  // the headless type.
  PlatformBridge& asked = bridge;
  asked.OpenUrl("https://example.org/watch?v=1");
  asked.OpenUrl("market://details?id=com.example\n");
  EXPECT_FALSE(bridge.QuitRequested());
  asked.Quit();
  // The record keeps the address as given, newline included, while the printed text shows that
  // byte as \x0a, so each request stays on one line.
  EXPECT_THAT(bridge.OpenedUrls(), ElementsAre("https://example.org/watch?v=1", "market://details?id=com.example\n"));
  EXPECT_EQ(out.str(), "Opening https://example.org/watch?v=1\nOpening market://details?id=com.example\\x0a\n");
  EXPECT_TRUE(bridge.QuitRequested());
  EXPECT_EQ(bridge.Version(), SLAMMED_EXPECTED_VERSION);
  EXPECT_EQ(BuildVersion(), SLAMMED_EXPECTED_VERSION);
}

class DesktopBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in opener that appends its argument count and first argument to a file.
    testing::WriteBytes(dir / "opener", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + (dir / "seen").string() + "'\n");
    // The bridge starts this file as a program, so it needs its execute bits.
    chmod((dir / "opener").c_str(), 0755);
  }
  // The refusal test relies on this giving empty text when no opener has run and the file was
  // never created.
  std::string Seen() { return testing::ReadBytes(dir / "seen"); }

  testing::TempDir dir;
  CapturingLogSink log;
};

TEST_F(DesktopBridgeTest, HandsTheAddressToTheOpenerAsOneArgument) {
  DesktopPlatformBridge bridge({}, {.opener = (dir / "opener").string()});
  // A shell would split or expand this text at its semicolon, quotes, backticks, pipe and star.
  // The expected line "1|" plus the same text shows that it arrived as one argument, unchanged.
  const std::string hostile = "https://example.org/?q=1;touch%20x&b='$(id)'`id`|\"*";
  bridge.OpenUrl(hostile);
  // An upper-case scheme is accepted too, and handed on without being lowered.
  bridge.OpenUrl("HTTP://example.org");
  // The file may be read only after the openers have finished; otherwise lines could still be
  // missing.
  bridge.WaitForOpeners();
  // The openers run side by side, so their lines may land in either order.
  std::vector<std::string> lines;
  std::istringstream seen(Seen());
  for (std::string l; std::getline(seen, l);) lines.push_back(l);
  EXPECT_THAT(lines, UnorderedElementsAre("1|" + hostile, "1|HTTP://example.org"));
  // Unlike the openers' lines, this record follows the order of the calls.
  EXPECT_THAT(bridge.OpenedUrls(), ElementsAre(hostile, "HTTP://example.org"));
  EXPECT_THAT(log.Texts(), IsEmpty());
}

TEST_F(DesktopBridgeTest, RefusesEverythingButWebAddresses) {
  DesktopPlatformBridge bridge({}, {.opener = (dir / "opener").string()});
  for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "market://details?id=a.b", "https://",
                          "http:///path", "-https://example.org", "https://example.org/a b",
                          "https://example.org/\nsecond", "ftp://example.org"})
    bridge.OpenUrl(url);
  // Without this wait, an opener started by mistake might write only after the check, and the
  // empty file would prove nothing.
  bridge.WaitForOpeners();
  EXPECT_EQ(Seen(), "");
  EXPECT_THAT(bridge.OpenedUrls(), IsEmpty());
  EXPECT_EQ(log.Count(LogLevel::Error), 10u);
  EXPECT_EQ(log.CountContaining("only http and https addresses are opened"), 10u);
  EXPECT_EQ(log.CountContaining("\"https://example.org/\\x0asecond\""), 1u);

  // Here the address is acceptable but the program does not exist. The failure is known by the
  // time OpenUrl returns, and an address whose opener did not start is left out of the record.
  DesktopPlatformBridge missing({}, {.opener = (dir / "no-such-opener").string()});
  missing.OpenUrl("https://example.org");
  EXPECT_THAT(missing.OpenedUrls(), IsEmpty());
  EXPECT_EQ(log.CountContaining("cannot start"), 1u);
}

}  // namespace
}  // namespace slammed
