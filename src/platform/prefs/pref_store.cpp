// Names of the preference kinds, the default text read, and the saves that report failures instead of throwing them.
#include "platform/prefs/pref_store.h"

#include <exception>
#include <string>
#include <thread>

#include "platform/core/log.h"

namespace slammed {

// Goes through the virtual Find(), which returns the entry by value, so the text is copied twice
// here. `text` points into the local `v` and must be copied out before returning.
bool PrefStore::ReadText(std::string_view key, std::string& out) const {
  std::optional<PrefValue> v = Find(key);
  const auto* text = v ? std::get_if<std::string>(&*v) : nullptr;
  if (!text) return false;
  out = *text;
  return true;
}

std::string_view PrefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::Text: return "text";
  }
  return "unknown";
}

namespace {

std::string Saves(std::size_t n) { return std::to_string(n) + (n == 1 ? " failed save" : " failed saves"); }

// Logging may itself fail (out of memory); a save report never lets that escape.
void Quietly(LogLevel level, const std::string& line) noexcept {
  try {
    Log::Write(level, line);
  } catch (...) {
  }
}

}  // namespace

bool PrefStore::Save() noexcept {
  try {
    Commit();
  } catch (const std::exception& e) {
    // The old count is tested, so only the first failure of a run is logged, yet each one is
    // counted. After a reported loss, failures stay silent but still count.
    if (failedSaves_++ == 0 && !lossReported_) {
      Quietly(LogLevel::Error, std::string("preference commit: ") + e.what() +
                                   " (retried every frame; further failures are only counted)");
    }
    return false;
  } catch (...) {
    if (failedSaves_++ == 0 && !lossReported_) Quietly(LogLevel::Error, "preference commit: unknown error");
    return false;
  }
  // A loss is only marked reported while the count is above zero, so resetting both here is enough
  // for the next run of failures to be logged afresh.
  if (failedSaves_ > 0) {
    Quietly(LogLevel::Warning, "preferences saved again after " + Saves(failedSaves_));
    failedSaves_ = 0;
    lossReported_ = false;
  }
  return true;
}

bool PrefStore::SaveAtQuit(std::chrono::milliseconds patience) noexcept {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string error;
  // Commit() comes before the deadline check, so even zero patience gets one attempt. The last
  // attempt may start up to about 50 ms past the deadline, or end later if Commit() itself is
  // slow.
  for (;;) {
    try {
      Commit();
      if (failedSaves_ > 0) {
        Quietly(LogLevel::Warning, "preferences saved at quit after " + Saves(failedSaves_));
        failedSaves_ = 0;
      }
      lossReported_ = false;
      return true;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Three failed frame saves followed by a failed quit are reported as "4 failed saves in a row",
  // however many retries ran.
  ++failedSaves_;  // the retries count as one save
  if (!lossReported_) {
    Quietly(LogLevel::Error, "preferences not saved at quit, retried for " + std::to_string(patience.count()) +
                                 " ms: " + error + " (" + Saves(failedSaves_) +
                                 " in a row); the changes since the last save are lost");
  }
  lossReported_ = true;
  return false;
}

void PrefStore::ReportUnsavedAtClose() noexcept {
  // Stays quiet when the last save worked or SaveAtQuit() has already told of the loss.
  if (failedSaves_ == 0 || lossReported_) return;
  Quietly(LogLevel::Error, "preference store closed after " + Saves(failedSaves_) +
                               " in a row; the changes since the last save are lost");
  lossReported_ = true;
}

}  // namespace slammed
