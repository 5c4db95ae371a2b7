#include "gui/window/window.h"

#include "gui/exec/foreground_executor.h"
#include "gui/text/text_system.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace gui {

namespace {

uint64_t mix_hash(uint64_t seed, uint64_t v) {
  // splitmix-style combine: ids of siblings must not collide by accident.
  uint64_t x = seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  return x;
}

uint64_t hash_id(const ElementId &id) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : id.name)
    h = (h ^ c) * 1099511628211ull;
  if (id.index)
    h = mix_hash(h, *id.index + 1);
  return h;
}

} // namespace

namespace {
bool listening = false;
} // namespace

bool readers_listening() { return listening; }
void set_readers_listening(bool on) { listening = on; }

FocusHandle FocusHandle::create() {
  static FocusId next = 0;
  FocusHandle h;
  h.id_ = ++next;
  return h;
}
void FocusHandle::focus(Window &window) const { window.focus(*this); }
bool FocusHandle::is_focused(const Window &window) const { return window.focused() == id_; }
bool FocusHandle::contains_focused(const Window &window) const {
  auto &p = window.focus_path();
  return std::find(p.begin(), p.end(), id_) != p.end();
}

Window::Window(App &app, WindowId id, std::unique_ptr<PlatformWindow> platform,
               const WindowOptions &options)
    : app_(app), id_(id), platform_(std::move(platform)) {
  if (!options.title.empty())
    platform_->set_title(options.title);
  PlatformWindowCallbacks cb;
  cb.frame = [this] { draw(); };
  cb.input = [this](const PlatformInput &in) { return dispatch(in); };
  cb.resized = [this] { refresh(); };
  cb.active_changed = [this](bool) { refresh(); };
  cb.should_close = [this] { return !should_close_ || should_close_(*this); };
  cb.closed = [this] { app_.close_window(id_); };
  cb.input_handler = [this] { return input_handler_.get(); };
  cb.access_press = [this](std::uint32_t node) { return press_access(node); };
  cb.access_focus = [this](std::uint32_t node) { return focus_access(node); };
  platform_->set_callbacks(std::move(cb));
}

Window::~Window() {
  // Elements and listeners may hold entities; release them before the platform window.
  root_element_ = {};
  tooltip_ = {};
  mouse_listeners_.clear();
  dispatch_nodes_.clear();
  input_handler_.reset();
  element_states_.clear();
  root_ = {};
}

void Window::set_root(AnyView root) { root_ = std::move(root); }

Instant Window::now() const { return app_.platform().clock().now(); }

void Window::refresh() {
  if (frame_requested_ && !animation_only_)
    return;
  frame_requested_ = true;
  animation_only_ = false;
  platform_->request_frame();
}

void Window::request_animation_frame() {
  if (frame_requested_)
    return;
  frame_requested_ = true;
  animation_only_ = true;
  platform_->request_animation_frame();
}

void Window::on_next_frame(std::function<void()> fn) {
  next_frame_.push_back(std::move(fn));
  refresh();
}

void Window::defer(std::function<void()> fn) { deferred_calls_.push_back(std::move(fn)); }

void Window::run_deferred() {
  while (!deferred_calls_.empty()) {
    auto calls = std::move(deferred_calls_);
    deferred_calls_.clear();
    for (auto &fn : calls)
      fn();
  }
}

void Window::request_close() {
  if (!should_close_ || should_close_(*this))
    platform_->close();
}

// ---------------------------------------------------------------- frame

