// The JSON parser with duplicate-key and depth checks, the file reader, and the checked reader.
#include "platform/core/json_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace slammed {

// The base is initialised before the members, so the message is composed while file, path and
// expected are still intact; only then are they moved.
JsonReadError::JsonReadError(std::string file, std::string path, std::string expected)
    : ContentError(JsonErrorText(file, path, expected)),
      file_(std::move(file)),
      path_(std::move(path)),
      expected_(std::move(expected)) {}

// An empty file or path is dropped together with its ": ", so a syntax error with no path reads
// "file: what".
std::string JsonErrorText(std::string_view file, std::string_view path, std::string_view what) {
  std::string out;
  if (!file.empty()) out.append(file).append(": ");
  if (!path.empty()) out.append(path).append(": ");
  out.append(what);
  return out;
}

std::string ReadTextFile(const std::filesystem::path& file) {
  auto fail = [&](int error) -> std::string {
    throw ContentError("cannot read " + file.string() + ": " + std::strerror(error));
  };
  // Cleared so that an old error code is not reported for this file; if a failure still leaves it
  // 0, EIO stands in.
  errno = 0;
  // The deleter closes the file on every way out, including the throw in fail. Binary mode keeps
  // the bytes as stored.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return fail(errno ? errno : EIO);
  std::string out;
  char buffer[1 << 14];
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    out.append(buffer, n);
    // A short read means either end of file or an error, which ferror tells apart below. A file of
    // exactly 16384 bytes takes a second read that returns 0.
    if (n < sizeof buffer) break;
  }
  // A folder opens on some systems and fails at the first read (EISDIR).
  if (std::ferror(f.get())) return fail(errno ? errno : EIO);
  return out;
}

