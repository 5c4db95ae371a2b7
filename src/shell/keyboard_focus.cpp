#include "shell/keyboard_focus.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "gui/core/entity.h"
#include "gui/window/window.h"
#include "shell/field_kinds.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/main_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::shell {
namespace {

using gui::AccessRole;

bool on_field(const gui::KeyboardStop &stop) { return stop.role == AccessRole::text_field; }

// The stop the keyboard is on. While a field is focused it is the field's: the window's focus
// can stay on the root meanwhile, a field reached by Tab is drawn anew with its input, and a
// ring left on a control since (a click, Ctrl+L) is stale.
std::optional<std::size_t> current_stop(SelvorApp &app, gui::Window &window) {
  const auto at = window.keyboard_stop();
  const FieldId field = app.shell.focus.focused_field;
  if (field.is_none())
    return at;
  const auto &stops = window.keyboard_stops();
  if (const AppTextInput *ti = app_text_input(app))
    if (const auto input = ti->hosted.find(field, field_owners(app))) {
      const gui::FocusId id = input->read().focus_handle.id();
      for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i].focus == id) {
          if (at != i)
            window.set_keyboard_stop(i);
          return i;
        }
    }
  if (at && on_field(stops[*at]))
    return at;
  if (at)
    window.set_keyboard_stop(std::nullopt);
  return std::nullopt;
}

// A press of a stop: a click at its middle, made once the key's handler is done with the app
// (the click's own handlers update it), before the next frame moves anything.
void press_later(gui::Window &window, std::size_t stop, std::function<void()> then = {}) {
  window.defer([&window, key = window.keyboard_stops()[stop].key, then = std::move(then)] {
    const auto &stops = window.keyboard_stops();
    for (std::size_t i = 0; i < stops.size(); ++i)
      if (stops[i].key == key) {
        window.press_keyboard_stop(i);
        break;
      }
    if (then)
      then();
  });
}

std::uint32_t top_layer(const std::vector<gui::KeyboardStop> &stops) {
  std::uint32_t top = 0;
  for (const auto &s : stops)
    top = std::max(top, s.layer);
  return top;
}

// The items of the pop-up menu drawn on top of everything, in order; none when no menu is.
std::vector<std::size_t> open_menu_items(const std::vector<gui::KeyboardStop> &stops) {
  std::vector<std::size_t> items;
  const std::uint32_t top = top_layer(stops);
  for (std::size_t i = 0; top > 0 && i < stops.size(); ++i)
    if (stops[i].layer == top && stops[i].role == AccessRole::menu_item)
      items.push_back(i);
  return items;
}

std::optional<std::size_t> stop_of_key(const std::vector<gui::KeyboardStop> &stops,
                                       std::uint64_t key) {
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (key != 0 && stops[i].key == key)
      return i;
  return std::nullopt;
}

// The menu's chosen item (the current method, the auth in use), else its first or last.
std::size_t menu_entry(const std::vector<gui::KeyboardStop> &stops,
                       const std::vector<std::size_t> &items, bool last) {
  for (std::size_t i : items)
    if (stops[i].selected)
      return i;
  return last ? items.back() : items.front();
}

// Runs `fn` once the frame after the next is begun: the stops it reads are those of the frame a
// press has just changed (a menu opened or closed by it).
void after_next_frame(gui::Window &window, std::function<void(gui::Window &)> fn) {
  window.on_next_frame([&window, fn = std::move(fn)]() mutable {
    window.on_next_frame([&window, fn = std::move(fn)] { fn(window); });
  });
}

// A menu opened from the keyboard takes the keyboard to its chosen item.
void enter_menu_once_drawn(gui::Window &window, std::uint64_t opener) {
  after_next_frame(window, [opener](gui::Window &w) {
    const auto &stops = w.keyboard_stops();
    const auto items = open_menu_items(stops);
    const auto at = w.keyboard_stop();
    if (!items.empty() && at && stops[*at].key == opener)
      w.set_keyboard_stop(menu_entry(stops, items, false));
  });
}

// A menu closed from the keyboard gives it back to the control that opened it, unless what the
// item did put it elsewhere (a dialog, another menu, a field).
void back_to_opener_once_closed(gui::Window &window, std::uint64_t opener) {
  after_next_frame(window, [opener](gui::Window &w) {
    const auto &stops = w.keyboard_stops();
    if (!open_menu_items(stops).empty() || w.keyboard_stop())
      return;
    if (const auto to = stop_of_key(stops, opener); to && stops[*to].layer == top_layer(stops))
      w.set_keyboard_stop(*to);
  });
}

