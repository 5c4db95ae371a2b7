#pragma once

#include "domain/git/co_authors.h"
#include "features/git/git_repository_services.h"
#include "gui/core/entity.h"
#include "gui/geometry/geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace selvor {
struct SelvorApp;
}

// What the git panel's listeners do to the window around the panel: each closes what the
// press leaves behind, then changes the panel.
namespace selvor::collection_git {

// The tab, every overlay closed.
void choose_panel_tab(SelvorApp &app, bool history);
// Each popover of the panel opens closing the overlays, or closes when it was open.
void toggle_stage_menu(SelvorApp &app);
void toggle_commit_menu(SelvorApp &app);
// Opens the remote menu at the button pressed (the panel's or the diff page's), or closes it.
void toggle_remote_menu(SelvorApp &app, bool in_diff_page = false);
void toggle_view_options(SelvorApp &app);
void toggle_target_menu(SelvorApp &app);
// The collection the panel works on, the menu closed.
void choose_git_target(SelvorApp &app, const std::string &collection_id);
// A row of a git menu is chosen: the overlays and the git menus close.
void close_menus_for_choice(SelvorApp &app);
// The person's trailer added to the message, the list closed.
void choose_co_author(SelvorApp &app, const git::CoAuthor &person);
// The commit message in the modal, with the focus.
void open_commit_modal(SelvorApp &app);
// The commit modal's Commit: the commit starts and the modal closes.
void commit_from_modal(SelvorApp &app);
// The inline editor grows or shrinks back, keeping the focus.
void toggle_commit_editor_size(SelvorApp &app);
// The output log of the last remote operation, when there is one.
void show_remote_log(SelvorApp &app);
// A press on the panel's inner edge starts its resize; docked right it grows leftwards.
void start_panel_resize(SelvorApp &app, float x, bool docked_right);
// A file's menu, or the panel's menu (of one folder when given), at the pointer.
void open_entry_menu(SelvorApp &app, const std::string &path, gui::Point at);
void open_panel_menu(SelvorApp &app, std::optional<std::pair<std::string, std::string>> folder,
                     gui::Point at);
// A history row is chosen: it is selected, the focus leaves any field and its diff opens.
void open_history_commit(SelvorApp &app, std::size_t index, const std::string &sha,
                         const std::string &subject);

// A redraw once a background read has stored its result; nothing when the app is gone.
void redraw_app(const gui::WeakEntity<SelvorApp> &self);

} // namespace selvor::collection_git
