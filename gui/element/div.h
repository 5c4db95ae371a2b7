#pragma once

#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/element/scroll_handle.h"
#include "gui/element/styled.h"
#include "gui/keymap/action.h"
#include "gui/keymap/key_context.h"
#include "gui/window/accessibility.h"
#include "gui/window/focus_handle.h"
#include "gui/window/input_event.h"
#include "gui/window/window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// The container element: a styled flex box with children, an id, a key context, focus,
// listeners, hover/active/group-hover styles, a tooltip and scrolling.
class Div : public Element, public Styled<Div> {
public:
  template <class E> using Listener = std::function<void(const E &, Window &)>;

  Div &&id(ElementId id) {
    id_ = std::move(id);
    return std::move(*this);
  }
  Div &&key_context(KeyContext c) {
    key_context_ = std::move(c);
    return std::move(*this);
  }
  Div &&key_context(std::string_view text);
  Div &&track_focus(const FocusHandle &h) {
    focus_ = h;
    return std::move(*this);
  }
  Div &&child(AnyElement e) {
    children_.push_back(std::move(e));
    return std::move(*this);
  }
  Div &&children(std::vector<AnyElement> es) {
    for (auto &e : es)
      children_.push_back(std::move(e));
    return std::move(*this);
  }

  // Pointer listeners act in the bubble phase, over this element's hit area only.
  Div &&on_mouse_down(MouseButton b, Listener<MouseDownEvent> fn);
  Div &&on_mouse_up(MouseButton b, Listener<MouseUpEvent> fn);
  Div &&on_mouse_move(Listener<MouseMoveEvent> fn);
  Div &&on_scroll_wheel(Listener<ScrollWheelEvent> fn);
  // Press and release on this element with the left button.
  Div &&on_click(Listener<MouseUpEvent> fn);
  // Capture-phase forms: they see the event before any bubble listener, anywhere in the window.
  Div &&capture_mouse_down(Listener<MouseDownEvent> fn);
  Div &&capture_mouse_up(Listener<MouseUpEvent> fn);
  Div &&capture_mouse_move(Listener<MouseMoveEvent> fn);
  Div &&on_hover(std::function<void(bool, Window &)> fn) {
    on_hover_ = std::move(fn);
    return std::move(*this);
  }
  // Keys and actions, along the focused path.
  Div &&on_key_down(Listener<KeyDownEvent> fn);
  Div &&capture_key_down(Listener<KeyDownEvent> fn);
  Div &&on_action(const ActionType &type, Listener<Action> fn);
  // Takes the pointer for everything beneath this element.
  Div &&occlude() {
    occlude_ = true;
    return std::move(*this);
  }

  Div &&hover(StyleRefinement r) {
    hover_ = std::move(r);
    return std::move(*this);
  }
  Div &&active(StyleRefinement r) {
    active_ = std::move(r);
    return std::move(*this);
  }
  Div &&group(std::string name) {
    group_ = std::move(name);
    return std::move(*this);
  }
  Div &&group_hover(std::string name, StyleRefinement r) {
    group_hover_.push_back({std::move(name), std::move(r)});
    return std::move(*this);
  }
  // Shown while the pointer rests on the element; built only then.
  Div &&tooltip(std::function<AnyElement(Window &)> build) {
    tooltip_ = std::move(build);
    return std::move(*this);
  }
  // A tooltip the pointer can move onto and press inside: it stays where it opened.
  Div &&hoverable_tooltip(std::function<AnyElement(Window &)> build) {
    tooltip_ = std::move(build);
    tooltip_hoverable_ = true;
    return std::move(*this);
  }
  Div &&track_scroll(const ScrollHandle &h) {
    scroll_handle_ = h;
    return std::move(*this);
  }
  // What the element is to a screen reader (its role, name and state).
  Div &&accessible(Accessibility about) {
    access_ = std::move(about);
    return std::move(*this);
  }
  // The reader's name of an element already described, where it draws no text of its own (a
  // row's check box takes its row's label).
  Div &&access_name(std::string name) {
    if (access_)
      access_->name = std::move(name);
    return std::move(*this);
  }
  Div &&window_control_area(WindowControlArea a) {
    control_area_ = a;
    return std::move(*this);
  }

  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;
  const std::string *first_text() const override;

  static constexpr auto tooltip_delay = std::chrono::milliseconds(500);

  struct InteractiveState;

private:
  template <class E> struct Entry {
    std::optional<MouseButton> button;
    DispatchPhase phase;
    Listener<E> fn;
  };
  struct GroupHover {
    std::string name;
    StyleRefinement refine;
  };
  bool interactive() const;
  bool scrolls() const { return style_.layout.is_scroll_container(); }
  void reveal_ring(const Bounds &ringed, Window &window);
  const Style &effective_style(Window &window, Style &scratch);
  void register_listeners(Window &window);

  std::optional<ElementId> id_;
  std::optional<KeyContext> key_context_;
  std::optional<FocusHandle> focus_;
  std::vector<AnyElement> children_;
  std::vector<Entry<MouseDownEvent>> mouse_down_;
  std::vector<Entry<MouseUpEvent>> mouse_up_;
  std::vector<Entry<MouseMoveEvent>> mouse_move_;
  std::vector<Listener<ScrollWheelEvent>> scroll_wheel_;
  std::vector<Listener<MouseUpEvent>> click_;
  std::vector<std::pair<DispatchPhase, Listener<KeyDownEvent>>> key_down_;
  std::vector<std::pair<const ActionType *, Listener<Action>>> actions_;
  std::function<void(bool, Window &)> on_hover_;
  StyleRefinement hover_, active_;
  std::optional<std::string> group_;
  std::vector<GroupHover> group_hover_;
  std::function<AnyElement(Window &)> tooltip_;
  bool tooltip_hoverable_ = false;
  std::optional<ScrollHandle> scroll_handle_;
  std::optional<WindowControlArea> control_area_;
  std::optional<Accessibility> access_;
  bool ringed_ = false; // the keyboard's ring is on it this frame
  bool occlude_ = false;

  // Per frame.
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
  HitboxId hitbox_ = no_hitbox;
  std::vector<HitboxId> group_hitboxes_; // parallel to group_hover_
  std::shared_ptr<InteractiveState> state_;
  Point scroll_offset_;
};

inline Div div() { return Div{}; }

} // namespace gui
