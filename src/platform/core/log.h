// The process-wide log: game and platform code write lines, a sink decides where they go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace slammed {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Everything runs on the main thread, so the log takes no lock.
class Log {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Replaces the sink; nullptr restores the default (standard error). Returns the previous one.
  static LogSink* SetSink(LogSink* sink);
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Captures every line written while it lives; restores the previous sink when destroyed.
class CapturingLogSink : public LogSink {
 public:
  CapturingLogSink();
  ~CapturingLogSink() override;
  CapturingLogSink(const CapturingLogSink&) = delete;
  CapturingLogSink& operator=(const CapturingLogSink&) = delete;

  void Write(LogLevel level, std::string_view line) override;

  const std::vector<LogLine>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  std::size_t Count(LogLevel level) const;
  // Number of lines that contain `fragment`.
  std::size_t CountContaining(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  LogSink* previous_;
  std::vector<LogLine> lines_;
};

}  // namespace slammed
