#pragma once

#include <stdexcept>

namespace zimbrel {

// A file the platform layer was asked to write could not be written.
class EFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace zimbrel