void Window::draw() {
  if (drawing_ || !root_.render)
    return;
  drawing_ = true;
  frame_requested_ = false;
  animation_only_ = false;
  ++frame_count_;

  auto callbacks = std::move(next_frame_);
  next_frame_.clear();
  for (auto &fn : callbacks)
    fn();

  std::unordered_set<EntityId> deps;
  deps.insert(root_.entity);
  auto *previous_log = app_.swap_read_log(&deps);

  tree_.clear();
  scene_.clear();
  hitboxes_.clear();
  marks_.clear();
  open_records_.clear();
  pushed_ids_.clear();
  id_nodes_.clear();
  record_texts_.clear();
  records_.clear();
  records_built_ = false;
  access_on_ = platform_->accessibility_active();
  set_readers_listening(access_on_);
  access_.nodes.clear();
  access_.focused.reset();
  access_.input_owner.reset();
  access_focus_.clear();
  access_keys_.clear();
  access_hitboxes_.clear();
  open_access_.clear();
  access_text_begin_.clear();
  access_first_end_.clear();
  access_texts_.clear();
  stops_.clear();
  stop_keys_.clear();
  ring_access_.reset();
  ring_reveal_.reset();
  if (!ring_)
    ring_revealed_.reset();
  stop_layers_.clear();
  stop_layer_count_ = 0;
  stop_groups_.clear();
  stop_group_count_ = 0;
  unseen_depth_ = 0;
  groups_.clear();
  id_stack_.clear();
  cursors_.clear();
  control_areas_.clear();
  mouse_listeners_.clear();
  dispatch_nodes_.clear();
  dispatch_stack_.clear();
  deferred_draws_.clear();
  tooltip_ = {};
  tooltip_request_ = {};
  auto previous_handler = input_handler_;
  input_handler_.reset();
  input_owner_.reset();
  text_styles_.assign(1, TextStyle{});
  Size size = viewport_size();
  masks_.assign(1, Bounds{{0, 0}, size});
  reach_masks_ = masks_;

  // The root dispatch node carries the framework's default context.
  begin_dispatch_node(&default_context_, std::nullopt);

  root_element_ = root_.render(*this);
  if (root_element_) {
    layout::NodeId node = root_element_->request_layout(*this);
    tree_.compute(node, {size.width, size.height});
    root_element_->prepaint({0, 0}, *this);
  }
  // Deferred elements come after everything else, lowest priority first.
  std::stable_sort(deferred_draws_.begin(), deferred_draws_.end(),
                   [](auto &a, auto &b) { return a.priority < b.priority; });
  auto deferred = std::move(deferred_draws_);
  deferred_draws_.clear();
  for (auto &d : deferred) {
    text_styles_.push_back(d.text_style);
    masks_.push_back(Bounds{{0, 0}, size});
    reach_masks_.push_back(masks_.back());
    d.element->prepaint(d.origin, *this);
    reach_masks_.pop_back();
    masks_.pop_back();
    text_styles_.pop_back();
  }
  // Hover is known once every hitbox is in.
  hovered_ = hovered_at(mouse_position_);
  if (root_element_)
    root_element_->paint(*this);
  for (auto &d : deferred) {
    text_styles_.push_back(d.text_style);
    masks_.push_back(Bounds{{0, 0}, size});
    d.element->paint(*this);
    masks_.pop_back();
    text_styles_.pop_back();
  }
  if (tooltip_) {
    // Below and to the right of the pointer, kept inside the window; a hoverable tip stays
    // where it opened so the pointer can reach it.
    auto tip = std::move(tooltip_);
    layout::NodeId n = tip->request_layout(*this);
    layout_detached(n, size, false);
    auto box = tree_.box(n);
    ShownTooltip shown = tooltip_request_;
    const bool kept = shown.hoverable && tooltip_shown_ && tooltip_shown_->hoverable &&
                      tooltip_shown_->owner == shown.owner;
    shown.opened_at = kept ? tooltip_shown_->opened_at : mouse_position_;
    Point at{shown.opened_at.x + 10, shown.opened_at.y + 16};
    at.x = std::clamp(at.x, 0.f, std::max(0.f, size.width - box.width));
    // A tip over a button (one in the status bar opens above the pointer, one at the window's
    // right edge is pushed left onto it) would hide what it names: it goes above or below it.
    // A hoverable tip stays where the pointer can reach it.
    const std::optional<Bounds> clear =
        !shown.hoverable && shown.anchor && shown.anchor->size.height <= tooltip_clear_height
            ? shown.anchor
            : std::nullopt;
    if (clear)
      at.y = std::max(at.y, clear->origin.y + clear->size.height + 4);
    if (at.y + box.height > size.height)
      at.y =
          std::min(shown.opened_at.y, clear ? clear->origin.y : shown.opened_at.y) - box.height - 4;
    at.y = std::max(at.y, 0.f);
    tip->prepaint({at.x - box.x, at.y - box.y}, *this);
    const float l = std::min(at.x, shown.opened_at.x), t = std::min(at.y, shown.opened_at.y);
    const float r = std::max(at.x + box.width, shown.opened_at.x + 1);
    const float b = std::max(at.y + box.height, shown.opened_at.y + 1);
    shown.reach = {{l, t}, {r - l, b - t}};
    tooltip_shown_ = shown;
    if (shown.hoverable)
      hovered_ = hovered_at(mouse_position_); // the tip's own hitboxes are in now
    tip->paint(*this);
    tooltip_ = std::move(tip);
  } else {
    tooltip_shown_.reset();
  }
  end_dispatch_node();
  deferred_root_keep_ = std::move(deferred);

  app_.swap_read_log(previous_log);
  dependencies_ = std::move(deps);
  if (previous_handler != input_handler_ && platform_)
    platform_->invalidate_input_handler();

  finish_frame();
  // The control that held the ring went (a dialog or a menu closed): the ring goes back to the
  // one it left for it.
  const auto has_stop = [&](std::uint64_t key) {
    return std::ranges::any_of(stops_, [&](const KeyboardStop &s) { return s.key == key; });
  };
  if (ring_ && !has_stop(*ring_))
    while (!ring_returns_.empty()) {
      const std::uint64_t back = ring_returns_.back();
      ring_returns_.pop_back();
      if (has_stop(back)) {
        ring_ = back;
        refresh();
        break;
      }
    }
  if (access_on_) {
    for (std::uint32_t i = 0; i < access_.nodes.size(); ++i) {
      const auto &n = access_.nodes[i];
      if (n.focus && n.focus == focused_)
        access_.focused = i;
      if (n.focus && n.focus == input_owner_)
        access_.input_owner = i;
    }
    // A control under the keyboard's ring holds the focus for a reader (a field holds it
    // through its input), unless an input took the focus since (Ctrl+L, a request opened from
    // its row): the keys go there, and one object is focused at a time.
    const bool field_focused =
        access_.focused && access_.nodes[*access_.focused].about.role == AccessRole::text_field;
    if (ring_access_ && !access_.nodes[*ring_access_].focus && !field_focused)
      access_.focused = *ring_access_;
    for (std::uint32_t i = 0; i < access_.nodes.size(); ++i)
      access_.nodes[i].focused = access_.focused == i;
    platform_->accessibility_changed(access_);
  }
  platform_->present(scene_);
  app_.text_system().end_frame();
  drawing_ = false;
  run_deferred();
}

