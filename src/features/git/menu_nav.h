#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

// The keyboard of the git menus: the entries register anew every frame while they are drawn;
// Up, Down, Home and End move a highlight kept by the entry's id, Enter runs it.
namespace selvor::collection_git {

using MenuNavHandler = std::function<void(SelvorApp &)>;

// Start of a frame: the entries of the last frame go; without an open menu so does the
// highlight.
void begin_menu_nav_frame(bool active);
void register_menu_nav_entry(const std::string &id, MenuNavHandler handler, bool keep_open);
bool is_menu_nav_highlighted(std::string_view id);
bool select_menu_nav_edge(bool last);
bool move_menu_nav_highlight(int delta);
void clear_menu_nav_highlight();

struct MenuNavKey {
  std::string_view key;
  bool control = false, alt = false, platform = false;
};
// Consumes Up, Down, Home, End and Enter while `menu_open`; Enter runs the highlighted entry,
// closing the git menus first unless the entry keeps them open.
bool handle_menu_nav_key(SelvorApp &app, const MenuNavKey &key, bool menu_open);

} // namespace selvor::collection_git
