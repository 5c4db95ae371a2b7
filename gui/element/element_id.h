#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gui {

// An element's identity among its siblings: a name, or a name with an integer ("row", 7).
struct ElementId {
  std::string name;
  std::optional<uint64_t> index;
  ElementId() = default;
  ElementId(const char *n) : name(n) {}
  ElementId(std::string n) : name(std::move(n)) {}
  ElementId(std::string n, uint64_t i) : name(std::move(n)), index(i) {}
  // "row" or "row-7".
  std::string to_string() const { return index ? name + "-" + std::to_string(*index) : name; }
  friend bool operator==(const ElementId &, const ElementId &) = default;
};

// The path of ids from the root to an element, hashed: the key of per-element state.
using GlobalElementId = uint64_t;

} // namespace gui
