// Tests of splitting console lines: blanks, comments, the text of `type` and line endings.
#include "app/console_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slammed {
namespace {

// Each row gives a line, its expected words and the untouched text after the target of `type`. For
// other commands that text stays empty.
TEST(ConsoleLine, SplitsAtBlanksDropsCommentsAndKeepsTypedTextWhole) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    std::string rest;
  };
  // A # starts a comment only at the start of a word, so 0.5#not-a-comment survives. After `type
  // Nome` one blank is dropped as separator and the second is kept.
  const Case cases[] = {
      {"", {}, ""},
      {" \t ", {}, ""},
      {"# a comment", {}, ""},
      {"#tap Jogar", {}, ""},
      {"tap\tJogar  # then wait", {"tap", "Jogar"}, ""},
      {"slide Volume 0.5#not-a-comment", {"slide", "Volume", "0.5#not-a-comment"}, ""},
      {"wait 1\r", {"wait", "1"}, ""},
      {"type Nome  two  spaces #1 kept\r", {"type", "Nome"}, " two  spaces #1 kept"},
      {"type Nome", {"type", "Nome"}, ""},
      {"type", {"type"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConsoleLine parsed = ParseConsoleLine(c.line);
    EXPECT_EQ(parsed.words, c.words);
    EXPECT_EQ(std::string(parsed.rest), c.rest);
  }
}

}  // namespace
}  // namespace slammed