void Window::finish_frame() {
  // State of elements not drawn in this frame is dropped.
  std::erase_if(element_states_, [&](auto &kv) { return kv.second.used != frame_count_; });

  // Focus path from the dispatch tree.
  FocusPath path;
  if (focused_) {
    for (size_t i = 0; i < dispatch_nodes_.size(); ++i) {
      if (dispatch_nodes_[i].focus == focused_) {
        for (size_t n = i; n != ~size_t{0}; n = dispatch_nodes_[n].parent)
          if (dispatch_nodes_[n].focus)
            path.insert(path.begin(), *dispatch_nodes_[n].focus);
        break;
      }
    }
  }
  // What the frame drew of the focus; whether it is covered is asked only when a key comes.
  frame_focus_ = focused_;
  frame_focus_drawn_ = !focused_ || !path.empty();
  if (path != focus_path_) {
    FocusChange change{focus_path_, path};
    focus_path_ = path;
    auto listeners = focus_listeners_;
    for (auto &fn : listeners)
      (*fn)(change, *this);
  }
  apply_cursor();
}

Size Window::layout_detached(layout::NodeId node, Size available, bool fill_width) {
  layout::Style wrapper;
  wrapper.flex_direction = layout::FlexDirection::column;
  wrapper.align_items = fill_width ? layout::AlignItems::stretch : layout::AlignItems::flex_start;
  wrapper.width = layout::Length::px(available.width);
  wrapper.height = layout::Length::px(available.height);
  layout::NodeId root = tree_.add(wrapper, {node});
  tree_.compute(root, {available.width, available.height});
  auto b = tree_.box(node);
  return {b.width, b.height};
}

void Window::push_element_id(const ElementId &id) {
  id_stack_.push_back(mix_hash(current_global_id(), hash_id(id)));
  pushed_ids_.push_back({&id, ~0u, std::nullopt});
}

void Window::push_element_id(ElementId &&id) {
  id_stack_.push_back(mix_hash(current_global_id(), hash_id(id)));
  pushed_ids_.push_back({nullptr, ~0u, std::move(id)});
}

void Window::push_child_index(size_t index) {
  id_stack_.push_back(mix_hash(current_global_id(), index * 2 + 1));
  pushed_ids_.push_back({});
}

void Window::pop_element_id() {
  id_stack_.pop_back();
  pushed_ids_.pop_back();
}

std::uint32_t Window::id_node_of_top() {
  // The names above the last one kept become nodes; those below were kept by earlier records.
  std::size_t from = pushed_ids_.size();
  while (from > 0 && (pushed_ids_[from - 1].node == ~0u || !pushed_ids_[from - 1].name()))
    --from;
  std::uint32_t parent = ~0u;
  if (from > 0)
    parent = pushed_ids_[from - 1].node;
  for (std::size_t i = from; i < pushed_ids_.size(); ++i) {
    auto &p = pushed_ids_[i];
    if (!p.name()) {
      p.node = parent;
      continue;
    }
    id_nodes_.push_back({parent, p.name()->to_string()});
    parent = p.node = static_cast<std::uint32_t>(id_nodes_.size() - 1);
  }
  return parent;
}

void Window::push_text_style(const TextStyleRefinement &r) {
  TextStyle s = text_styles_.back();
  r.apply_to(s);
  text_styles_.push_back(std::move(s));
}

void Window::pop_text_style() { text_styles_.pop_back(); }

void Window::push_content_mask(const Bounds &b, Corners<float>) {
  masks_.push_back(masks_.back().intersect(b));
  reach_masks_.push_back(reach_masks_.back().intersect(b));
}

void Window::push_scroll_mask(const Bounds &b, bool x, bool y) {
  masks_.push_back(masks_.back().intersect(b));
  // A box shown at all can bring anything along its axes into view.
  Bounds reach = reach_masks_.back().intersect(b);
  constexpr float far = 1e9f;
  if (!reach.empty() && x)
    reach = {{-far, reach.origin.y}, {2 * far, reach.size.height}};
  if (!reach.empty() && y)
    reach = {{reach.origin.x, -far}, {reach.size.width, 2 * far}};
  reach_masks_.push_back(reach);
}

void Window::pop_content_mask() {
  masks_.pop_back();
  reach_masks_.pop_back();
}

