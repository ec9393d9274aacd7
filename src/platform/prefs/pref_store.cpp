// Names of the preference kinds, for messages.
#include "platform/prefs/pref_store.h"

namespace slammed {

std::string_view PrefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::Text: return "text";
  }
  return "unknown";
}

}  // namespace slammed
