// Splitting console lines: words at blanks, comments, and the free text of `type`.
#include "app/console_line.h"

#include <algorithm>

namespace slammed {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !Blank(line[i])) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// The text after the first `n` words of `line`, leading blanks dropped.
std::string_view RestAfter(std::string_view line, int n) {
  std::size_t i = 0;
  for (int w = 0; w < n; ++w) {
    while (i < line.size() && Blank(line[i])) ++i;
    while (i < line.size() && !Blank(line[i])) ++i;
  }
  if (i < line.size()) ++i;  // the one separator; further blanks belong to the text
  return line.substr(std::min(i, line.size()));
}

}  // namespace

ConsoleLine ParseConsoleLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ConsoleLine out;
  // A comment starts at "#" at the start of a word, so a typed "#1" stays text only after `type`.
  out.words = SplitWords(line);
  if (out.words.empty() || out.words[0].starts_with('#')) {
    out.words.clear();
    return out;
  }
  if (out.words[0] == "type") {
    out.rest = RestAfter(line, 2);
    if (out.words.size() > 2) out.words.resize(2);
    return out;
  }
  auto comment = std::find_if(out.words.begin(), out.words.end(), [](const std::string& w) { return w.starts_with('#'); });
  out.words.erase(comment, out.words.end());
  return out;
}

}  // namespace slammed