// Escapes the key so that it stays one path step: "a/b" under "/x" gives "/x/a~1b". '~' is escaped
// too, or a key spelled "a~1b" would give the same path.
std::string JsonPointerChild(std::string_view path, std::string_view key) {
  std::string out(path);
  out += '/';
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string JsonPointerChild(std::string_view path, std::size_t index) {
  return std::string(path) + "/" + std::to_string(index);
}

namespace {

// Builds the document as the parser reads it, so a duplicate key or a too-deep value is caught
// with its path at the point it appears.
class Builder {
 public:
  explicit Builder(const std::string& file) : file_(file) {}

  // The parser calls these handlers in document order and stops as soon as one returns false.
  // Values go through Put, containers through Open and Close.
  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(Json::number_integer_t v) { return Put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(v); }
  bool string(Json::string_t& v) { return Put(std::move(v)); }
  bool binary(Json::binary_t&) { return Refuse(Path(), "expected JSON text"); }  // JSON text never has binary
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  // Inserts the member with a null value and points slot at it, for the value event that follows
  // to fill. A repeated key leaves the first value in place, and member then points at the
  // existing entry, so Path() ends at the duplicated key.
  bool key(Json::string_t& k) {
    Level& top = levels_.back();
    auto [it, fresh] = top.value->get_ref<Json::object_t&>().emplace(std::move(k), nullptr);
    top.member = &it->first;
    top.slot = &it->second;
    if (!fresh) return Refuse(Path(), "duplicate key (each key may appear once in an object)");
    return true;
  }

  // Reached for errors the parser itself finds, not when a handler above refuses, so it does not
  // overwrite a refusal's path. The path stays empty because the parser's own text gives the
  // position.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // The library prefixes "[json.exception.parse_error.101] "; the rest says where and why.
    std::string_view m = e.what();
    // Tests only the shared start of the prefix, so other kinds are cut as well, such as the
    // out_of_range one for a number too large to store.
    if (m.starts_with("[json.exception.")) {
      std::size_t close = m.find("] ");
      if (close != std::string_view::npos) m.remove_prefix(close + 2);
    }
    return Refuse("", "not valid JSON: " + std::string(m));
  }

  // Moves the document out, so call it once, after a parse without error.
  Json Take() { return std::move(root_); }
  std::optional<JsonReadError>& Error() { return error_; }

 private:
  // One open object or array. The pointers stay valid because a container gains no new entry while
  // a value inside it is still being read.
  struct Level {
    Json* value;
    const std::string* member = nullptr;  // in an object, the member being read
    Json* slot = nullptr;                 // and its value
  };

  // Gives the place for the next value: the root, a new array element, or the slot set by key().
  // In an array each call appends a null, so call it once per value.
  Json* Slot() {
    if (levels_.empty()) return &root_;
    Level& top = levels_.back();
    if (top.value->is_array()) {
      top.value->push_back(nullptr);
      return &top.value->back();
    }
    return top.slot;
  }

  bool Put(Json v) {
    *Slot() = std::move(v);
    return true;
  }

  // levels_ counts the containers already open, so the limit applies to objects and arrays; a
  // plain value inside the deepest permitted container is still accepted.
  bool Open(Json empty) {
    if (levels_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      Slot();  // names the element that is one level too deep
      return Refuse(Path(), "nesting no deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    Json* slot = Slot();
    *slot = std::move(empty);
    levels_.push_back({slot, nullptr, nullptr});
    return true;
  }

  bool Close() {
    levels_.pop_back();
    return true;
  }

  // Paths are built only for an error: the member or element each level is reading.
  std::string Path() const {
    // For {"a": [1, {"b": ...}]} with b being read, the levels add "/a", "/1" and "/b". An array's
    // index is its size minus 1 because Slot() appends an element before it is read.
    std::string out;
    for (const Level& l : levels_) {
      if (l.value->is_array()) {
        if (!l.value->empty()) out = JsonPointerChild(out, l.value->size() - 1);
      } else if (l.member) {
        out = JsonPointerChild(out, *l.member);
      }
    }
    return out;
  }

  // Stores the error instead of throwing through the parser; the false return stops the parse and
  // ParseJson throws it.
  bool Refuse(std::string path, std::string what) {
    error_.emplace(file_, std::move(path), std::move(what));
    return false;
  }

  const std::string& file_;
  Json root_;
  std::vector<Level> levels_;
  std::optional<JsonReadError> error_;
};

std::string Format(double d) {
  std::ostringstream s;
  s << d;
  return s.str();
}

// An infinite bound counts as no bound: 0 and infinity give "a number of 0 or more", 0 and 1 give
// "a number from 0 to 1".
std::string NumberWords(double lo, double hi) {
  const bool low = std::isfinite(lo), high = std::isfinite(hi);
  if (low && high) return "a number from " + Format(lo) + " to " + Format(hi);
  if (low) return "a number of " + Format(lo) + " or more";
  if (high) return "a number of at most " + Format(hi);
  return "a number";
}

}  // namespace

Json ParseJson(std::string_view text, const std::string& file) {
  Builder b(file);
  // With the default strict mode, text left over after the first complete value is an error too.
  bool ok = Json::sax_parse(text.begin(), text.end(), &b);
  // The stored error comes first because it carries the path and reason; the plain message below
  // covers a failed parse that left none.
  if (b.Error()) throw *b.Error();
  if (!ok) throw JsonReadError(file, "", "not valid JSON");
  return b.Take();
}

// ---- JsonReader ----

void JsonReader::Fail(std::string_view expected) const { throw JsonReadError(*file_, path_, std::string(expected)); }

// relativePath is appended as it stands, so it needs its own leading "/" and any escaping already
// done.
void JsonReader::FailBelow(std::string_view relativePath, std::string_view expected) const {
  throw JsonReadError(*file_, path_ + std::string(relativePath), std::string(expected));
}

// Stops at the first unknown key. Keys in unlisted are accepted but left out of the message's
// list. A missing key is not an error here; Required reports that. Returns the reader itself so
// calls can be chained.
const JsonReader& JsonReader::Object(std::string_view what, std::initializer_list<std::string_view> allowed,
                                     std::initializer_list<std::string_view> unlisted) const {
  if (!value_->is_object()) Fail("expected " + std::string(what));
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    auto is = [&](std::string_view k) { return k == it.key(); };
    if (std::any_of(allowed.begin(), allowed.end(), is) || std::any_of(unlisted.begin(), unlisted.end(), is)) continue;
    std::string list;
    for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    throw JsonReadError(*file_, JsonPointerChild(path_, it.key()), "unknown key (expected one of " + list + ")");
  }
  return *this;
}

// Answers false for a value that is not an object, where Required and Optional fail.
bool JsonReader::Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

JsonReader JsonReader::Required(std::string_view key) const {
  if (!value_->is_object()) Fail("expected an object");
  auto it = value_->find(key);
  if (it == value_->end()) Fail("expected \"" + std::string(key) + "\"");
  return Child(*it, JsonPointerChild(path_, key));
}

// Only an absent key gives nullopt. A key present with null still yields a reader, so a typed read
// such as Text() then refuses it.
std::optional<JsonReader> JsonReader::Optional(std::string_view key) const {
  if (!value_->is_object()) Fail("expected an object");
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return Child(*it, JsonPointerChild(path_, key));
}

std::vector<JsonReader> JsonReader::List(std::string_view what) const {
  if (!value_->is_array()) Fail("expected " + std::string(what));
  std::vector<JsonReader> out;
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) out.push_back(Child((*value_)[i], JsonPointerChild(path_, i)));
  return out;
}

