#pragma once

#include "domain/git/picker_rows.h"
#include "gui/window/input_event.h"
#include "input/field_id.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The branch and stash picker: query and selection per tab, rows kept by key across refreshes,
// and what confirming, deleting and dropping start.
namespace selvor::collection_git {

struct GitPanelState;

void open_git_picker(SelvorApp &app, std::size_t tab, bool modal);
// Gives the focus back to the field that had it when the picker opened.
void close_git_picker(SelvorApp &app);
void dismiss_git_picker(SelvorApp &app);
// The git panel's branch button: the picker opens as its popover, or closes.
void toggle_panel_branch_picker(SelvorApp &app);
// A press on the picker's card: the query field takes the keyboard.
void focus_picker_query(SelvorApp &app);
// The query field asks for the focus.
void focus_picker_field(SelvorApp &app, FieldId field);
// Every frame: a new query keeps the place, a refresh keeps the selected row.
void update_picker_query(SelvorApp &app, bool force_held);
void switch_picker_tab(SelvorApp &app, std::size_t tab);
void move_picker_selection(SelvorApp &app, std::int64_t step);
void select_picker_edge(SelvorApp &app, bool last);

// The local and remote branches, else the quick list of local branch names.
std::vector<git::BranchRef> picker_branch_source(const GitPanelState &git);
std::shared_ptr<const std::vector<git::PickerRow>> matched_branch_rows(SelvorApp &app);
std::shared_ptr<const std::vector<git::StashRow>> matched_stashes(SelvorApp &app);
std::size_t picker_selected_index(SelvorApp &app);
std::optional<std::string> picker_row_key(SelvorApp &app, std::size_t index);

void confirm_picker_selection(SelvorApp &app, bool secondary);
// Trimmed, spaces made dashes and checked against the name rules before git sees it.
void create_picker_branch(SelvorApp &app, std::string_view name, bool from_default_branch);
void delete_picker_branch(SelvorApp &app, std::size_t index, bool force);
void drop_picker_stash(SelvorApp &app, std::size_t stash_index);

// The stash row buttons: Pop closes the picker first; Drop leaves it open.
void pop_picker_stash(SelvorApp &app, std::size_t stash_index);
void view_picker_stash(SelvorApp &app, std::size_t stash_index);
// 0 all, 1 local, 2 remote; closes the filter menu.
void set_picker_branch_filter(SelvorApp &app, std::uint8_t filter);
void toggle_picker_filter_menu(SelvorApp &app);
// The branch new branches can be based on: (name, revision).
std::optional<std::pair<std::string, std::string>> picker_default_branch(const GitPanelState &git);

// The picker's keys while it is open (tabs, confirming, deleting, dropping, viewing); the name
// of what the key did, or none.
std::optional<std::string_view> handle_picker_key(SelvorApp &app, const gui::KeyDownEvent &e);

// "Ctrl-Enter", "Alt-Backspace".
std::string picker_key_hint_text(bool ctrl, bool alt, bool shift, bool platform,
                                 std::string_view key);

} // namespace selvor::collection_git