HitboxId Window::insert_hitbox(const Bounds &bounds, bool track_hover) {
  HitboxId id = static_cast<HitboxId>(hitboxes_.size());
  hitboxes_.push_back({bounds.intersect(content_mask()), id + 1, track_hover});
  return id;
}

void Window::end_hitbox_subtree(HitboxId id) {
  if (id < hitboxes_.size())
    hitboxes_[id].subtree_end = static_cast<HitboxId>(hitboxes_.size());
}

std::vector<HitboxId> Window::hovered_at(Point p) const {
  std::vector<HitboxId> out;
  // The topmost hitbox under the point, and those whose subtree holds it.
  HitboxId top = no_hitbox;
  for (HitboxId i = static_cast<HitboxId>(hitboxes_.size()); i-- > 0;)
    if (hitboxes_[i].bounds.contains(p)) {
      top = i;
      break;
    }
  if (top == no_hitbox)
    return out;
  for (HitboxId i = 0; i <= top; ++i)
    if (hitboxes_[i].subtree_end > top && hitboxes_[i].bounds.contains(p))
      out.push_back(i);
  return out;
}

// The input's own hitbox is the largest inside its bounds (its box as clipped), the last of
// equals; it is covered when a hitbox inserted after its subtree holds all of it.
bool Window::covered(const Bounds &input) const {
  auto inside = [](const Bounds &inner, const Bounds &outer) {
    constexpr float slack = 0.5f;
    return inner.origin.x >= outer.origin.x - slack && inner.origin.y >= outer.origin.y - slack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + slack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + slack;
  };
  HitboxId own = no_hitbox;
  float area = 0;
  for (HitboxId i = 0; i < hitboxes_.size(); ++i) {
    const Bounds &b = hitboxes_[i].bounds;
    const float a = b.size.width * b.size.height;
    if (a > 0 && a >= area && inside(b, input)) {
      own = i;
      area = a;
    }
  }
  // Clipped away entirely: nothing of it is on screen.
  if (own == no_hitbox)
    return true;
  const Bounds &mine = hitboxes_[own].bounds;
  for (HitboxId j = std::max<HitboxId>(hitboxes_[own].subtree_end, own + 1); j < hitboxes_.size();
       ++j)
    if (inside(mine, hitboxes_[j].bounds))
      return true;
  return false;
}

bool Window::is_hovered(HitboxId id) const {
  if (id == no_hitbox)
    return false;
  return std::binary_search(hovered_.begin(), hovered_.end(), id);
}

size_t Window::begin_record(const ElementId &id, const Bounds &bounds, HitboxId hitbox) {
  Mark m;
  // The element pushed its id just before: the top of the stack names it.
  const bool pushed =
      !pushed_ids_.empty() && pushed_ids_.back().name() && *pushed_ids_.back().name() == id;
  if (!pushed)
    push_element_id(id);
  m.node = id_node_of_top();
  if (!pushed)
    pop_element_id();
  m.bounds = bounds;
  m.visible = !bounds.intersect(content_mask()).empty() || bounds.empty();
  m.hitbox = hitbox;
  m.text_begin = m.text_end = record_texts_.size();
  marks_.push_back(m);
  open_records_.push_back(marks_.size() - 1);
  return marks_.size() - 1;
}

void Window::end_record() {
  marks_[open_records_.back()].text_end = record_texts_.size();
  open_records_.pop_back();
}

void Window::record_text(std::string_view text) {
  if (!open_records_.empty())
    record_texts_ += text;
  if (!open_access_.empty()) {
    // Texts are kept apart by a space, which a name drops at its ends.
    if (!access_texts_.empty() && access_texts_.back() != ' ')
      access_texts_ += ' ';
    access_texts_ += text;
    for (size_t i = open_access_.size(); i-- > 0 && access_first_end_[i] == access_text_begin_[i];)
      access_first_end_[i] = access_texts_.size();
  }
}

// An element with an id is keyed by its ids from the root, so that it stays the same object
// to a reader (and its changes are told as changes) when elements before it come and go.
std::uint64_t Window::stable_key(std::unordered_set<std::uint64_t> &taken) {
  std::uint64_t key = current_global_id();
  if (!pushed_ids_.empty() && pushed_ids_.back().name()) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t at = id_node_of_top(); at != ~0u; at = id_nodes_[at].parent) {
      for (unsigned char c : id_nodes_[at].name)
        h = (h ^ c) * 1099511628211ull;
      h = (h ^ '/') * 1099511628211ull;
    }
    if (!taken.contains(h))
      key = h;
  }
  taken.insert(key);
  return key;
}

