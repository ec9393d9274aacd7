// The process-wide log and its standard sinks.
#include "platform/core/log.h"

#include <cstdio>

namespace slammed {
namespace {

// Sends log lines through one process-wide sink pointer, which starts at a sink printing to
// standard error. Log::Write forwards to whichever sink is current, and Log::SetSink swaps it
// without taking ownership, so a sink must outlive its time as the current one. A capturing sink
// installs itself when built and puts the earlier one back when destroyed, so nested captures must
// end in reverse order.
class StderrSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override {
    // A string_view need not end in a zero byte, so the precision arguments bound each print.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
  }
};

StderrSink& DefaultSink() {
  static StderrSink sink;
  return sink;
}

LogSink*& CurrentSink() {
  // Built on first use, so logging works even during static initialization.
  static LogSink* sink = &DefaultSink();
  return sink;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view line) { CurrentSink()->Write(level, line); }

LogSink* Log::SetSink(LogSink* sink) {
  LogSink* previous = CurrentSink();
  // Null becomes the default sink, so Write can dereference the pointer unchecked.
  CurrentSink() = sink ? sink : &DefaultSink();
  return previous;
}

CapturingLogSink::CapturingLogSink() : previous_(Log::SetSink(this)) {}

CapturingLogSink::~CapturingLogSink() { Log::SetSink(previous_); }

void CapturingLogSink::Write(LogLevel level, std::string_view line) {
  lines_.push_back({level, std::string(line)});
}

std::vector<std::string> CapturingLogSink::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

std::size_t CapturingLogSink::Count(LogLevel level) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

std::size_t CapturingLogSink::CountContaining(std::string_view fragment) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.text.find(fragment) != std::string::npos;
  return n;
}

}  // namespace slammed
