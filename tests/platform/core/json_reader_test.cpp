// Tests of the JSON reader: duplicate keys and depth refused at parse, one error format, file reasons.
#include "platform/core/json_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

using ::testing::HasSubstr;

// Turns both outcomes into text, so one comparison can check that a document is accepted or the
// exact message of its refusal.
std::string ParseError(const std::string& text) {
  try {
    ParseJson(text, "f.json");
  } catch (const JsonReadError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(JsonReader, ParseRefusesDuplicateKeysAndDeepNestingWithThePath) {
  EXPECT_EQ(ParseError(R"({"a": 1, "a": 2})"), "f.json: /a: duplicate key (each key may appear once in an object)");
  // The path follows JSON Pointer escaping, where "~" is written ~0 and "/" is written ~1. The key
  // "k~/" therefore appears as k~0~1 and cannot be taken for two path steps.
  EXPECT_EQ(ParseError(R"({"list": [{}, {"x": {"k~/": 1, "k~/": 2}}]})"),
            "f.json: /list/1/x/k~0~1: duplicate key (each key may appear once in an object)");
  // The same key in two objects is two keys.
  EXPECT_EQ(ParseError(R"([{"a": 1}, {"a": 2}, {"b": {"a": 3}}])"), "accepted");
  EXPECT_EQ(ParseJson(R"({"b": [1, {"c": null}], "a": "x"})", "f.json"),
            Json::parse(R"({"a": "x", "b": [1, {"c": null}]})"));

  // Exactly kMaxJsonDepth nested lists must pass, and one more pair of brackets around them must
  // fail, which pins the limit from both sides.
  std::string deep(kMaxJsonDepth, '['), closed = deep + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(ParseError(closed), "accepted");
  EXPECT_THAT(ParseError("[" + closed + "]"), HasSubstr("f.json: /0/0/0/0"));
  EXPECT_THAT(ParseError("[" + closed + "]"), HasSubstr(": nesting no deeper than 256 levels"));
  // These brackets are never closed, yet the complaint is about depth: the limit has to stop the
  // parse on the way down, before the end of the text is reached.
  EXPECT_THAT(ParseError(std::string(100000, '[')), HasSubstr("nesting no deeper than"));

  // The text is six characters long, so column 7 is just past its end, where a value was due.
  EXPECT_THAT(ParseError(R"({"a": )"), HasSubstr("f.json: not valid JSON: parse error at line 1, column 7"));
  EXPECT_THAT(ParseError("[1] [2]"), HasSubstr("f.json: not valid JSON"));
  EXPECT_THAT(ParseError(""), HasSubstr("f.json: not valid JSON"));
}

TEST(JsonReader, EveryReadNamesFilePathAndWhatWasExpected) {
  // Each member is wrong for the read that uses it below: an empty name, a fraction, a number too
  // big for a float, a short mixed list, a number in place of a flag, a negative.
  const Json j = ParseJson(R"({"name": "", "n": 1.5, "big": 1e300, "list": [1, "x"], "flag": 1, "neg": -2})", "f.json");
  const std::string file = "f.json";
  const JsonReader r(j, file);
  auto error = [](auto&& read) -> std::string {
    try {
      read();
    } catch (const JsonReadError& e) {
      return e.what();
    }
    return "accepted";
  };
  // Keys in the second list are accepted but left out of the message, so big and flag pass
  // unnoticed and neg, found in neither list, is refused.
  EXPECT_EQ(error([&] { r.Object("settings", {"name", "n", "list"}, {"big", "flag"}); }),
            "f.json: /neg: unknown key (expected one of name, n, list)");
  EXPECT_EQ(error([&] { r.Required("missing"); }), "f.json: expected \"missing\"");
  EXPECT_EQ(error([&] { r.Required("name").NonEmptyText(); }), "f.json: /name: expected a non-empty text");
  EXPECT_EQ(error([&] { r.Required("n").Number(0, 1); }), "f.json: /n: expected a number from 0 to 1");
  EXPECT_EQ(error([&] { r.Required("neg").Number(0); }), "f.json: /neg: expected a number of 0 or more");
  // 1e300 fits a double but is far beyond the largest float, about 3.4e38.
  EXPECT_EQ(error([&] { r.Required("big").Float(); }), "f.json: /big: expected a number within float range");
  // The list has two items where three are asked for, and the caller's description becomes the
  // expected text.
  EXPECT_EQ(error([&] { r.Required("list").List("[a, b, c]", 3); }), "f.json: /list: expected [a, b, c]");
  EXPECT_EQ(error([&] { r.Required("list").List("a list")[1].Float(); }), "f.json: /list/1: expected a number");
  EXPECT_EQ(error([&] { r.Required("flag").Flag(); }), "f.json: /flag: expected true or false");
  EXPECT_EQ(error([&] { r.Required("neg").Unsigned(); }), "f.json: /neg: expected a whole number of 0 or more");
  EXPECT_EQ(error([&] { r.Required("n").Required("x"); }), "f.json: /n: expected an object");

  // Read leaves the variable alone when the key is absent, so its starting value acts as the
  // default.
  double kept = 7;
  r.Read("absent", kept);
  EXPECT_EQ(kept, 7);
  r.Read("n", kept, 0, 2);
  EXPECT_EQ(kept, 1.5);

  // A value read with no file (a field of a component) names only its path.
  const std::string none;
  EXPECT_EQ(error([&] { JsonReader(j, none, "/clips/0").Required("n").Text(); }), "/clips/0/n: expected a text");
}

TEST(JsonReader, FilesThatCannotBeReadSayWhy) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "a.json", "{\"a\": 1}");
  EXPECT_EQ(ReadTextFile(dir / "a.json"), "{\"a\": 1}");
  auto error = [](const std::filesystem::path& p) -> std::string {
    try {
      ReadTextFile(p);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "read";
  };
  EXPECT_EQ(error(dir / "missing.json"), "cannot read " + (dir / "missing.json").string() + ": No such file or directory");
  // Opening a directory as a file must give an error and not an empty text.
  EXPECT_EQ(error(dir.Path()), "cannot read " + dir.Path().string() + ": Is a directory");
}

}  // namespace
}  // namespace slammed
