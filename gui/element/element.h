#pragma once

#include "gui/geometry/geometry.h"
#include "gui/layout/tree.h"

#include <concepts>
#include <memory>
#include <string>
#include <utility>

namespace gui {

class Window;

// A node of the element tree a view builds every frame. Three phases run in order:
// request_layout adds the element's layout nodes (children first) and returns its own;
// prepaint gets the final bounds (hitboxes, scrolling); paint emits primitives and
// registers listeners.
class Element {
public:
  virtual ~Element() = default;
  virtual layout::NodeId request_layout(Window &window) = 0;
  // `origin` is where the parent's border box is, in window coordinates.
  virtual void prepaint(Point parent_origin, Window &window) = 0;
  virtual void paint(Window &window) = 0;
  // The first text it holds, for a reader's name of a control that draws none (a tooltip's).
  virtual const std::string *first_text() const { return nullptr; }
};

// Owns any element; concrete elements convert to it implicitly.
class AnyElement {
public:
  AnyElement() = default;
  AnyElement(std::unique_ptr<Element> e) : e_(std::move(e)) {}
  // Rvalues only, so it never stands in for the copy or move constructor.
  // NOLINTBEGIN(bugprone-forwarding-reference-overload)
  template <class E>
  requires std::derived_from<std::decay_t<E>, Element> &&
      (!std::is_lvalue_reference_v<E>)AnyElement(E &&e)
      : e_(std::make_unique<std::decay_t<E>>(std::forward<E>(e))) {}
  // NOLINTEND(bugprone-forwarding-reference-overload)
  Element *operator->() const { return e_.get(); }
  Element *get() const { return e_.get(); }
  explicit operator bool() const { return e_ != nullptr; }

private:
  std::unique_ptr<Element> e_;
};

} // namespace gui
