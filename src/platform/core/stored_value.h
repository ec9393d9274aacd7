// Values read back from the store, checked against what their control or list allows.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/log.h"

namespace slammed {

namespace stored_value_detail {

template <class T>
std::string Text(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  }
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace stored_value_detail

// `value` when it lies in lo..hi (a float also has to be finite), else `fallback`, with one
// warning naming `what` (after `context`, when given): a stored value the game's controls could
// never have produced (a damaged or hand-edited store) is not taken as it is.
template <class T>
T StoredInRange(T value, T lo, T hi, T fallback, std::string_view what, std::string_view context = {}) {
  bool ok = value >= lo && value <= hi;  // false for NaN
  if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(value);
  // A value that is the default already (a resource's own value written back) says nothing.
  if (ok || value == fallback) return value;
  using stored_value_detail::Text;
  Log::Warning((context.empty() ? std::string() : std::string(context) + ": ") + "stored " + std::string(what) + " " + Text(value) + " is outside " + Text(lo) + ".." + Text(hi) +
               "; using " + Text(fallback));
  return fallback;
}

}  // namespace slammed