// Wrong type and wrong length share one message, so `what` should mention the count.
std::vector<JsonReader> JsonReader::List(std::string_view what, std::size_t n) const {
  if (!value_->is_array() || value_->size() != n) Fail("expected " + std::string(what));
  return List(what);
}

std::string JsonReader::Text() const {
  if (!value_->is_string()) Fail("expected a text");
  return value_->get<std::string>();
}

std::string JsonReader::NonEmptyText() const {
  if (!value_->is_string() || value_->get_ref<const std::string&>().empty()) Fail("expected a non-empty text");
  return value_->get<std::string>();
}

bool JsonReader::Flag() const {
  if (!value_->is_boolean()) Fail("expected true or false");
  return value_->get<bool>();
}

// Both bounds are inclusive, and whole numbers are accepted as well as fractions. The negated
// comparison also refuses if a bound is NaN.
double JsonReader::Number(double lo, double hi) const {
  if (!value_->is_number()) Fail("expected " + NumberWords(lo, hi));
  double d = value_->get<double>();
  if (!std::isfinite(d) || !(d >= lo && d <= hi)) Fail("expected " + NumberWords(lo, hi));
  return d;
}

// The limits are tested on the double, before the cast, because converting a value beyond float's
// range is undefined. `range` is false when the bounds are no tighter than float's own, and the
// message then leaves out those huge limits.
float JsonReader::Float(double lo, double hi) const {
  const bool range = lo > -kFloatMax || hi < kFloatMax;
  if (!value_->is_number()) Fail(range ? "expected " + NumberWords(lo, hi) : "expected a number");
  double d = value_->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kFloatMax) Fail("expected a number within float range");
  if (!(d >= lo && d <= hi)) Fail("expected " + NumberWords(lo, hi));
  return static_cast<float>(d);
}

// The parser marks only non-negative whole numbers as unsigned, so -1 and 2.0 are both refused.
std::uint64_t JsonReader::Unsigned() const {
  if (!value_->is_number_unsigned()) Fail("expected a whole number of 0 or more");
  return value_->get<std::uint64_t>();
}

// In all the Read overloads an absent key leaves `out` untouched, so the caller's default
// survives; a present but wrong value throws before `out` is assigned.
void JsonReader::Read(std::string_view key, std::string& out) const {
  if (auto v = Optional(key)) out = v->Text();
}
void JsonReader::Read(std::string_view key, bool& out) const {
  if (auto v = Optional(key)) out = v->Flag();
}
void JsonReader::Read(std::string_view key, double& out, double lo, double hi) const {
  if (auto v = Optional(key)) out = v->Number(lo, hi);
}
void JsonReader::Read(std::string_view key, float& out, double lo, double hi) const {
  if (auto v = Optional(key)) out = v->Float(lo, hi);
}
void JsonReader::Read(std::string_view key, std::uint64_t& out) const {
  if (auto v = Optional(key)) out = v->Unsigned();
}

}  // namespace slammed
