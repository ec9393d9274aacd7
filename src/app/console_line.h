// Splitting one console line into its command, arguments and free text; no game state involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace slammed {

struct ConsoleLine {
  // The command and its arguments, split at blanks (spaces and tabs); empty for a blank line or a
  // comment. A word starting with "#" starts a comment, except in the text of `type`.
  std::vector<std::string> words;
  // For `type NAME TEXT`: TEXT as typed, after the one blank that follows NAME; words then holds
  // only the command and NAME.
  std::string_view rest;
};

// One line as read (a trailing "\r" is dropped); `rest` points into `line`.
ConsoleLine ParseConsoleLine(std::string_view line);

}  // namespace slammed
