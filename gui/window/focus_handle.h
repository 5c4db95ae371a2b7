#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace gui {

class Window;
using FocusId = uint64_t;

// Marks an element as a keyboard focus target. Copies share one id.
class FocusHandle {
public:
  static FocusHandle create();
  FocusId id() const { return id_; }
  void focus(Window &window) const;
  bool is_focused(const Window &window) const;
  // Focused, or an ancestor of the focused element.
  bool contains_focused(const Window &window) const;
  friend bool operator==(const FocusHandle &, const FocusHandle &) = default;

private:
  FocusId id_ = 0;
};

// Focus handle ids from outermost to the focused one.
using FocusPath = std::vector<FocusId>;

struct FocusChange {
  FocusPath previous;
  FocusPath current;
};

} // namespace gui
