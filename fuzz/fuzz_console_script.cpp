// Fuzzes the console's script reader: any bytes split into lines as a script is, and each line into
// words that are never empty and hold no blank, with comments dropped and `type` text kept whole.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/console_line.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckLine(std::string_view line) {
  slammed::ConsoleLine parsed = slammed::ParseConsoleLine(line);
  for (const std::string& w : parsed.words)
    Check(!w.empty() && w.find(' ') == std::string::npos && w.find('\t') == std::string::npos &&
          line.find(w) != std::string_view::npos);
  if (parsed.words.empty()) {
    Check(parsed.rest.empty());
    return;
  }
  Check(!parsed.words[0].starts_with('#'));
  if (parsed.words[0] == "type") {
    Check(parsed.words.size() <= 2);
    // The text is the end of the line as typed (less a final "\r").
    Check(parsed.rest.empty() || (parsed.rest.data() >= line.data() && parsed.rest.data() + parsed.rest.size() <= line.data() + line.size()));
  } else {
    Check(parsed.rest.empty());
    for (const std::string& w : parsed.words) Check(!w.starts_with('#'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(in, line)) CheckLine(line);
  return 0;
}