// Up, Down, Home and End among the items of the open menu; from outside it, the first key goes
// to its chosen item (Up and End from the end).
std::optional<std::string> menu_key(SelvorApp &app, gui::Window &window, const std::string &name) {
  const bool up = name == "up", down = name == "down", home = name == "home", end = name == "end";
  if (!(up || down || home || end) || !app.shell.focus.focused_field.is_none())
    return std::nullopt;
  const auto &stops = window.keyboard_stops();
  const auto items = open_menu_items(stops);
  if (items.empty())
    return std::nullopt;
  const auto at = window.keyboard_stop();
  const auto pos = at ? std::find(items.begin(), items.end(), *at) : items.end();
  std::size_t to = 0;
  if (pos == items.end()) {
    // Opened by the pointer: the control showing it expanded opened it.
    app.shell.focus.menu_opener = 0;
    for (const auto &s : stops)
      if (s.expanded.value_or(false) && s.layer < stops[items.front()].layer)
        app.shell.focus.menu_opener = s.key;
    if (at && stops[*at].layer < stops[items.front()].layer)
      app.shell.focus.menu_opener = stops[*at].key;
    to = home ? items.front() : end ? items.back() : menu_entry(stops, items, up);
  } else if (home || end) {
    to = home ? items.front() : items.back();
  } else {
    const std::size_t n = items.size(), i = static_cast<std::size_t>(pos - items.begin());
    to = items[up ? (i + n - 1) % n : (i + 1) % n];
  }
  window.set_keyboard_stop(to);
  return std::string("move_menu_item");
}

// The arrows inside a tab list: to the tab beside, in its row (Left, Right) or its column (Up,
// Down), which Enter or Space then shows.
std::optional<std::string> tab_list_key(gui::Window &window, std::size_t at,
                                        const std::string &name) {
  const bool across = name == "left" || name == "right", back = name == "left" || name == "up";
  if (!across && name != "up" && name != "down")
    return std::nullopt;
  const auto &stops = window.keyboard_stops();
  // The tab beside in the same list (a tab's close button may lie between).
  std::optional<std::size_t> beside;
  for (std::size_t i = at; !beside && (back ? i-- > 0 : ++i < stops.size());)
    if (stops[i].role == AccessRole::page_tab && stops[i].layer == stops[at].layer &&
        stops[i].group == stops[at].group)
      beside = i;
  if (!beside)
    return std::nullopt;
  const std::size_t to = *beside;
  const gui::Bounds &a = stops[at].visible, &b = stops[to].visible;
  const bool in_line =
      across ? std::abs(a.origin.y - b.origin.y) < 1.f : std::abs(a.origin.x - b.origin.x) < 1.f;
  if (!in_line)
    return std::nullopt;
  window.set_keyboard_stop(to);
  return std::string("move_tab");
}

void go_to(SelvorApp &app, gui::Window &window, const AppRef &self, std::size_t stop) {
  window.set_keyboard_stop(stop);
  if (on_field(window.keyboard_stops()[stop])) {
    // As a click would: the field takes the focus (a drawn field gets its input), then, as a
    // tab into a field does elsewhere, its whole text is selected.
    press_later(window, stop, [self] {
      (void)self.update([](SelvorApp &a, gui::Context<SelvorApp> &cx) {
        const FieldId field = a.shell.focus.focused_field;
        if (const auto text = field.is_none() ? std::nullopt : field_model_text(a, field))
          place_focused_caret(a, {!text->empty(), 0, text->size()});
        cx.notify();
      });
    });
    return;
  }
  // Leaving a field saves its edit as a click elsewhere does.
  drop_focus(app.shell);
  app.shell.root_focus.focus(window);
}

} // namespace

void drop_stale_keyboard_ring(SelvorApp &app, gui::Window &window) {
  (void)current_stop(app, window);
}

bool move_keyboard_focus(SelvorApp &app, gui::Window &window, const AppRef &self, bool backwards) {
  const auto from = current_stop(app, window);
  const auto to = gui::next_keyboard_stop(window.keyboard_stops(), from, backwards);
  if (!to)
    return false;
  // From a field to the next: the fields' own walk, which selects the text it reaches.
  if (on_field(window.keyboard_stops()[*to]) && !app.shell.focus.focused_field.is_none() &&
      focus_field_from_keyboard(app, window.app(), backwards, window)) {
    window.set_keyboard_stop(std::nullopt);
    return true;
  }
  go_to(app, window, self, *to);
  return true;
}

