/*
 * Lays out, hit-tests, scrolls and draws a generic box. Builder calls gather listeners and style
 * refinements; request_layout, prepaint and paint then run in that order, since each uses what the
 * one before stored: the layout node, then the bounds, hitbox and scroll offset. Press and hover
 * state, and the offset of a box without a scroll handle, live in an InteractiveState that the
 * window keeps by element id. The listeners registered by paint share that state, change it and
 * ask for a refresh, so the next frame shows the result.
 */
#include "gui/element/div.h"

#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <vector>

namespace gui {

// Held by shared_ptr, both in the window's element state and in the listeners, so a press in one
// frame can be matched with a release in a later one.
struct Div::InteractiveState {
  // Set by a left press on the box and cleared by the next left release anywhere in the window.
  bool pressed = false;
  bool hovered = false;
  // When the current hover was first painted; empty while no tooltip is being waited for or shown.
  std::optional<Instant> hover_since;
  bool tooltip_timer = false;
  // Zero or negative once prepaint has clamped it; used only when the box has no scroll handle.
  Point scroll_offset;
};

Div &&Div::key_context(std::string_view text) {
  // Text that does not parse leaves the context as it was.
  if (auto c = KeyContext::parse(text))
    key_context_ = std::move(*c);
  return std::move(*this);
}

Div &&Div::on_mouse_down(MouseButton b, Listener<MouseDownEvent> fn) {
  // Bubble entries for a press or release always carry a button; register_listeners dereferences
  // it in that phase without a check.
  mouse_down_.push_back({b, DispatchPhase::bubble, std::move(fn)});
  return std::move(*this);
}
Div &&Div::on_mouse_up(MouseButton b, Listener<MouseUpEvent> fn) {
  mouse_up_.push_back({b, DispatchPhase::bubble, std::move(fn)});
  return std::move(*this);
}
Div &&Div::on_mouse_move(Listener<MouseMoveEvent> fn) {
  // Moves have no button to match, so the listener hears each one made over the box.
  mouse_move_.push_back({std::nullopt, DispatchPhase::bubble, std::move(fn)});
  return std::move(*this);
}
// Runs at the end of prepaint, after the children were placed with the old offset, so a changed
// offset is stored and shown by the refresh it asks for.
void Div::reveal_ring(const Bounds &b, Window &window) {
  // Along each scrolling axis, the least move that shows the control whole; one larger than
  // the box stays where it is.
  const auto shift = [](float lo, float size, float view_lo, float view_size) {
    // With a view from 0 to 200, a control at 180 of height 40 gives 0 + 200 - 180 - 40 = -20,
    // which moves the content up by 20. One at -15 gives 15.
    if (size > view_size)
      return 0.f;
    if (lo < view_lo)
      return view_lo - lo;
    if (lo + size > view_lo + view_size)
      return view_lo + view_size - lo - size;
    return 0.f;
  };
  Point off = scroll_offset_;
  if (style_.layout.overflow_x == layout::Overflow::scroll)
    off.x += shift(b.origin.x, b.size.width, bounds_.origin.x, bounds_.size.width);
  if (style_.layout.overflow_y == layout::Overflow::scroll)
    off.y += shift(b.origin.y, b.size.height, bounds_.origin.y, bounds_.size.height);
  if (off.x == scroll_offset_.x && off.y == scroll_offset_.y)
    return;
  if (scroll_handle_)
    scroll_handle_->set_offset(off);
  else if (state_)
    state_->scroll_offset = off;
  else
    return;
  window.refresh();
}

Div &&Div::on_scroll_wheel(Listener<ScrollWheelEvent> fn) {
  scroll_wheel_.push_back(std::move(fn));
  return std::move(*this);
}
Div &&Div::on_click(Listener<MouseUpEvent> fn) {
  // Only the left button clicks: the press and the release are paired in register_listeners.
  click_.push_back(std::move(fn));
  return std::move(*this);
}
Div &&Div::capture_mouse_down(Listener<MouseDownEvent> fn) {
  // Capture entries carry no button and are not tested for hover, so they hear every press in the
  // window, whatever the button.
  mouse_down_.push_back({std::nullopt, DispatchPhase::capture, std::move(fn)});
  return std::move(*this);
}
Div &&Div::capture_mouse_up(Listener<MouseUpEvent> fn) {
  mouse_up_.push_back({std::nullopt, DispatchPhase::capture, std::move(fn)});
  return std::move(*this);
}
Div &&Div::capture_mouse_move(Listener<MouseMoveEvent> fn) {
  mouse_move_.push_back({std::nullopt, DispatchPhase::capture, std::move(fn)});
  return std::move(*this);
}
Div &&Div::on_key_down(Listener<KeyDownEvent> fn) {
  key_down_.push_back({DispatchPhase::bubble, std::move(fn)});
  return std::move(*this);
}
Div &&Div::capture_key_down(Listener<KeyDownEvent> fn) {
  key_down_.push_back({DispatchPhase::capture, std::move(fn)});
  return std::move(*this);
}
Div &&Div::on_action(const ActionType &type, Listener<Action> fn) {
  // Stores the address of the type, so the ActionType must outlive this element.
  actions_.push_back({&type, std::move(fn)});
  return std::move(*this);
}

// Depth first, in child order: the first child whose subtree has a text answers.
const std::string *Div::first_text() const {
  for (const auto &c : children_)
    if (c)
      if (const std::string *t = c->first_text())
        return t;
  return nullptr;
}

// Decides whether prepaint makes a hitbox and, for a box without an id, whether it keeps state.
// Key listeners, actions and focus do not count, as paint serves them through a dispatch node
// instead.
bool Div::interactive() const {
  return !mouse_down_.empty() || !mouse_up_.empty() || !mouse_move_.empty() ||
         !scroll_wheel_.empty() || !click_.empty() || on_hover_ || hover_ || active_ || group_ ||
         tooltip_ || occlude_ || style_.cursor || control_area_ || scrolls();
}

layout::NodeId Div::request_layout(Window &window) {
  auto &tree = window.layout_tree();
  bool text = !style_.text.empty();
  // The style has to be in force while the children are measured, because text size depends on it.
  // The children come first since the tree needs their nodes to add this one.
  if (text)
    window.push_text_style(style_.text);
  std::vector<layout::NodeId> kids;
  kids.reserve(children_.size());
  for (auto &c : children_)
    kids.push_back(c->request_layout(window));
  if (text)
    window.pop_text_style();
  node_ = tree.add(style_.layout, kids);
  return node_;
}

void Div::prepaint(Point parent_origin, Window &window) {
  auto box = window.layout_tree().box(node_);
  bounds_ = {{parent_origin.x + box.x, parent_origin.y + box.y}, {box.width, box.height}};
  if (id_)
    window.push_element_id(*id_);
  // Read after the push above, so the path includes this box's own id. A box without one is told
  // from its siblings by the child index its parent pushed.
  GlobalElementId gid = window.current_global_id();
  state_.reset();
  if (id_ || interactive()) {
    auto &slot = window.element_state<std::shared_ptr<InteractiveState>>(gid);
    if (!slot)
      slot = std::make_shared<InteractiveState>();
    state_ = slot;
  }
  hitbox_ = no_hitbox;
  // An invisible box gets no hitbox, so the pointer passes it by.
  if (interactive() && style_.visible) {
    bool hover_sensitive =
        hover_ || group_ || on_hover_ || tooltip_ || style_.cursor || !group_hover_.empty();
    hitbox_ = window.insert_hitbox(bounds_, hover_sensitive);
  }
  // Filled in the order of group_hover_, as effective_style pairs the two by index. The names are
  // looked up before this box pushes its own group, so they refer to groups opened earlier.
  group_hitboxes_.clear();
  for (auto &g : group_hover_)
    group_hitboxes_.push_back(window.group_hitbox(g.name));
  if (group_)
    window.push_group(*group_, hitbox_);
  if (id_)
    window.begin_record(*id_, bounds_, hitbox_);
  const bool described = access_ && window.accessibility_on() && style_.visible;
  if (described)
    window.begin_access(*access_, bounds_, focus_, hitbox_);
  ringed_ = false;
  // Drawn fully transparent (a row's button until the pointer is over it): not a stop.
  const bool unseen = style_.opacity <= 0;
  // This push and the two below come before add_keyboard_stop, so they cover the box itself as
  // well as its children.
  if (unseen)
    window.push_unseen();
  const bool layered = access_ && style_.visible &&
                       (access_->role == AccessRole::dialog || access_->role == AccessRole::menu);
  if (layered)
    window.push_stop_layer();
  // A tab list or a tree: one Tab stop, its items walked by the arrows.
  const bool composite =
      access_ && style_.visible &&
      (access_->role == AccessRole::page_tab_list || access_->role == AccessRole::tree);
  if (composite)
    window.push_stop_group();
  if (access_ && style_.visible && is_keyboard_stop(*access_))
    ringed_ = window.add_keyboard_stop(*access_, bounds_, focus_, hitbox_, described);

  // Scrolling: clamp the offset against this frame's content size.
  scroll_offset_ = {};
  // The order below matters: the range is worked out first, then pending moves, then snapping, and
  // only then is the offset read for placing the children.
  bool clip = scrolls();
  if (clip) {
    auto &tree = window.layout_tree();
    auto content = tree.content_size(node_);
    auto &b = style_.layout.border;
    Size padding_box{box.width - b.left - b.right, box.height - b.top - b.bottom};
    // The farthest scroll on each axis. Content 500 high in a padding box of 300 gives 200, so
    // offsets run from -200 to 0; content that fits gives 0.
    Size max{std::max(0.f, content.width - padding_box.width),
             std::max(0.f, content.height - padding_box.height)};
    bool sx = style_.layout.overflow_x == layout::Overflow::scroll;
    bool sy = style_.layout.overflow_y == layout::Overflow::scroll;
    if (!sx)
      max.width = 0;
    if (!sy)
      max.height = 0;
    if (scroll_handle_) {
      auto kids = tree.children(node_);
      // A lone child holding the items (a strip wrapped in one row): the index names that
      // row's children.
      auto items = kids;
      // A single child without children of its own is itself the one item.
      const bool lone_row = kids.size() == 1 && !tree.children(kids[0]).empty();
      if (lone_row)
        items = tree.children(kids[0]);
      // Each item's left edge from the content's, for a row that snaps to them.
      std::vector<float> starts;
      if (sx && scroll_handle_->snap_x()) {
        const float row_x = lone_row ? tree.box(kids[0]).x : 0.f;
        for (auto item : items)
          starts.push_back(tree.box(item).x + row_x);
        // The end may rest where an item begins, past the content's own end.
        for (float x : starts)
          if (x >= max.width - 0.5f) {
            max.width = std::max(max.width, x);
            break;
          }
      }
      // The handle gets this frame's range before any pending move below reads or sets its offset.
      scroll_handle_->set_layout(bounds_, max);
      // An index past the last item moves nothing.
      if (auto item = scroll_handle_->take_pending_item(); item && *item < items.size()) {
        auto cb = tree.box(items[*item]);
        // Boxes are relative to their parent, so an item inside the lone row needs the row's own
        // position added.
        if (lone_row) {
          cb.x += tree.box(kids[0]).x;
          cb.y += tree.box(kids[0]).y;
        }
        Point off = scroll_handle_->offset();
        float view_h = padding_box.height, view_w = padding_box.width;
        // The least move that shows the item. In a view 200 high at offset 0, an item at 350 of
        // height 50 gives 200 - 350 - 50 = -200; at offset -100, an item at 40 gives -40. One
        // already in view leaves the offset alone.
        if (sy) {
          if (cb.y + off.y < 0)
            off.y = -cb.y;
          else if (cb.y + cb.height + off.y > view_h)
            off.y = view_h - cb.y - cb.height;
        }
        if (sx) {
          if (cb.x + off.x < 0)
            off.x = -cb.x;
          else if (cb.x + cb.width + off.x > view_w)
            off.x = view_w - cb.x - cb.width;
        }
        scroll_handle_->set_offset(off);
      }
      // Comes after the item, so when both are pending the bottom wins vertically, while the
      // sideways offset is kept.
      if (scroll_handle_->take_pending_bottom())
        scroll_handle_->set_offset({scroll_handle_->offset().x, -max.height});
      if (!starts.empty()) {
        // Finds the item cut by the left edge and rests on its start or the next one, by direction
        // of travel. With starts 0, 120 and 240, going from 0 to 30 rests at 120, and going back
        // from 120 to 90 rests at 0. The last item has no next start, so it rests on its own. The
        // half pixel keeps rounding from counting as a cut or a move.
        const float x = -scroll_handle_->offset().x;
        float rest = x;
        for (size_t i = 0; i < starts.size(); ++i) {
          const float end = i + 1 < starts.size() ? starts[i + 1] : content.width;
          if (starts[i] < x - 0.5f && end > x + 0.5f) {
            const bool forward = x > scroll_handle_->snapped_x() + 0.5f;
            rest = forward && i + 1 < starts.size() ? starts[i + 1] : starts[i];
            break;
          }
        }
        if (rest != x)
          scroll_handle_->set_offset({-rest, scroll_handle_->offset().y});
        // Read back from the handle, as the next frame compares with it to tell forward from
        // backward.
        scroll_handle_->set_snapped_x(-scroll_handle_->offset().x);
      }
      scroll_offset_ = scroll_handle_->offset();
      // Records the direct children, even when the items belong to a lone row, and without the
      // scroll offset applied.
      auto &cbs = scroll_handle_->mutable_child_bounds();
      cbs.clear();
      for (auto k : kids) {
        auto cb = tree.box(k);
        cbs.push_back({{cb.x, cb.y}, {cb.width, cb.height}});
      }
    } else if (state_) {
      // Wheel turns and reveal_ring store unclamped offsets here. With a maximum of 200, -250
      // becomes -200 and 30 becomes 0. This also pulls the offset back when the content has
      // shrunk.
      auto c = [](float v, float m) { return std::clamp(v, -m, 0.f); };
      state_->scroll_offset = {c(state_->scroll_offset.x, max.width),
                               c(state_->scroll_offset.y, max.height)};
      scroll_offset_ = state_->scroll_offset;
    }
  } else if (style_.layout.overflow_x != layout::Overflow::visible ||
             style_.layout.overflow_y != layout::Overflow::visible) {
    clip = true;
  }

  // A box that keeps its offset scrolls its hidden controls back in for the ring.
  if (clip && scrolls() && (scroll_handle_ || state_))
    window.push_scroll_mask(bounds_, style_.layout.overflow_x == layout::Overflow::scroll,
                            style_.layout.overflow_y == layout::Overflow::scroll);
  else if (clip)
    window.push_content_mask(bounds_);
  bool text = !style_.text.empty();
  if (text)
    window.push_text_style(style_.text);
  // The offset is negative, so a box at 100 scrolled by -40 places its children from 60.
  Point child_origin = bounds_.origin + scroll_offset_;
  // Noted before the children run, so that a ring already waiting from elsewhere is not taken for
  // one inside this box. Children finish before their parent, so the innermost scrolling box gets
  // to answer first.
  const bool reveal_before = window.ring_to_reveal();
  for (size_t i = 0; i < children_.size(); ++i) {
    window.push_child_index(i);
    children_[i]->prepaint(child_origin, window);
    window.pop_element_id();
  }
  // The ring moved to a control inside this scrolling box: the box scrolls it into view.
  if (scrolls() && !reveal_before && window.ring_to_reveal())
    reveal_ring(*window.take_ring_to_reveal(), window);
  // Each push above is undone under the same condition that made it; one left over would apply to
  // whatever is laid out after this box.
  if (text)
    window.pop_text_style();
  // The one pop serves both kinds of mask.
  if (clip)
    window.pop_content_mask();
  if (hitbox_ != no_hitbox)
    window.end_hitbox_subtree(hitbox_);
  if (described)
    window.end_access(&tooltip_);
  if (composite)
    window.pop_stop_group();
  if (layered)
    window.pop_stop_layer();
  if (unseen)
    window.pop_unseen();
  if (id_)
    window.end_record();
  if (group_)
    window.pop_group();
  if (id_)
    window.pop_element_id();
}

// Returns either style_ or `scratch`, so the caller must keep `scratch` alive as long as it uses
// the result. Later refinements override earlier ones: hover, then group hover, then active.
const Style &Div::effective_style(Window &window, Style &scratch) {
  bool hover = hover_ && window.is_hovered(hitbox_);
  // Depends on the press alone, so the active look stays while the pointer is dragged off with the
  // button down.
  bool active = active_ && state_ && state_->pressed;
  bool group = false;
  for (HitboxId h : group_hitboxes_)
    group = group || window.is_hovered(h);
  // Most boxes are not refined this frame: no copy for them.
  if (!hover && !active && !group)
    return style_;
  scratch = style_;
  if (hover)
    hover_(scratch);
  for (size_t i = 0; i < group_hover_.size(); ++i)
    if (window.is_hovered(group_hitboxes_[i]))
      group_hover_[i].refine(scratch);
  if (active)
    active_(scratch);
  return scratch;
}

namespace {

void paint_box(Window &window, const Style &s, const Bounds &b) {
  auto &scene = window.paint_scene();
  // Shadows go in first, so they lie beneath the box, and they are drawn even when it has neither
  // fill nor border.
  for (auto &shadow : s.box_shadows)
    scene.push(ShadowPrimitive{b, s.corner_radii, shadow});
  auto &bw = s.layout.border;
  bool border =
      (bw.top > 0 || bw.right > 0 || bw.bottom > 0 || bw.left > 0) && !s.border_color.transparent();
  bool fill = s.background && s.background->visible();
  if (!border && !fill)
    return;
  // Fill and border share one quad; the part that is not wanted keeps the primitive's defaults.
  QuadPrimitive q;
  q.bounds = b;
  if (fill)
    q.background = *s.background;
  if (border) {
    q.border_widths = {bw.top, bw.right, bw.bottom, bw.left};
    q.border_color = s.border_color;
    q.border_style = s.border_style;
  }
  q.corner_radii = s.corner_radii;
  scene.push(std::move(q));
}

} // namespace

// The lambdas hold copies and the shared state, never `this`, so they do not depend on this
// element still existing when an event arrives.
void Div::register_listeners(Window &window) {
  HitboxId hb = hitbox_;
  for (auto &e : mouse_down_) {
    window.on_mouse_event<MouseDownEvent>(
        [hb, e](const MouseDownEvent &ev, DispatchPhase phase, Window &w) {
          if (phase != e.phase)
            return;
          // The button is compared only in the bubble phase, where it is always set.
          if (phase == DispatchPhase::bubble && (!w.is_hovered(hb) || ev.button != *e.button))
            return;
          e.fn(ev, w);
        });
  }
  for (auto &e : mouse_up_) {
    window.on_mouse_event<MouseUpEvent>(
        [hb, e](const MouseUpEvent &ev, DispatchPhase phase, Window &w) {
          if (phase != e.phase)
            return;
          if (phase == DispatchPhase::bubble && (!w.is_hovered(hb) || ev.button != *e.button))
            return;
          e.fn(ev, w);
        });
  }
  for (auto &e : mouse_move_) {
    window.on_mouse_event<MouseMoveEvent>(
        [hb, e](const MouseMoveEvent &ev, DispatchPhase phase, Window &w) {
          if (phase != e.phase)
            return;
          if (phase == DispatchPhase::bubble && !w.is_hovered(hb))
            return;
          e.fn(ev, w);
        });
  }
  for (auto &fn : scroll_wheel_) {
    window.on_mouse_event<ScrollWheelEvent>(
        [hb, fn](const ScrollWheelEvent &ev, DispatchPhase phase, Window &w) {
          if (phase == DispatchPhase::bubble && w.is_hovered(hb))
            fn(ev, w);
        });
  }
  // A click is a left press on the box followed by a left release on it. Pressing inside and
  // releasing outside clears the press without a click.
  if (state_ && (!click_.empty() || active_)) {
    auto st = state_;
    // Without an active refinement a press changes nothing that is drawn, so no frame is asked
    // for.
    bool refresh_on_press = static_cast<bool>(active_);
    window.on_mouse_event<MouseDownEvent>(
        [hb, st, refresh_on_press](const MouseDownEvent &ev, DispatchPhase phase, Window &w) {
          if (phase == DispatchPhase::bubble && ev.button == MouseButton::left &&
              w.is_hovered(hb)) {
            st->pressed = true;
            if (refresh_on_press)
              w.refresh();
          }
        });
    auto clicks = click_;
    // Release is watched window-wide so that a press dragged off the element ends too.
    window.on_mouse_event<MouseUpEvent>(
        [hb, st, clicks, refresh_on_press](const MouseUpEvent &ev, DispatchPhase phase, Window &w) {
          if (phase != DispatchPhase::capture || ev.button != MouseButton::left || !st->pressed)
            return;
          // Cleared before the click listeners run, so they find the press already ended.
          st->pressed = false;
          if (refresh_on_press)
            w.refresh();
          if (w.is_hovered(hb))
            for (auto &fn : clicks)
              fn(ev, w);
        });
  }
  const bool sx = style_.layout.overflow_x == layout::Overflow::scroll;
  const bool sy = style_.layout.overflow_y == layout::Overflow::scroll;
  // Hidden overflow clips without scrolling: such a box takes no wheel, so the boxes around it
  // still see the turns it cannot use.
  if (scrolls() && state_ && (sx || sy)) {
    auto st = state_;
    std::optional<ScrollHandle> handle = scroll_handle_;
    window.on_mouse_event<ScrollWheelEvent>([hb, st, handle, sx, sy](const ScrollWheelEvent &ev,
                                                                     DispatchPhase phase,
                                                                     Window &w) mutable {
      if (phase != DispatchPhase::bubble || !w.is_hovered(hb))
        return;
      Point delta{sx ? ev.delta.x : 0, sy ? ev.delta.y : 0};
      // A vertical wheel scrolls a row that only scrolls sideways.
      if (sx && !sy && delta.x == 0)
        delta.x = ev.delta.y;
      Point before = handle ? handle->offset() : st->scroll_offset;
      Point after = before + delta;
      if (handle) {
        handle->set_offset(after);
        // Read back to learn whether the handle really moved. If it did not, the event goes on, so
        // a box further out can scroll.
        after = handle->offset();
      } else {
        st->scroll_offset = after; // clamped at the next prepaint
      }
      if (after != before || !handle) {
        w.refresh();
        w.stop_propagation();
      }
    });
  }
}

// Leaving early for an invisible box also skips its children and registers no listeners for it.
void Div::paint(Window &window) {
  if (!style_.visible)
    return;
  if (id_)
    window.push_element_id(*id_);
  Style scratch;
  const Style &s = effective_style(window, scratch);
  auto &scene = window.paint_scene();
  // Opened before the shadows and closed after the ring, so the whole box fades together with its
  // children.
  bool layer = s.opacity < 1;
  if (layer)
    scene.push(PushOpacity{s.opacity});
  paint_box(window, s, bounds_);

  bool hovered = window.is_hovered(hitbox_);
  if (state_) {
    // Compares with the last painted frame, so the listener hears only changes. The call is
    // deferred so that it does not run in the middle of painting.
    if (on_hover_ && hovered != state_->hovered) {
      auto fn = on_hover_;
      window.defer([fn, hovered, &window] { fn(hovered, window); });
    }
    state_->hovered = hovered;
    if (tooltip_) {
      // Leaving the box, and the tooltip too if that can be hovered, drops the start time, so the
      // next hover waits the full delay again. The first hovered frame notes the time and sets a
      // timer; a frame before the delay is over does nothing, and later ones set the tooltip anew.
      if (!hovered && !(tooltip_hoverable_ && window.tooltip_holds_pointer(state_.get()))) {
        state_->hover_since.reset();
      } else if (!state_->hover_since) {
        state_->hover_since = window.now();
        // Come back when the pointer has rested long enough.
        App *app = &window.app();
        // The timer keeps the window's id and looks it up when it fires, so a window closed in the
        // meantime is skipped.
        WindowId wid = window.id();
        app->foreground().post_at(window.now() + tooltip_delay, [app, wid] {
          if (auto w = app->window(wid))
            (*w)->refresh();
        });
      } else if (window.now() - *state_->hover_since >= tooltip_delay) {
        window.set_tooltip(tooltip_(window), state_.get(), tooltip_hoverable_, bounds_);
      }
    }
  }
  if (hitbox_ != no_hitbox) {
    if (s.cursor)
      window.set_cursor(hitbox_, *s.cursor);
    if (control_area_)
      window.set_window_control_area(hitbox_, *control_area_);
    register_listeners(window);
  }

  // The node stays open until the children are painted, so their dispatch nodes nest inside this
  // one.
  bool node = key_context_ || focus_ || !key_down_.empty() || !actions_.empty();
  if (node) {
    window.begin_dispatch_node(key_context_ ? &*key_context_ : nullptr,
                               focus_ ? std::optional(focus_->id()) : std::nullopt);
    for (auto &[phase, fn] : key_down_)
      window.on_key_down([phase, fn](const KeyDownEvent &e, DispatchPhase p, Window &w) {
        if (p == phase)
          fn(e, w);
      });
    for (auto &[type, fn] : actions_)
      window.on_action(*type, [fn](const Action &a, DispatchPhase p, Window &w) {
        if (p == DispatchPhase::bubble)
          fn(a, w);
      });
  }

  // Uses style_ rather than the refined style, so hovering cannot change whether the box clips.
  // The clip opens after paint_box, which keeps it from cutting the box's own shadows.
  bool clip = style_.layout.overflow_x != layout::Overflow::visible ||
              style_.layout.overflow_y != layout::Overflow::visible;
  if (clip) {
    window.push_content_mask(bounds_);
    scene.push(PushClip{bounds_, s.corner_radii,
                        style_.layout.overflow_x == layout::Overflow::scroll,
                        style_.layout.overflow_y == layout::Overflow::scroll});
  }
  bool text = !s.text.empty();
  if (text)
    window.push_text_style(s.text);
  for (size_t i = 0; i < children_.size(); ++i) {
    // The same indices as in prepaint, so each child finds the state kept under its path.
    window.push_child_index(i);
    children_[i]->paint(window);
    window.pop_element_id();
  }
  if (text)
    window.pop_text_style();
  if (clip) {
    scene.push(PopClip{});
    window.pop_content_mask();
  }
  if (node)
    window.end_dispatch_node();
  // The keyboard's ring, inside the control so that no clip of a list cuts it; a field one
  // types into draws its own focused frame.
  if (ringed_ && (access_->role != AccessRole::text_field || access_->read_only)) {
    // Drawn after the clip is closed and the children are painted, so it lies on top. Reading
    // access_ is valid here because prepaint sets ringed_ only for a box that has it.
    QuadPrimitive ring;
    ring.bounds = bounds_;
    ring.border_widths = {2, 2, 2, 2};
    ring.border_color = window.focus_ring_color();
    ring.corner_radii = s.corner_radii;
    scene.push(std::move(ring));
  }
  if (layer)
    scene.push(PopOpacity{});
  if (id_)
    window.pop_element_id();
}

} // namespace gui
