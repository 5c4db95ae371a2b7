#pragma once

#include "domain/git/graph_lanes.h"
#include "features/git/graph/git_graph_state.h"
#include "gui/exec/clock.h"
#include "gui/keymap/keystroke.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The Git Graph page and the History tab: selection and keys, the message search, columns and
// drags, the commit detail, Path History, reveal and the commit menu.
namespace selvor::collection_git {

struct GitPanelState;

enum class CommitList : std::uint8_t { none, graph, history };

// Closes the panel's menus and popovers before an action.
void close_git_menus(GitPanelState &git);
// The same but the picker: what every operation and every dismissal of the overlays closes.
void close_git_popovers(GitPanelState &git);
bool any_git_popover_open(const GitPanelState &git);

bool graph_page_in_front(const SelvorApp &app);
// The list the selection keys move, whatever has the text focus.
CommitList selection_commit_list(const SelvorApp &app);
// The list that has the keyboard: no text field focused, nothing of the panel open over it.
CommitList keyboard_commit_list(const SelvorApp &app);

// `key` as the keymap names it ("home", "f3", "c"); true when the key was taken.
bool graph_list_key(SelvorApp &app, std::string_view key, const gui::Modifiers &mods);
void move_commit_selection(SelvorApp &app, std::int64_t step);
// "Load more commits": 400 rows more, read at once.
void load_more_graph_commits(SelvorApp &app);
// The row becomes the graph's selection, scrolled to, its detail loading.
void select_graph_row(SelvorApp &app, std::size_t row);
// A press on the list's row: the text focus goes and the row is selected; `open_diff` (a double
// click) opens its commit's diff as well.
void press_graph_row(SelvorApp &app, std::size_t row, bool open_diff, const std::string &sha,
                     const std::string &subject);
// Reads the selected row's detail in the background; it is applied only while that row is
// still the selected one.
void load_graph_commit_detail(SelvorApp &app);
// Reads the commit pages' host of the repository in the background; a link read for another
// repository goes at once.
void read_hosting_link(SelvorApp &app);

std::vector<std::size_t> graph_search_matches(const GitGraphState &graph);
void refresh_search_matches(GitPanelState &git);
// The search works on the text of the page's field, which takes the focus when asked.
void follow_graph_search_field(SelvorApp &app);
void run_graph_search(SelvorApp &app);
void select_search_match(SelvorApp &app, bool forward);
void close_graph_search(SelvorApp &app);

void toggle_graph_column(GitGraphState &graph, std::size_t column);
// The page's listeners: the search's case toggle, the header's columns menu (opened over the
// other popovers, a choice closes it), and a column divider taken at `x`.
void toggle_graph_match_case(SelvorApp &app);
void open_graph_columns_menu(SelvorApp &app);
void choose_graph_column(SelvorApp &app, std::size_t column);
void start_graph_column_drag(SelvorApp &app, std::size_t column, std::size_t next, float x);
void drag_graph_divider(GitGraphState &graph, float x);
void toggle_detail_folder(GitGraphState &graph, const std::string &folder);
void open_commit_on_host(SelvorApp &app, const std::string &sha);

// The selected graph row's sha to the clipboard; nothing without a selection.
void copy_selected_commit_sha(SelvorApp &app);
// A copy button of the commit detail: the text to the clipboard, marked as copied for 2 s.
void copy_commit_detail_value(SelvorApp &app, const std::string &what, const std::string &text);
// Records the copy and asks for a frame when its 2 s are over.
void mark_copied(SelvorApp &app, const std::string &what);
inline constexpr auto copied_mark_duration = std::chrono::seconds(2);
// The copied look of the detail's "sha" and "email" buttons: 2 whole seconds from the copy.
bool copied_recently(const GitGraphState &graph, std::string_view kind, gui::Instant now);

// The Git Graph's keys while its search field has the focus (Enter, Up, Down, Escape) or no
// field has it (the list's keys); true when the key was taken.
bool handle_graph_key(SelvorApp &app, const gui::Keystroke &key);

void open_git_graph_page(SelvorApp &app);
// The git panel's Git Graph button: the whole graph, leaving a Path History.
void open_graph_from_history_button(SelvorApp &app);
// Brings an open Git Graph tab to the front; nothing when it is closed.
void show_git_graph_page(SelvorApp &app);
void close_git_graph_page(SelvorApp &app);
void open_path_history(SelvorApp &app, const std::string &path);
void reveal_commit_in_graph(SelvorApp &app, const std::string &sha);

void open_commit_menu(SelvorApp &app, CommitMenu menu);
void open_selected_commit_menu(SelvorApp &app);

// A new target: the search, the filter and the detail go; the layout stays.
void reset_graph_state(GitPanelState &git);
// Fresh rows from a graph read: lanes, matches and a waiting reveal follow them.
void install_graph_rows(GitPanelState &git, std::vector<git::GraphCommit> rows,
                        std::vector<git::GraphRow> lanes);

} // namespace selvor::collection_git