std::optional<std::string> keyboard_focus_key(SelvorApp &app, gui::Window &window,
                                              const AppRef &self, const gui::Keystroke &key) {
  const auto &m = key.modifiers;
  if (m.control || m.alt || m.platform || m.function)
    return std::nullopt;
  const std::string &name = key.key;
  if (name == "tab" && app.shell.focus.focused_field.is_none()) {
    if (move_keyboard_focus(app, window, self, m.shift))
      return std::string(m.shift ? "focus_previous_control" : "focus_next_control");
    return std::nullopt;
  }
  if (auto op = menu_key(app, window, name))
    return op;
  if (name == "escape" && app.shell.focus.focused_field.is_none() &&
      !open_menu_items(window.keyboard_stops()).empty()) {
    (void)close_pop_up_menus(app.shell);
    window.set_keyboard_stop(stop_of_key(window.keyboard_stops(), app.shell.focus.menu_opener));
    return std::string("close_menu");
  }
  if (!window.keyboard_ring_shown() || m.shift)
    return std::nullopt;
  const auto at = current_stop(app, window);
  if (!at || on_field(window.keyboard_stops()[*at]))
    return std::nullopt;
  const gui::KeyboardStop stop = window.keyboard_stops()[*at];
  const auto press = [&](std::string op) -> std::optional<std::string> {
    press_later(window, *at);
    return op;
  };
  if (stop.role == AccessRole::page_tab)
    if (auto op = tab_list_key(window, *at, name))
      return op;
  if (name == "space" || name == "enter") {
    if (stop.role == AccessRole::menu_item && stop.layer > 0) {
      press_later(window, *at, [&window, opener = app.shell.focus.menu_opener] {
        back_to_opener_once_closed(window, opener);
      });
      return std::string("choose_menu_item");
    }
    app.shell.focus.menu_opener = stop.key;
    press_later(window, *at,
                [&window, opener = stop.key] { enter_menu_once_drawn(window, opener); });
    return std::string("press_control");
  }
  if (stop.role != AccessRole::tree_item)
    return std::nullopt;
  const auto &stops = window.keyboard_stops();
  if (name == "up" || name == "down") {
    if (const auto row = gui::next_tree_row(stops, *at, name == "up"))
      window.set_keyboard_stop(*row);
    return std::string("move_tree_row");
  }
  if (name == "home" || name == "end") {
    // The first or the last row of the tree. The tree draws only the rows near its view, so
    // it is scrolled to that end first and the ring goes to the end row once it is drawn.
    const bool home = name == "home";
    auto &list = app.sidebar.collections_list;
    if (list.item_count() > 0)
      list.scroll_to(home ? 0 : list.item_count() - 1);
    std::size_t to = *at;
    while (const auto row = gui::next_tree_row(stops, to, home))
      to = *row;
    window.set_keyboard_stop(to);
    window.refresh();
    after_next_frame(window, [home, layer = stop.layer](gui::Window &w) {
      const auto &now = w.keyboard_stops();
      std::optional<std::size_t> end;
      for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].role == AccessRole::tree_item && now[i].layer == layer && (!end || !home))
          end = i;
      if (end)
        w.set_keyboard_stop(*end);
    });
    return std::string("move_tree_row");
  }
  if (name == "right" || name == "left") {
    // A collapsed row expands, an expanded one collapses; a request's row has nothing to do.
    if (stop.expanded && *stop.expanded == (name == "left"))
      return press(name == "right" ? "expand_tree_row" : "collapse_tree_row");
    // Left on a child goes to its parent: the nearest row above indented less.
    if (name == "left")
      for (std::size_t i = *at; (i = gui::next_tree_row(stops, i, true).value_or(*at)) != *at;)
        if (stops[i].visible.origin.x < stop.visible.origin.x - 0.5f) {
          window.set_keyboard_stop(i);
          return std::string("move_to_parent_row");
        }
    return std::string("tree_row_unchanged");
  }
  return std::nullopt;
}

