#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/element/view.h"
#include "gui/keymap/key_context.h"
#include "gui/keymap/keymap.h"
#include "gui/platform/platform.h"
#include "gui/scene/scene.h"
#include "gui/style/text_style.h"
#include "gui/window/accessibility.h"
#include "gui/window/focus_handle.h"
#include "gui/window/input_event.h"
#include "gui/window/input_handler.h"
#include "gui/window/keyboard_stops.h"

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gui {

using HitboxId = uint32_t;
inline constexpr HitboxId no_hitbox = ~HitboxId{0};

// What a caption or drag area of a client-drawn title bar does on press.
enum class WindowControlArea : std::uint8_t { drag, minimize, maximize, close };

// One element as the last frame drew it, for tests and tools.
struct ElementRecord {
  std::string id;      // the element's own id
  std::string id_path; // ids from the root, joined by "/"
  Bounds bounds;
  bool visible = true; // not clipped away entirely
  std::string text;    // text drawn inside it
  HitboxId hitbox = no_hitbox;
};

// A window of the app: its root view, the frame pipeline and input dispatch.
class Window {
public:
  Window(App &app, WindowId id, std::unique_ptr<PlatformWindow> platform,
         const WindowOptions &options);
  ~Window();
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  App &app() { return app_; }
  WindowId id() const { return id_; }
  PlatformWindow &platform_window() { return *platform_; }
  void set_root(AnyView root);

  // State of the window.
  Size viewport_size() const { return platform_->content_size(); }
  float scale_factor() const { return platform_->scale_factor(); }
  float rem_size() const { return rem_size_; }
  void set_rem_size(float px) { rem_size_ = px; }
  bool is_active() const { return platform_->is_active(); }
  bool is_maximized() const { return platform_->is_maximized(); }
  bool is_fullscreen() const { return platform_->is_fullscreen(); }
  void toggle_fullscreen() { platform_->toggle_fullscreen(); }
  void toggle_maximized() { platform_->toggle_maximized(); }
  void minimize() { platform_->minimize(); }
  // Client-drawn decorations: who draws them, which edges are tiled, the inset in use.
  Decorations decorations() const { return platform_->decorations(); }
  Tiling tiling() const { return platform_->tiling(); }
  bool is_transparent() const { return platform_->is_transparent(); }
  void set_client_inset(float inset) { platform_->set_client_inset(inset); }
  void start_window_move() { platform_->start_move(); }
  void start_window_resize(ResizeEdge edge) { platform_->start_resize(edge); }
  void set_title(const std::string &t) { platform_->set_title(t); }
  void set_background(WindowBackground b) { platform_->set_background(b); }
  Point mouse_position() const { return mouse_position_; }
  Instant now() const;

  // Frames.
  void refresh();                               // ask for a new frame
  void on_next_frame(std::function<void()> fn); // runs at the start of the next frame
  void request_animation_frame();               // a frame only an animation wants
  void draw();                                  // one frame, now
  bool depends_on(EntityId id) const { return dependencies_.contains(id); }
  uint64_t frame_count() const { return frame_count_; }
  bool frame_requested() const { return frame_requested_; }
  const Scene &scene() const { return scene_; }
  // Built from the frame's marks when first asked for: only tests and tools read them.
  const std::vector<ElementRecord> &elements() const;
  // Runs `fn` after the current frame or dispatch.
  void defer(std::function<void()> fn);

  // Input from the platform; true when something handled it.
  bool dispatch(const PlatformInput &input);
  // Through the focused path, as if a binding produced it.
  bool dispatch_action(const Action &action);
  void stop_propagation() { propagate_ = false; }
  // An action listener gives the action back to the elements further out.
  void propagate() { action_handled_ = false; }

  // Focus.
  void focus(const FocusHandle &h);
  void blur();
  std::optional<FocusId> focused() const { return focused_; }
  const FocusPath &focus_path() const { return focus_path_; }
  Subscription on_focus_change(std::function<void(const FocusChange &, Window &)> fn);
  // The handle of the element that hosts the window's keyboard focus, or none.
  std::optional<FocusId> focused_input_owner() const { return input_owner_; }
  // Whether the focused element was drawn in the last frame with nothing drawn after it over
  // the whole of it; true without a focus and for a focus moved since that frame.
  bool focus_shown() const;
  // Called before a key reaches a focus that is not shown: the owner moves the focus, so that
  // no key lands in a field out of sight.
  void on_key_to_unshown_focus(std::function<void(Window &)> fn) {
    key_to_unshown_focus_ = std::move(fn);
  }
  // The key contexts from the root to the focused element, as the key bindings are matched.
  std::vector<KeyContext> focused_key_contexts() const {
    return context_path(focused_dispatch_path());
  }

  // Close requests go through this handler, which may refuse.
  void on_should_close(std::function<bool(Window &)> fn) { should_close_ = std::move(fn); }
  void request_close();

  // ---- used by elements during a frame ----
  layout::Tree &layout_tree() { return tree_; }
  // Lays out an already requested node as a root of its own inside `available`: at its
  // content size, or as wide as `available` when `fill_width`. Returns the node's size;
  // its box is then relative to (0, 0).
  Size layout_detached(layout::NodeId node, Size available, bool fill_width);
  // Element ids.
  void push_element_id(const ElementId &id); // the id outlives its push
  void push_element_id(ElementId &&id);
  void push_child_index(size_t index);
  void pop_element_id();
  GlobalElementId current_global_id() const { return id_stack_.empty() ? 0 : id_stack_.back(); }
  // State of an element kept across frames while the element is drawn in every frame.
  template <class S> S &element_state(GlobalElementId id) {
    auto &slot = element_states_[id];
    slot.used = frame_count_;
    if (!slot.value.has_value() || slot.value.type() != typeid(S))
      slot.value = S{};
    return *std::any_cast<S>(&slot.value);
  }

  // Text style inheritance.
  void push_text_style(const TextStyleRefinement &r);
  void pop_text_style();
  const TextStyle &text_style() const { return text_styles_.back(); }

  // Clipping.
  void push_content_mask(const Bounds &b, Corners<float> radii = {});
  // The clip of a box that scrolls along `x` or `y`: what it hides that way is scrolled out,
  // not gone, and its controls stay reachable (the ring scrolls them in).
  void push_scroll_mask(const Bounds &b, bool x, bool y);
  void pop_content_mask();
  Bounds content_mask() const { return masks_.back(); }
  // The part of the window a control may be scrolled into: the content mask, unbounded along
  // the axes of the scrolling boxes around it.
  Bounds reach_mask() const { return reach_masks_.back(); }

  // Hitboxes (prepaint). An element's hitbox is covered by any hitbox inserted after its
  // own subtree that contains the point: elements painted later occlude earlier ones.
  HitboxId insert_hitbox(const Bounds &bounds, bool track_hover = false);
  void end_hitbox_subtree(HitboxId id);
  bool is_hovered(HitboxId id) const;
  Bounds hitbox_bounds(HitboxId id) const { return hitboxes_[id].bounds; }

  // Hover groups (prepaint): the nearest enclosing element of a group name.
  void push_group(const std::string &name, HitboxId hitbox) { groups_.push_back({name, hitbox}); }
  void pop_group() { groups_.pop_back(); }
  HitboxId group_hitbox(const std::string &name) const {
    auto it = std::find_if(groups_.rbegin(), groups_.rend(),
                           [&](const auto &group) { return group.first == name; });
    return it == groups_.rend() ? no_hitbox : it->second;
  }

  // Element records (prepaint).
  size_t begin_record(const ElementId &id, const Bounds &bounds, HitboxId hitbox);
  void end_record();
  void record_text(std::string_view text);

  // Reader descriptions (prepaint), kept only while a reader listens: no cost otherwise.
  bool accessibility_on() const { return access_on_; }
  void begin_access(const Accessibility &about, const Bounds &bounds,
                    const std::optional<FocusHandle> &focus, HitboxId hitbox);
  // `tooltip` names a nameless element that draws no text (an icon button).
  void end_access(const std::function<AnyElement(Window &)> *tooltip);
  // A list that builds only its rows in view tells its reader node (the list or tree around
  // it) how many rows it has, and each row's item its place among them.
  void access_list_rows(std::size_t count);
  void set_access_row(std::optional<std::size_t> row) { access_row_ = row; }
  const AccessTree &access_tree() const { return access_; }
  // A reader's default action: a left click at the middle of what is shown of the node, so
  // that it does what a press does. Refused where the click would land elsewhere: on a node
  // scrolled out of view, or one a modal or a menu covers.
  bool press_access(std::uint32_t node);
  bool focus_access(std::uint32_t node);

  // Keyboard stops (prepaint), recorded in every frame: a stop costs one entry. Returns
  // whether the keyboard's ring is on it, to be drawn.
  // `described`: the element's reader node was just begun, and takes the focus with the ring.
  bool add_keyboard_stop(const Accessibility &about, const Bounds &bounds,
                         const std::optional<FocusHandle> &focus, HitboxId hitbox, bool described);
  // A dialog or a menu: the stops drawn inside it form a layer above the ones before.
  void push_stop_layer() { stop_layers_.push_back(++stop_layer_count_); }
  void pop_stop_layer() { stop_layers_.pop_back(); }
  // A tab list or a tree: its tabs or rows are one Tab stop together.
  void push_stop_group() { stop_groups_.push_back(++stop_group_count_); }
  void pop_stop_group() { stop_groups_.pop_back(); }
  // Inside an element drawn fully transparent: its controls are no stops.
  void push_unseen() { ++unseen_depth_; }
  void pop_unseen() { --unseen_depth_; }
  const std::vector<KeyboardStop> &keyboard_stops() const { return stops_; }
  // The stop the keyboard is on: the one it was last moved to, else the focused text field's.
  std::optional<std::size_t> keyboard_stop() const;
  // Puts the keyboard on a stop of the last frame with its ring drawn; none hides the ring. A
  // press of the mouse hides it too.
  void set_keyboard_stop(std::optional<std::size_t> stop);
  bool keyboard_ring_shown() const { return ring_.has_value(); }
  // The bounds of the control the ring moved to, once, for the scrolling box around it to
  // bring it into view (a tab half cut off by a narrow strip).
  bool ring_to_reveal() const { return ring_reveal_.has_value(); }
  std::optional<Bounds> take_ring_to_reveal() { return std::exchange(ring_reveal_, std::nullopt); }
  // A press of the stop: a click at the middle of what is shown of it.
  bool press_keyboard_stop(std::size_t stop);
  void set_focus_ring_color(Hsla colour) { ring_colour_ = colour; }
  Hsla focus_ring_color() const { return ring_colour_; }

  // Deferred drawing: prepainted and painted after the rest, in priority order.
  void defer_draw(AnyElement element, Point parent_origin, int priority);

  // Paint.
  Scene &paint_scene() { return scene_; }
  void set_cursor(HitboxId hitbox, CursorStyle cursor);
  void set_window_control_area(HitboxId hitbox, WindowControlArea area);
  template <class E>
  void on_mouse_event(std::function<void(const E &, DispatchPhase, Window &)> fn) {
    mouse_listeners_.push_back(
        {typeid(E), [fn = std::move(fn)](const void *e, DispatchPhase p, Window &w) {
           fn(*static_cast<const E *>(e), p, w);
         }});
  }
  void on_key_down(std::function<void(const KeyDownEvent &, DispatchPhase, Window &)> fn);
  void on_action(const ActionType &type,
                 std::function<void(const Action &, DispatchPhase, Window &)> fn);
  void begin_dispatch_node(const KeyContext *context, std::optional<FocusId> focus);
  void end_dispatch_node();
  void handle_input(const FocusHandle &handle, std::shared_ptr<InputHandler> handler);
  InputHandler *input_handler() const { return input_handler_.get(); }
  void set_key_context_defaults(KeyContext c) { default_context_ = std::move(c); }

  // A tooltip to draw this frame at the pointer. A hoverable one, keyed by its owner's state,
  // stays where it first opened and keeps itself up while the pointer is on it.
  // `anchor` is the box the tip belongs to (in window coordinates): a small one is kept clear.
  void set_tooltip(AnyElement tooltip, const void *owner = nullptr, bool hoverable = false,
                   std::optional<Bounds> anchor = std::nullopt);
  // Whether the pointer is on (or on its way to) the hoverable tooltip `owner` showed last frame.
  bool tooltip_holds_pointer(const void *owner) const;

  static constexpr auto double_click_interval = std::chrono::milliseconds(500);
  static constexpr auto chord_timeout = std::chrono::milliseconds(1000);

private:
  struct Hitbox {
    Bounds bounds;
    HitboxId subtree_end = 0;
    bool track_hover = false;
  };
  struct MouseListener {
    std::type_index type;
    std::function<void(const void *, DispatchPhase, Window &)> fn;
  };
  struct DispatchNode {
    size_t parent = ~size_t{0};
    std::optional<KeyContext> context;
    std::optional<FocusId> focus;
    std::vector<std::function<void(const KeyDownEvent &, DispatchPhase, Window &)>> key_listeners;
    std::vector<
        std::pair<const ActionType *, std::function<void(const Action &, DispatchPhase, Window &)>>>
        action_listeners;
  };
  struct StateSlot {
    std::any value;
    uint64_t used = 0;
  };
  struct Deferred {
    AnyElement element;
    Point origin;
    int priority;
    size_t order;
    TextStyle text_style;
  };

  void update_hover(Point position);
  std::vector<HitboxId> hovered_at(Point p) const;
  bool dispatch_mouse(std::type_index type, const void *event);
  bool dispatch_key(const KeyDownEvent &e);
  bool dispatch_actions_along(const std::vector<size_t> &path, const Action &action);
  std::vector<size_t> focused_dispatch_path() const;
  std::vector<KeyContext> context_path(const std::vector<size_t> &path) const;
  void finish_frame();
  void run_deferred();
  void apply_cursor();
  bool handle_window_controls(const MouseDownEvent &e);

  App &app_;
  WindowId id_;
  std::unique_ptr<PlatformWindow> platform_;
  AnyView root_;
  float rem_size_ = 16;

  // Frame.
  layout::Tree tree_;
  AnyElement root_element_;
  Scene scene_;
  std::unordered_set<EntityId> dependencies_;
  bool frame_requested_ = false;
  std::optional<Bounds> ring_reveal_;
  std::vector<std::uint64_t> ring_returns_; // the rings left for a dialog or menu, innermost last
  std::optional<std::uint64_t> ring_revealed_;
  bool animation_only_ = false; // the frame asked for is only an animation's
  bool drawing_ = false;
  uint64_t frame_count_ = 0;
  std::vector<std::function<void()>> next_frame_;
  std::vector<std::function<void()>> deferred_calls_;
  std::vector<GlobalElementId> id_stack_;
  std::unordered_map<GlobalElementId, StateSlot> element_states_;
  std::vector<TextStyle> text_styles_;
  std::vector<Bounds> masks_;
  std::vector<Bounds> reach_masks_;
  std::optional<std::size_t> access_row_;
  std::vector<Hitbox> hitboxes_;
  // The focus of the last frame, and whether the frame drew it.
  std::optional<FocusId> frame_focus_;
  bool frame_focus_drawn_ = true;
  std::function<void(Window &)> key_to_unshown_focus_;
  bool covered(const Bounds &input) const;
  // An element id pushed while it is drawn; its name is kept (as a node) once a record needs it.
  struct PushedId {
    const ElementId *id = nullptr; // none for a child index
    std::uint32_t node = ~0u;
    std::optional<ElementId> owned; // a temporary's id, kept while it is pushed
    const ElementId *name() const { return owned ? &*owned : id; }
  };
  struct IdNode {
    std::uint32_t parent = ~0u;
    std::string name;
  };
  // A record as the frame marks it: its id's node, and its text as a range of `record_texts_`.
  struct Mark {
    std::uint32_t node = ~0u;
    Bounds bounds;
    bool visible = true;
    HitboxId hitbox = no_hitbox;
    std::size_t text_begin = 0, text_end = 0;
  };
  std::uint32_t id_node_of_top();
  std::vector<Mark> marks_;
  std::vector<size_t> open_records_;
  std::vector<PushedId> pushed_ids_;
  std::vector<IdNode> id_nodes_;
  std::string record_texts_;
  mutable std::vector<ElementRecord> records_;
  bool access_on_ = false;
  AccessTree access_;
  std::vector<std::uint32_t> open_access_;
  std::vector<std::size_t> access_text_begin_; // parallel to open_access_
  std::vector<std::size_t> access_first_end_;  // where each one's first text ends
  std::string access_texts_;
  std::vector<std::optional<FocusHandle>> access_focus_; // parallel to access_.nodes
  std::unordered_set<std::uint64_t> access_keys_;
  std::vector<HitboxId> access_hitboxes_; // parallel to access_.nodes
  std::uint64_t stable_key(std::unordered_set<std::uint64_t> &taken);
  bool click_middle(const Bounds &visible, HitboxId own);
  std::vector<KeyboardStop> stops_;
  std::unordered_set<std::uint64_t> stop_keys_;
  std::vector<std::uint32_t> stop_layers_;
  std::uint32_t stop_layer_count_ = 0;
  std::vector<std::uint32_t> stop_groups_;
  std::uint32_t stop_group_count_ = 0;
  std::uint32_t unseen_depth_ = 0;
  std::optional<std::uint64_t> ring_;
  std::optional<std::uint32_t> ring_access_; // the reader node of the ringed stop
  bool pressing_stop_ = false;
  Hsla ring_colour_ = Hsla{0.6f, 0.8f, 0.55f, 1.f};
  mutable bool records_built_ = true;
  std::vector<std::pair<std::string, HitboxId>> groups_;
  std::vector<Deferred> deferred_draws_;
  std::vector<std::pair<HitboxId, CursorStyle>> cursors_;
  std::vector<std::pair<HitboxId, WindowControlArea>> control_areas_;
  std::vector<MouseListener> mouse_listeners_;
  std::vector<DispatchNode> dispatch_nodes_;
  std::vector<size_t> dispatch_stack_;
  KeyContext default_context_ = KeyContext::with_defaults();
  std::shared_ptr<InputHandler> input_handler_;
  std::optional<FocusId> input_owner_;
  AnyElement tooltip_;
  struct ShownTooltip {
    const void *owner = nullptr;
    bool hoverable = false;
    std::optional<Bounds> anchor;
    Point opened_at;
    Point origin;
    Bounds reach; // the tip and the point it opened from
  };
  // Boxes up to this tall (buttons, chips, tabs) are kept clear by their tips.
  static constexpr float tooltip_clear_height = 40;
  ShownTooltip tooltip_request_;
  std::optional<ShownTooltip> tooltip_shown_;
  std::vector<Deferred> deferred_root_keep_;

  // Input state.
  Point mouse_position_{-1, -1};
  std::vector<HitboxId> hovered_;
  bool propagate_ = true;
  bool action_handled_ = false;
  Instant last_down_time_{};
  Point last_down_position_{};
  MouseButton last_down_button_ = MouseButton::left;
  int click_count_ = 0;
  KeystrokeMatcher matcher_;
  uint64_t chord_generation_ = 0;

  // Focus.
  std::optional<FocusId> focused_;
  FocusPath focus_path_;
  std::vector<std::shared_ptr<std::function<void(const FocusChange &, Window &)>>> focus_listeners_;
  std::function<bool(Window &)> should_close_;
};

} // namespace gui
