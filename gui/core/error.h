#pragma once

#include <string>

namespace gui {

// A failure the caller can report or drop; the message is written for people.
struct Error {
  std::string message;
};

} // namespace gui
