/*
 * Links the drawing of the git menus with their keyboard handling through one thread-local state.
 * Each frame empties the entry list and registration refills it in call order, so a key acts on
 * the entries registered last. Drawing and key handling must therefore share a thread.
 */
#include "features/git/menu_nav.h"

#include "app/selvor_app.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "shell/focus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace selvor::collection_git {

namespace {

struct Entry {
  std::string id;
  MenuNavHandler handler;
  bool keep_open = false;
};

struct MenuNavState {
  std::vector<Entry> entries;
  std::optional<std::string> highlighted;
  bool active = false;
};

MenuNavState &nav() {
  static thread_local MenuNavState state;
  return state;
}

// The pointer goes into the entry vector, so it holds until the next registration or clear.
const Entry *find(const std::string &id) {
  for (const auto &e : nav().entries)
    if (e.id == id)
      return &e;
  return nullptr;
}

} // namespace

void begin_menu_nav_frame(bool active) {
  auto &s = nav();
  s.entries.clear();
  s.active = active;
  if (!active)
    s.highlighted.reset();
}

void register_menu_nav_entry(const std::string &id, MenuNavHandler handler, bool keep_open) {
  auto &s = nav();
  if (s.active)
    s.entries.push_back({id, std::move(handler), keep_open});
}

bool is_menu_nav_highlighted(std::string_view id) {
  const auto &s = nav();
  return s.active && s.highlighted && *s.highlighted == id;
}

bool select_menu_nav_edge(bool last) {
  auto &s = nav();
  if (s.entries.empty())
    return false;
  s.highlighted = last ? s.entries.back().id : s.entries.front().id;
  return true;
}

bool move_menu_nav_highlight(int delta) {
  auto &s = nav();
  const auto n = static_cast<long>(s.entries.size());
  if (n == 0)
    return false;
  // The start when nothing is highlighted, or the highlighted id is no longer registered: Down
  // takes the first entry, Up the last.
  long index = delta < 0 ? n - 1 : 0;
  if (s.highlighted)
    for (long i = 0; i < n; ++i)
      if (s.entries[static_cast<std::size_t>(i)].id == *s.highlighted) {
        // Wraps at both ends. C++ % keeps the sign, hence the added n: with n = 4, i = 0 and delta
        // = -1, (-1 + 4) % 4 gives 3.
        index = ((i + delta) % n + n) % n;
        break;
      }
  s.highlighted = s.entries[static_cast<std::size_t>(index)].id;
  return true;
}

void clear_menu_nav_highlight() { nav().highlighted.reset(); }

bool handle_menu_nav_key(SelvorApp &app, const MenuNavKey &key, bool menu_open) {
  if (key.control || key.alt || key.platform || !menu_open)
    return false;
  if (key.key == "up" || key.key == "down")
    return move_menu_nav_highlight(key.key == "up" ? -1 : 1);
  if (key.key == "home" || key.key == "end")
    return select_menu_nav_edge(key.key == "end");
  if (key.key != "enter")
    return false;
  auto &s = nav();
  if (!s.highlighted)
    return false;
  const Entry *entry = find(*s.highlighted);
  // The highlighted entry was not registered this frame: Enter is consumed but runs nothing.
  if (!entry)
    return true;
  // The handler may close the menus, which changes the state: run a copy after the lookup.
  const MenuNavHandler handler = entry->handler;
  if (!entry->keep_open) {
    shell::dismiss_overlays(app.shell);
    close_git_menus(panel(app));
  }
  if (handler)
    handler(app);
  return true;
}

} // namespace selvor::collection_git