bool move_between_panes(SelvorApp &app, gui::Window &window, const AppRef &self, bool backwards) {
  static constexpr std::array<std::string_view, 5> panes{
      "sidebar-tab-", "method-selector", "response-tab-", "env-tab-", "shared-scripts-chip"};
  const auto &stops = window.keyboard_stops();
  const std::uint32_t top = top_layer(stops);
  // Each pane's first stop: its chosen one where it has several (a tab list).
  std::vector<std::size_t> anchors;
  for (std::string_view pane : panes) {
    std::optional<std::size_t> to;
    for (const auto &e : window.elements())
      if (e.hitbox != gui::no_hitbox && e.id.starts_with(pane))
        for (std::size_t i = 0; i < stops.size(); ++i)
          if (stops[i].hitbox == e.hitbox && stops[i].layer == top &&
              (!to || (stops[i].selected && !stops[*to].selected)))
            to = i;
    if (to)
      anchors.push_back(*to);
  }
  std::sort(anchors.begin(), anchors.end());
  if (anchors.empty())
    return false;
  const std::size_t n = anchors.size();
  const auto at = current_stop(app, window);
  // The pane the keyboard is in: the last whose first stop lies at or before it.
  std::optional<std::size_t> in;
  for (std::size_t p = 0; at && p < n; ++p)
    if (anchors[p] <= *at)
      in = p;
  std::size_t to = 0;
  if (!in)
    to = backwards ? n - 1 : 0;
  else if (backwards)
    to = anchors[*in] == *at ? (*in + n - 1) % n : *in;
  else
    to = (*in + 1) % n;
  go_to(app, window, self, anchors[to]);
  return true;
}

namespace {

// The stop of the element whose id is `id` (or begins so): the selected one of several.
std::optional<std::size_t> stop_of_element(gui::Window &w, std::string_view id, bool prefix) {
  const auto &stops = w.keyboard_stops();
  std::optional<std::size_t> to;
  for (const auto &e : w.elements())
    if (e.hitbox != gui::no_hitbox && (prefix ? e.id.starts_with(id) : e.id == id))
      for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i].hitbox == e.hitbox && (!to || (stops[i].selected && !stops[*to].selected)))
          to = i;
  return to;
}

} // namespace

void ring_on_element_once_drawn(gui::Window &window, std::string id_prefix) {
  after_next_frame(window, [id_prefix = std::move(id_prefix)](gui::Window &w) {
    if (const auto to = stop_of_element(w, id_prefix, true))
      w.set_keyboard_stop(*to);
  });
}

void take_keyboard_request(SelvorApp &app, gui::Window &window) {
  std::string id = std::exchange(app.shell.focus.keyboard_to, {});
  if (id.empty() || !window.keyboard_ring_shown())
    return;
  // This frame draws what the request's action changed: its stops are there at the next.
  window.on_next_frame([&window, id = std::move(id)] {
    if (window.keyboard_ring_shown() && !window.keyboard_stop())
      if (const auto to = stop_of_element(window, id, false))
        window.set_keyboard_stop(*to);
  });
}

bool act_on_focused_row(SelvorApp &app, gui::Window &window, const AppRef &self,
                        std::function<void(SelvorApp &)> then) {
  const auto at = current_stop(app, window);
  if (!window.keyboard_ring_shown() || !at ||
      window.keyboard_stops()[*at].role != AccessRole::tree_item)
    return false;
  const std::uint64_t row = window.keyboard_stops()[*at].key;
  app.shell.focus.menu_opener = row;
  window.defer([&window, self, row, then = std::move(then)] {
    const auto &stops = window.keyboard_stops();
    const auto i = stop_of_key(stops, row);
    if (!i)
      return;
    const gui::Bounds b = stops[*i].visible;
    const gui::Point mid{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    const gui::Point back = window.mouse_position();
    window.dispatch(gui::MouseMoveEvent{mid, std::nullopt, {}});
    window.dispatch(gui::MouseDownEvent{gui::MouseButton::right, mid, {}, 1});
    window.dispatch(gui::MouseUpEvent{gui::MouseButton::right, mid, {}, 1});
    if (back.x < 0)
      window.dispatch(gui::MouseExitEvent{});
    else
      window.dispatch(gui::MouseMoveEvent{back, std::nullopt, {}});
    if (then)
      (void)self.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
        then(a);
        cx.notify();
      });
    // The press hid the ring: it is the keyboard's still.
    window.set_keyboard_stop(stop_of_key(window.keyboard_stops(), row));
    enter_menu_once_drawn(window, row);
  });
  return true;
}

bool welcome_page_shown(const SelvorApp &app) {
  return ui::main_page(app) == ui::MainPage::onboarding;
}

bool drop_covered_field(SelvorApp &app) {
  const FieldId field = app.shell.focus.focused_field;
  if (field.is_none() || !welcome_page_shown(app) || !field_kind_row(field.kind).request_scoped)
    return false;
  drop_focus(app.shell);
  return true;
}

bool acts_on_request_page(std::string_view action) {
  static constexpr std::array<std::string_view, 3> held{"selvor::NewRequest", "selvor::FocusUrl",
                                                        "selvor::SendRequest"};
  return std::find(held.begin(), held.end(), action) != held.end();
}

} // namespace selvor::shell