bool Window::add_keyboard_stop(const Accessibility &about, const Bounds &bounds,
                               const std::optional<FocusHandle> &focus, HitboxId hitbox,
                               bool described) {
  KeyboardStop stop;
  stop.key = stable_key(stop_keys_);
  stop.role = about.role;
  stop.visible = bounds.intersect(content_mask());
  stop.hitbox = hitbox;
  if (focus)
    stop.focus = focus->id();
  stop.layer = stop_layers_.empty() ? 0 : stop_layers_.back();
  stop.expanded = about.expanded;
  stop.selected = about.selected;
  if (!stop_groups_.empty() &&
      (about.role == AccessRole::page_tab || about.role == AccessRole::tree_item))
    stop.group = stop_groups_.back();
  const bool ringed = ring_ == stop.key;
  if (ringed && ring_revealed_ != ring_) {
    ring_revealed_ = ring_;
    ring_reveal_ = bounds;
  }
  if (ringed && described && !open_access_.empty())
    ring_access_ = open_access_.back();
  // A control clipped away is not reached, unless scrolled out of a box that scrolls it back
  // in when the ring comes to it (a row below the list's end, a tab past the strip's edge).
  const bool reachable = !stop.visible.empty() || !bounds.intersect(reach_mask()).empty();
  if (reachable && unseen_depth_ == 0)
    stops_.push_back(stop);
  return ringed;
}

std::optional<std::size_t> Window::keyboard_stop() const {
  if (ring_)
    for (std::size_t i = 0; i < stops_.size(); ++i)
      if (stops_[i].key == *ring_)
        return i;
  // No ring, or its control is gone (a field drawn anew with its input): the focused input.
  for (std::size_t i = 0; i < stops_.size(); ++i)
    if (stops_[i].focus && stops_[i].focus == focused_)
      return i;
  return std::nullopt;
}

void Window::set_keyboard_stop(std::optional<std::size_t> stop) {
  if (stop && *stop < stops_.size()) {
    // Into a dialog or a menu: the control left behind takes the ring back when it closes.
    const auto from = keyboard_stop();
    const std::uint32_t below = from ? stops_[*from].layer : 0;
    if (from && stops_[*stop].layer > below && ring_returns_.size() < 16)
      ring_returns_.push_back(stops_[*from].key);
    ring_ = stops_[*stop].key;
  } else {
    ring_.reset();
  }
  if (!drawing_)
    refresh();
}

bool Window::press_keyboard_stop(std::size_t stop) {
  if (stop >= stops_.size())
    return false;
  pressing_stop_ = true;
  const bool pressed = click_middle(stops_[stop].visible, stops_[stop].hitbox);
  pressing_stop_ = false;
  return pressed;
}

void Window::begin_access(const Accessibility &about, const Bounds &bounds,
                          const std::optional<FocusHandle> &focus, HitboxId hitbox) {
  AccessNode n;
  n.about = about;
  const AccessRole r = about.role;
  if (access_row_ && !n.about.cell &&
      (r == AccessRole::list_item || r == AccessRole::tree_item || r == AccessRole::table_row)) {
    n.about.cell = std::pair{static_cast<std::uint32_t>(*access_row_), 0u};
    access_row_.reset();
  }
  n.key = stable_key(access_keys_);
  n.parent = open_access_.empty() ? ~0u : open_access_.back();
  n.bounds = bounds;
  n.visible = bounds.intersect(content_mask());
  n.shown = !n.visible.empty();
  n.scrolled_out = !n.shown && !bounds.intersect(reach_mask()).empty();
  if (focus) {
    n.focus = focus->id();
    n.focused = focused_ == focus->id();
  }
  access_.nodes.push_back(std::move(n));
  access_focus_.push_back(focus);
  access_hitboxes_.push_back(hitbox);
  open_access_.push_back(static_cast<std::uint32_t>(access_.nodes.size() - 1));
  access_text_begin_.push_back(access_texts_.size());
  access_first_end_.push_back(access_texts_.size());
}

void Window::access_list_rows(std::size_t count) {
  if (!access_on_ || open_access_.empty())
    return;
  Accessibility &a = access_.nodes[open_access_.back()].about;
  if ((a.role == AccessRole::list || a.role == AccessRole::tree || a.role == AccessRole::table) &&
      !a.row_count)
    a.row_count = static_cast<std::uint32_t>(count);
}

void Window::end_access(const std::function<AnyElement(Window &)> *tooltip) {
  AccessNode &n = access_.nodes[open_access_.back()];
  // The keys bound to the action last, the binding that wins.
  if (!n.about.action.empty() && n.about.shortcut.empty()) {
    const auto bindings = app_.keymap().bindings();
    for (std::size_t i = bindings.size(); i-- > 0;) {
      if (app_.keymap().is_disabled(i) || bindings[i].action().name() != n.about.action)
        continue;
      for (const Keystroke &k : bindings[i].keystrokes()) {
        std::string caps;
        for (const std::string &cap : k.key_caps())
          caps += (caps.empty() ? "" : "+") + cap;
        n.about.shortcut += (n.about.shortcut.empty() ? "" : " ") + caps;
      }
      break;
    }
  }
  const std::size_t begin = access_text_begin_.back();
  // A control is named by all it draws; a dialog by its title, its first text; other
  // containers (lists, menus, trees) only by a name given.
  const AccessRole role = n.about.role;
  const bool container = role == AccessRole::menu || role == AccessRole::list ||
                         role == AccessRole::tree || role == AccessRole::page_tab_list ||
                         role == AccessRole::region || role == AccessRole::table ||
                         role == AccessRole::table_row;
  if (n.about.name.empty() && !n.about.value && !container) {
    n.about.name = role == AccessRole::dialog
                       ? access_texts_.substr(begin, access_first_end_.back() - begin)
                       : access_texts_.substr(begin);
    const auto first = n.about.name.find_first_not_of(' ');
    n.about.name = first == std::string::npos
                       ? std::string()
                       : n.about.name.substr(first, n.about.name.find_last_not_of(' ') - first + 1);
    if (n.about.name.empty() && tooltip && *tooltip)
      if (AnyElement tip = (*tooltip)(*this))
        if (const std::string *line = tip->first_text())
          n.about.name = line->substr(0, line->find('\n'));
  }
  open_access_.pop_back();
  access_text_begin_.pop_back();
  access_first_end_.pop_back();
}

