// A log sink that drops every line while it lives, so the game's own log output stays out of the figures.
#pragma once

#include <string_view>

#include "platform/core/log.h"

namespace slammed {

class QuietLog : public LogSink {
 public:
  QuietLog() : previous_(Log::SetSink(this)) {}
  ~QuietLog() override { Log::SetSink(previous_); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;
  void Write(LogLevel, std::string_view) override {}

 private:
  LogSink* previous_;
};

}  // namespace slammed
