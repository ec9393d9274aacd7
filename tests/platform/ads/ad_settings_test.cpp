// Tests of reading the advertising settings: the shipped file, and errors that name the file and the key.
#include "platform/ads/ad_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/errors.h"

namespace slammed {
namespace {

// Checks how advertising settings are read from JSON, both from a file and from text held in the
// test. The first test loads the real configuration, so editing that file can fail it. The others
// pass small documents to the parser to see defaults kept and bad input refused. Errors arrive as
// ContentError, whose message has to name the source given by the caller.
TEST(AdSettings, ShippedFileHasEveryIdentifier) {
  AdSettings s = LoadAdSettings(std::string(SLAMMED_SOURCE_DIR) + "/content/config/ads.json");
  EXPECT_FALSE(s.applicationId.empty());
  EXPECT_FALSE(s.bannerId.empty());
  EXPECT_FALSE(s.interstitialId.empty());
  EXPECT_FALSE(s.rewardedId.empty());
  // The second rewarded identifier is expected to be empty, so filling it in the shipped file
  // means changing this line too.
  EXPECT_TRUE(s.rewardedId2.empty());
  EXPECT_GE(s.fillRate, 0.0f);
  EXPECT_LE(s.fillRate, 1.0f);
}

TEST(AdSettings, OptionalKeysKeepTheirDefaults) {
  AdSettings s = ParseAdSettings(
      R"({"applicationId": "a", "bannerId": "b", "interstitialId": "i", "rewardedId": "r", "fillRate": 0.25})", "x.json");
  EXPECT_EQ(s.bannerId, "b");
  EXPECT_EQ(s.fillRate, 0.25f);
  // Comparing with a fresh AdSettings keeps the test valid when a default changes.
  EXPECT_EQ(s.loadDelaySeconds, AdSettings{}.loadDelaySeconds);
  EXPECT_EQ(s.failureMessage, AdSettings{}.failureMessage);
}

TEST(AdSettings, ErrorsNameTheFileAndTheKey) {
  // Leaves out bannerId on purpose: the first case tests its absence, and the others add it in the
  // form they need.
  const std::string ids = R"("applicationId": "a", "interstitialId": "i", "rewardedId": "r")";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"{" + ids + "}", "ads.json: expected \"bannerId\""},
      {"{" + ids + R"(, "bannerId": 5})", "ads.json: /bannerId: expected a text"},
      {"{" + ids + R"(, "bannerId": "b", "fillRate": 1.5})", "ads.json: /fillRate: expected a number from 0 to 1"},
      {"{" + ids + R"(, "bannerId": "b", "loadDelaySeconds": -1})",
       "ads.json: /loadDelaySeconds: expected a number of 0 or more"},
      {"{" + ids + R"(, "bannerId": "b", "seed": -3})", "ads.json: /seed: expected a whole number"},
      {"{" + ids + R"(, "bannerId": "b", "bannerid": "c"})", "ads.json: /bannerid: unknown key"},
      {"{" + ids + R"(, "bannerId": "b", "bannerId": "c"})", "ads.json: /bannerId: duplicate key"},
      {"[1, 2]", "ads.json: expected an object"},
      {"{\"applicationId\": ", "ads.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseAdSettings(c.text, "ads.json");
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      // Looks for a part of the message only, so the parser may add detail around it.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  try {
    LoadAdSettings("/nonexistent/ads.json");
    ADD_FAILURE() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read /nonexistent/ads.json: No such file or directory");
  }
}

}  // namespace
}  // namespace slammed
