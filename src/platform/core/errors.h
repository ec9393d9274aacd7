// Typed errors that end one operation; the engine catches them at every callback boundary.
#pragma once

#include <stdexcept>
#include <string>

namespace slammed {

// Base of every error the game or platform raises on purpose.
class GameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A child index, component or part that the data promised is not there.
class MissingPartError : public GameError {
 public:
  using GameError::GameError;
};

// An index past the end of a list (children, wheel models, engine notes).
class IndexOutOfRangeError : public GameError {
 public:
  using GameError::GameError;
};

// A content file that cannot be read as what it claims to be.
class ContentError : public GameError {
 public:
  using GameError::GameError;
};

}  // namespace slammed
