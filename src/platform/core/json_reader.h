// Reading JSON content and settings: one parser that refuses duplicate keys, one file reader, and
// a checked reader whose every error names the file, the JSON path and what was expected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"

namespace slammed {

using Json = nlohmann::json;

// Nesting deeper than this is refused at parse time, so no reader recurses without bound.
inline constexpr int kMaxJsonDepth = 256;

// A file that is not what it should be. what() is "file: /json/path: expected ..."; the path is a
// JSON pointer ("/objects/0/name"), left out for the whole document, and the file is left out
// when the text has none (a value read on its own, such as a field of a component).
class JsonReadError : public ContentError {
 public:
  JsonReadError(std::string file, std::string path, std::string expected);
  const std::string& File() const { return file_; }
  const std::string& Path() const { return path_; }
  const std::string& Expected() const { return expected_; }

 private:
  std::string file_, path_, expected_;
};

// "file: path: what", leaving out an empty file or path.
std::string JsonErrorText(std::string_view file, std::string_view path, std::string_view what);

// The whole file as bytes. Throws ContentError "cannot read <file>: <reason>" (the system's reason,
// "No such file or directory"; a folder is "Is a directory").
std::string ReadTextFile(const std::filesystem::path& file);

// Parses `text` as one JSON value. Refuses invalid JSON, a key written twice in one object and
// nesting deeper than kMaxJsonDepth; `file` names the text in the error.
Json ParseJson(std::string_view text, const std::string& file);

// JSON pointer steps: "~" and "/" in a key are written "~0" and "~1".
std::string JsonPointerChild(std::string_view path, std::string_view key);
std::string JsonPointerChild(std::string_view path, std::size_t index);

// One value of a parsed document with its place in it. Each read checks the value's kind (and
// range), and fails with JsonReadError at the value's path. The document and the file name must
// outlive the reader.
class JsonReader {
 public:
  JsonReader(const Json& value, const std::string& file, std::string path = {})
      : value_(&value), file_(&file), path_(std::move(path)) {}
  // The reader keeps references: neither may be a temporary.
  JsonReader(const Json&, std::string&&, std::string = {}) = delete;
  JsonReader(Json&&, const std::string&, std::string = {}) = delete;

  const Json& Value() const { return *value_; }
  const std::string& File() const { return *file_; }
  const std::string& Path() const { return path_; }

  [[noreturn]] void Fail(std::string_view expected) const;
  // Fails at a path below this value ("/fields/mass" relative to it).
  [[noreturn]] void FailBelow(std::string_view relativePath, std::string_view expected) const;

  // ---- objects ----
  // This value is an object (else fails with "expected " + what) whose keys are all in `allowed`;
  // the first other key fails with "unknown key (expected one of ...)". Keys named in `unlisted`
  // are allowed but left out of that list (a "comment" key).
  const JsonReader& Object(std::string_view what, std::initializer_list<std::string_view> allowed,
                           std::initializer_list<std::string_view> unlisted = {}) const;
  bool Has(std::string_view key) const;
  // The member `key`; a missing one fails at this object's path with "expected \"key\"".
  JsonReader Required(std::string_view key) const;
  std::optional<JsonReader> Optional(std::string_view key) const;

  // ---- lists ----
  // This value is a list (else fails with "expected " + what); its elements in order.
  std::vector<JsonReader> List(std::string_view what) const;
  // A list of exactly `n` elements.
  std::vector<JsonReader> List(std::string_view what, std::size_t n) const;

  // ---- values ----
  std::string Text() const;          // "expected a text"
  std::string NonEmptyText() const;  // "expected a non-empty text"
  bool Flag() const;                 // "expected true or false"
  // A number from `lo` to `hi` (either end may be infinite); NaN and infinities never pass.
  double Number(double lo = -kHuge, double hi = kHuge) const;
  // A finite number that fits a float.
  float Float(double lo = -kFloatMax, double hi = kFloatMax) const;
  std::uint64_t Unsigned() const;  // "expected a whole number of 0 or more"

  // Optional members read into `out`, which keeps its value when the key is absent.
  void Read(std::string_view key, std::string& out) const;
  void Read(std::string_view key, bool& out) const;
  void Read(std::string_view key, double& out, double lo = -kHuge, double hi = kHuge) const;
  void Read(std::string_view key, float& out, double lo = -kFloatMax, double hi = kFloatMax) const;
  void Read(std::string_view key, std::uint64_t& out) const;

  static constexpr double kHuge = std::numeric_limits<double>::infinity();
  static constexpr double kFloatMax = std::numeric_limits<float>::max();

 private:
  JsonReader Child(const Json& value, std::string path) const { return JsonReader(value, *file_, std::move(path)); }

  const Json* value_;
  const std::string* file_;
  std::string path_;
};

}  // namespace slammed