bool Window::press_access(std::uint32_t node) {
  if (node >= access_.nodes.size() || access_.nodes[node].about.disabled ||
      !pressable(access_.nodes[node].about.role))
    return false;
  // A reader's press leaves the keyboard where the reader is: Tab goes on from the control.
  const HitboxId hitbox = access_hitboxes_[node];
  for (std::size_t i = 0; i < stops_.size(); ++i)
    if (hitbox != no_hitbox && stops_[i].hitbox == hitbox) {
      set_keyboard_stop(i);
      break;
    }
  pressing_stop_ = true;
  const bool pressed = click_middle(access_.nodes[node].visible, hitbox);
  pressing_stop_ = false;
  return pressed;
}

bool Window::click_middle(const Bounds &b, HitboxId own) {
  if (b.empty())
    return false;
  const Point at{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
  if (own != no_hitbox) {
    const auto under = hovered_at(at);
    if (!std::binary_search(under.begin(), under.end(), own))
      return false;
  }
  const Point back = mouse_position_;
  dispatch(MouseMoveEvent{at, std::nullopt, {}});
  dispatch(MouseDownEvent{MouseButton::left, at, {}, 1});
  dispatch(MouseUpEvent{MouseButton::left, at, {}, 1});
  // The pointer goes back where the user left it: no hover or tooltip stays on the control.
  if (back.x < 0)
    dispatch(MouseExitEvent{});
  else
    dispatch(MouseMoveEvent{back, std::nullopt, {}});
  return true;
}

bool Window::focus_access(std::uint32_t node) {
  if (node >= access_focus_.size() || !access_focus_[node])
    return false;
  focus(*access_focus_[node]);
  return true;
}

const std::vector<ElementRecord> &Window::elements() const {
  if (records_built_)
    return records_;
  records_built_ = true;
  records_.reserve(marks_.size());
  for (const Mark &m : marks_) {
    ElementRecord r;
    r.id = id_nodes_[m.node].name;
    for (std::uint32_t n = m.node; n != ~0u; n = id_nodes_[n].parent) {
      const std::string &name = id_nodes_[n].name;
      if (name.empty())
        continue;
      r.id_path.insert(0, r.id_path.empty() ? name : name + "/");
    }
    r.bounds = m.bounds;
    r.visible = m.visible;
    r.hitbox = m.hitbox;
    r.text = record_texts_.substr(m.text_begin, m.text_end - m.text_begin);
    records_.push_back(std::move(r));
  }
  return records_;
}

void Window::defer_draw(AnyElement element, Point parent_origin, int priority) {
  deferred_draws_.push_back(
      {std::move(element), parent_origin, priority, deferred_draws_.size(), text_styles_.back()});
}

void Window::set_cursor(HitboxId hitbox, CursorStyle cursor) {
  cursors_.push_back({hitbox, cursor});
}

void Window::set_window_control_area(HitboxId hitbox, WindowControlArea area) {
  control_areas_.push_back({hitbox, area});
}

void Window::apply_cursor() {
  CursorStyle cursor = CursorStyle::arrow;
  // The deepest hovered element with a cursor wins: later entries are deeper or on top.
  for (auto &[h, c] : cursors_)
    if (is_hovered(h))
      cursor = c;
  platform_->set_cursor(cursor);
}

void Window::on_key_down(std::function<void(const KeyDownEvent &, DispatchPhase, Window &)> fn) {
  dispatch_nodes_[dispatch_stack_.back()].key_listeners.push_back(std::move(fn));
}

void Window::on_action(const ActionType &type,
                       std::function<void(const Action &, DispatchPhase, Window &)> fn) {
  dispatch_nodes_[dispatch_stack_.back()].action_listeners.push_back({&type, std::move(fn)});
}

void Window::begin_dispatch_node(const KeyContext *context, std::optional<FocusId> focus) {
  DispatchNode n;
  n.parent = dispatch_stack_.empty() ? ~size_t{0} : dispatch_stack_.back();
  if (context)
    n.context = *context;
  n.focus = focus;
  dispatch_nodes_.push_back(std::move(n));
  dispatch_stack_.push_back(dispatch_nodes_.size() - 1);
}

void Window::end_dispatch_node() { dispatch_stack_.pop_back(); }

void Window::handle_input(const FocusHandle &handle, std::shared_ptr<InputHandler> handler) {
  if (handle.is_focused(*this)) {
    input_handler_ = std::move(handler);
    input_owner_ = handle.id();
  }
}

void Window::set_tooltip(AnyElement tooltip, const void *owner, bool hoverable,
                         std::optional<Bounds> anchor) {
  tooltip_ = std::move(tooltip);
  tooltip_request_ = {};
  tooltip_request_.owner = owner;
  tooltip_request_.hoverable = hoverable;
  tooltip_request_.anchor = anchor;
}

bool Window::tooltip_holds_pointer(const void *owner) const {
  return owner && tooltip_shown_ && tooltip_shown_->hoverable && tooltip_shown_->owner == owner &&
         tooltip_shown_->reach.contains(mouse_position_);
}

// ---------------------------------------------------------------- focus

void Window::focus(const FocusHandle &h) {
  if (focused_ == h.id())
    return;
  focused_ = h.id();
  matcher_.take_pending();
  refresh();
}

void Window::blur() {
  if (!focused_)
    return;
  focused_.reset();
  refresh();
}

Subscription Window::on_focus_change(std::function<void(const FocusChange &, Window &)> fn) {
  auto holder = std::make_shared<std::function<void(const FocusChange &, Window &)>>(std::move(fn));
  focus_listeners_.push_back(holder);
  std::weak_ptr weak = holder;
  return Subscription([this, weak] {
    if (auto h = weak.lock())
      std::erase(focus_listeners_, h);
  });
}

// ---------------------------------------------------------------- input

void Window::update_hover(Point position) {
  // Leaving a hoverable tip's reach takes it down even over hitboxes that show no hover.
  if (tooltip_shown_ && tooltip_shown_->hoverable &&
      tooltip_shown_->reach.contains(mouse_position_) != tooltip_shown_->reach.contains(position))
    refresh();
  mouse_position_ = position;
  auto now_hovered = hovered_at(position);
  if (now_hovered == hovered_)
    return;
  // Only a change for an element that shows hover asks for a new frame.
  std::vector<HitboxId> changed;
  std::set_symmetric_difference(hovered_.begin(), hovered_.end(), now_hovered.begin(),
                                now_hovered.end(), std::back_inserter(changed));
  hovered_ = std::move(now_hovered);
  for (HitboxId h : changed)
    if (hitboxes_[h].track_hover) {
      refresh();
      break;
    }
  apply_cursor();
}

bool Window::dispatch_mouse(std::type_index type, const void *event) {
  propagate_ = true;
  auto listeners = mouse_listeners_; // listeners may cause a redraw that replaces them
  for (auto &l : listeners)
    if (l.type == type) {
      l.fn(event, DispatchPhase::capture, *this);
      if (!propagate_)
        return true;
    }
  for (auto &listener : std::views::reverse(listeners))
    if (listener.type == type) {
      listener.fn(event, DispatchPhase::bubble, *this);
      if (!propagate_)
        return true;
    }
  return false;
}

bool Window::handle_window_controls(const MouseDownEvent &e) {
  if (e.button != MouseButton::left)
    return false;
  for (const auto &[hitbox, area] : std::views::reverse(control_areas_)) {
    if (!is_hovered(hitbox))
      continue;
    switch (area) {
    case WindowControlArea::drag:
      if (e.click_count == 2)
        platform_->toggle_maximized();
      else
        platform_->start_move();
      return true;
    case WindowControlArea::minimize:
      platform_->minimize();
      return true;
    case WindowControlArea::maximize:
      platform_->toggle_maximized();
      return true;
    case WindowControlArea::close:
      request_close();
      return true;
    }
  }
  return false;
}

bool Window::dispatch(const PlatformInput &input) {
  bool handled = std::visit(
      [&]<class E>(const E &e) -> bool {
        if constexpr (std::is_same_v<E, MouseDownEvent>) {
          MouseDownEvent ev = e;
          if (ev.click_count <= 0) {
            Instant t = now();
            bool near = std::fabs(ev.position.x - last_down_position_.x) <= 4 &&
                        std::fabs(ev.position.y - last_down_position_.y) <= 4;
            bool again = click_count_ > 0 && near && ev.button == last_down_button_ &&
                         t - last_down_time_ <= double_click_interval;
            click_count_ = again ? click_count_ + 1 : 1;
            last_down_time_ = t;
            ev.click_count = click_count_;
          } else {
            click_count_ = ev.click_count;
          }
          last_down_position_ = ev.position;
          last_down_button_ = ev.button;
          // The pointer takes over from the keyboard: its ring goes.
          if (!pressing_stop_ && ring_) {
            ring_.reset();
            ring_returns_.clear();
            refresh();
          }
          update_hover(ev.position);
          bool h = dispatch_mouse(typeid(MouseDownEvent), &ev);
          // Buttons drawn in the title bar act when nothing else took the press.
          return h || handle_window_controls(ev);
        } else if constexpr (std::is_same_v<E, MouseUpEvent>) {
          update_hover(e.position);
          return dispatch_mouse(typeid(MouseUpEvent), &e);
        } else if constexpr (std::is_same_v<E, MouseMoveEvent>) {
          update_hover(e.position);
          return dispatch_mouse(typeid(MouseMoveEvent), &e);
        } else if constexpr (std::is_same_v<E, MouseExitEvent>) {
          update_hover({-1e9f, -1e9f});
          return false;
        } else if constexpr (std::is_same_v<E, ScrollWheelEvent>) {
          update_hover(e.position);
          return dispatch_mouse(typeid(ScrollWheelEvent), &e);
        } else {
          return dispatch_key(e);
        }
      },
      input);
  run_deferred();
  return handled;
}

std::vector<size_t> Window::focused_dispatch_path() const {
  std::vector<size_t> path;
  if (dispatch_nodes_.empty())
    return path;
  size_t target = 0;
  if (focused_)
    for (size_t i = 0; i < dispatch_nodes_.size(); ++i)
      if (dispatch_nodes_[i].focus == focused_) {
        target = i;
        break;
      }
  for (size_t n = target; n != ~size_t{0}; n = dispatch_nodes_[n].parent)
    path.insert(path.begin(), n);
  return path;
}

std::vector<KeyContext> Window::context_path(const std::vector<size_t> &path) const {
  std::vector<KeyContext> out;
  for (size_t n : path)
    if (dispatch_nodes_[n].context && !dispatch_nodes_[n].context->empty())
      out.push_back(*dispatch_nodes_[n].context);
  return out;
}

bool Window::dispatch_actions_along(const std::vector<size_t> &path, const Action &action) {
  // Copies: a listener may redraw the window, which rebuilds the dispatch tree.
  std::vector<std::function<void(const Action &, DispatchPhase, Window &)>> chain;
  for (size_t n : path)
    for (auto &[type, fn] : dispatch_nodes_[n].action_listeners)
      if (&action.type() == type)
        chain.push_back(fn);
  if (chain.empty())
    return false;
  for (auto &fn : chain) {
    action_handled_ = true;
    fn(action, DispatchPhase::capture, *this);
  }
  for (auto &listener : std::views::reverse(chain)) {
    // Marked handled before the call; the listener may hand it on.
    action_handled_ = true;
    listener(action, DispatchPhase::bubble, *this);
    if (action_handled_)
      return true;
  }
  return false;
}

bool Window::dispatch_action(const Action &action) {
  bool handled = dispatch_actions_along(focused_dispatch_path(), action);
  run_deferred();
  return handled;
}

bool Window::focus_shown() const {
  // A focus moved since the last frame is judged by the next one.
  if (!focused_ || focused_ != frame_focus_)
    return true;
  if (!frame_focus_drawn_)
    return false;
  // A focused input that was drawn is shown unless something drawn later lies over all of it.
  if (input_owner_ != focused_ || !input_handler_)
    return true;
  const auto b = input_handler_->input_bounds();
  return !b || !covered(*b);
}

bool Window::dispatch_key(const KeyDownEvent &e) {
  if (!focus_shown() && key_to_unshown_focus_) {
    key_to_unshown_focus_(*this);
    // The input that held the focus takes no text from this key.
    if (input_owner_ != focused_) {
      input_handler_.reset();
      input_owner_.reset();
    }
  }
  auto path = focused_dispatch_path();
  auto contexts = context_path(path);
  auto result = matcher_.push(app_.keymap(), e.keystroke, contexts);
  using Kind = KeystrokeMatcher::Result::Kind;
  if (result.kind == Kind::pending) {
    uint64_t generation = ++chord_generation_;
    app_.foreground().post_at(now() + chord_timeout, [this, generation] {
      if (generation != chord_generation_)
        return;
      for (auto &a : matcher_.take_pending())
        if (dispatch_action(a))
          break;
    });
    return true;
  }
  ++chord_generation_;
  if (result.kind == Kind::matched) {
    if (result.no_action)
      return true;
    for (auto &a : result.actions)
      if (dispatch_actions_along(path, a))
        return true;
  }
  // Key listeners, capture then bubble, along the focused path.
  std::vector<std::function<void(const KeyDownEvent &, DispatchPhase, Window &)>> chain;
  for (size_t n : path)
    for (auto &fn : dispatch_nodes_[n].key_listeners)
      chain.push_back(fn);
  propagate_ = true;
  for (auto &fn : chain) {
    fn(e, DispatchPhase::capture, *this);
    if (!propagate_)
      return true;
  }
  for (auto &listener : std::views::reverse(chain)) {
    listener(e, DispatchPhase::bubble, *this);
    if (!propagate_)
      return true;
  }
  // Text the key produced goes to the focused input.
  if (input_handler_ && e.keystroke.key_char && !e.keystroke.key_char->empty() &&
      !e.keystroke.modifiers.control && !e.keystroke.modifiers.platform) {
    auto handler = input_handler_;
    handler->commit_text(std::nullopt, *e.keystroke.key_char);
    return true;
  }
  return false;
}

} // namespace gui
