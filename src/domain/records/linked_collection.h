#pragma once

#include <string>

namespace selvor {

// A collection of a workspace that lives in a folder outside the data folder.
struct LinkedCollection {
  std::string id;
  std::string path;

  bool operator==(const LinkedCollection &) const = default;
};

} // namespace selvor
