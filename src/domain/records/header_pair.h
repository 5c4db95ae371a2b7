#pragma once

#include <string>

namespace selvor {

// A header as a (name, value) pair; lists of them keep order and repeated names.
struct HeaderPair {
  std::string name;
  std::string value;

  bool operator==(const HeaderPair &) const = default;
};

} // namespace selvor
