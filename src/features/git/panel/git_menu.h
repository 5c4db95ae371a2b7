#pragma once

#include "components/click.h"
#include "domain/records/git_panel_prefs.h"
#include "features/git/git_menus.h"
#include "features/git/graph/git_graph_state.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}
namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git {

// One row of a git menu.
struct OptionRow {
  enum class Kind : std::uint8_t { check = 1, action = 2 };
  enum class State : std::uint8_t { enabled, disabled, section, separator, submenu };
  std::optional<std::string> icon;
  std::string id;
  std::string label;
  std::vector<std::string> key_hints;
  std::optional<std::string> description;
  Kind kind = Kind::action;
  bool checked = false;
  State state = State::enabled;
  std::function<void(SelvorApp &)> handler;
  // Choosing the row leaves its menu open.
  bool keep_open = false;
  // A submenu row: its rows, shown while `submenu_open`, and what records a press's new
  // open state.
  std::vector<OptionRow> submenu;
  float submenu_width = 160;
  // The tallest the submenu's list grows before it scrolls; none while unknown.
  std::optional<float> submenu_max_height;
  bool submenu_open = false;
  std::function<void(SelvorApp &, bool)> on_submenu;
};

// The menu card with its rows; choosing an enabled row closes the git menus (unless the
// menu keeps itself open) and then runs the row's handler. Enabled rows register with the
// menus' keyboard; the highlighted one is lit, and a row's description shows in a card beside
// it (on its left, or its right with `details_right`) while it is lit or under the pointer.
gui::Div option_menu(const std::vector<OptionRow> &rows, bool keep_open, std::string menu_id,
                     const GitColors &c, const GitUpdate &update, bool details_right = false);

// The rows of the commit options menu: Amend (only with a last commit), Signoff, Skip Hooks.
std::vector<OptionRow> commit_menu_rows(const collection_git::GitPanelState &git);
gui::Div commit_menu(const collection_git::GitPanelState &git, const GitColors &c,
                     const GitUpdate &update);
// The changes menu: the stage menu of the summary bar (the whole status) and the panel menu
// of the changes list (the whole list or one folder).
std::vector<OptionRow> changes_menu_entries(const collection_git::ChangesMenuState &state);
// The stage menu shows the state of the whole status.
gui::Div stage_menu(const collection_git::ChangesMenuState &state, const GitColors &c,
                    const GitUpdate &update);
// The menu of one changed file; none while no status entry has the path.
std::optional<std::vector<OptionRow>> entry_menu_rows(const collection_git::GitPanelState &git,
                                                      const std::string &path);
// The entry or the panel menu, anchored at the pointer; none when neither is drawn. The panel
// menu shows `panel_menu`, the state of its scope.
std::optional<gui::AnyElement>
changes_context_menu(const collection_git::GitPanelState &git,
                     const std::optional<collection_git::ChangesMenuState> &panel_menu,
                     const GitColors &c, const GitUpdate &update);
// The state the panel menu shows while it is open, else none.
std::optional<collection_git::ChangesMenuState> panel_menu_state(const SelvorApp &app);

// The menu of one commit, opened on a history row, a tag chip or a Git Graph row.
std::vector<OptionRow> history_menu_rows(const collection_git::CommitMenu &target);
// Its submenu stops at three quarters of `window_height`.
std::optional<gui::AnyElement> history_menu(const collection_git::GitPanelState &git,
                                            const GitColors &c, const GitUpdate &update,
                                            float window_height);

// The remote button's menu and its second view that picks a remote.
std::vector<OptionRow> remote_menu_rows(bool has_remotes);
std::vector<OptionRow> remote_pick_rows(std::string_view verb,
                                        const std::vector<std::string> &remotes);
gui::Div render_remote_menu(const collection_git::GitPanelState &git, const GitColors &c,
                            const GitUpdate &update);

// List or tree, sort order and grouping of the changes list.
std::vector<OptionRow> view_options_rows(bool tree_view, bool sort_by_name, GitGroupBy group_by);
gui::Div render_view_options_menu(const GitPanelPrefs &prefs, const GitColors &c,
                                  const GitUpdate &update);

inline constexpr float co_author_picker_width = 240;
// The recent authors, each a trailer `message` holds (checked) or not.
gui::Div co_author_picker(const collection_git::GitPanelState &git, const std::string &message,
                          const GitColors &c, const GitUpdate &update);

// The two halves of a split button in one frame, with its menu above it while open.
gui::Div split_button(gui::Div main, gui::Div chevron, const GitColors &c,
                      std::optional<gui::AnyElement> menu_above);
// The main half of a split button, `main` with its id and accessible name: one 12 px line, square
// on the side it shares with the chevron; `live` gives it the pointer's hover and press.
gui::Div split_main(gui::Div main, gui::Hsla text_color, std::string tooltip, bool live,
                    const GitColors &c);
// The chevron half of a split button; its id is the main part's followed by "-menu", `name`
// what a reader hears of it.
gui::Div split_chevron(std::string id, std::string name, bool open, const GitColors &c,
                       std::function<void(gui::Window &)> on_press, components::Acts acts);

} // namespace selvor::ui::git
