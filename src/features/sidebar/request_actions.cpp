/*
 * Carries out what a press, hover or menu in the sidebar asks for, changing `SelvorApp` in place.
 * Opening a request looks it up by id, copies it, loads the copy into a tab and then marks it as
 * the selected row. Changes to the history, the favorites, the folded headers or the shown view
 * are followed by `save_profile`; hover, scrollbar, resize and menu changes are not.
 * `selected_request` and `pressed_header` are shared by these paths: opening a request clears the
 * pressed header, and removing the selected request clears the selection.
 */
#include "features/sidebar/request_actions.h"
#include "features/environments/environments.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "features/history/history.h"
#include "features/request/request.h"
#include "features/sidebar/tree_edits.h"
#include "shell/animations.h"
#include "shell/focus.h"
#include "shell/panel_widths.h"
#include "shell/scrollbar_fade.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"

#include <algorithm>

namespace selvor::sidebar {

namespace {

// `request` and `opened_with` get the same value, so a tab starts out with no difference between
// them. The ids are set before the stored response is shown, and `last_response` is read only
// after that call.
void load_into(SelvorApp &app, shell::RequestTab &tab, const RequestItem &item,
               const std::optional<std::string> &collection) {
  tab.request = item.request;
  tab.collection_id = collection;
  tab.saved_request_id = item.id;
  tab.response_id = item.response_id;
  tab.opened_with = item.request;
  storage::show_stored_response(app, tab);
  shell::unfold_response_rows(app.shell);
  if (tab.last_response)
    send::remember_last_response_if_unknown(app, collection, item.id, *tab.last_response);
}

// A request opened from its row is the node in hand again: F2 renames it, not a header
// pressed before.
void select_request(SelvorApp &app, const std::string &id) {
  app.sidebar.selected_request = id;
  app.sidebar.pressed_header.reset();
}

// Removing some other row leaves the selection as it is.
void forget_selected(SelvorApp &app, const std::string &id) {
  if (app.sidebar.selected_request == id)
    app.sidebar.selected_request.reset();
}

} // namespace

// The first match wins, and null means that no list has the id. A result from the history or the
// favorites points at the list's own element, so it must not be kept across a change to that list.
const RequestItem *find_sidebar_request(const SelvorApp &app, const std::string &id) {
  for (const auto &r : app.history)
    if (r.id == id)
      return &r;
  for (const auto &r : app.favorites)
    if (r.id == id)
      return &r;
  for (const auto &c : app.collections())
    if (const RequestItem *r = find_request_in_tree(c.items, id))
      return r;
  return nullptr;
}

// Looks only in the collections, whereas `find_sidebar_request` tries the history and favorites
// first. An id found in the history alone therefore gives an item with no collection.
std::optional<std::string> collection_of_request(const SelvorApp &app, const std::string &id) {
  return owning_collection_id(app.collections(), id);
}

// Tries three ways in turn: bring forward a tab that already holds the request, open a new tab
// when the active one has unsaved edits, or load into the tab at hand. An unknown id changes
// nothing.
void open_request_in_active_tab(SelvorApp &app, const std::string &id) {
  const RequestItem *item = find_sidebar_request(app, id);
  if (!item)
    return;
  auto collection = collection_of_request(app, id);
  const auto &active = shell::active_request_tab(app.shell);
  // The tab handed back counts as open only when its id is the active id; both unsaved-edits
  // checks below depend on this.
  const bool active_is_open = active.id == app.shell.tabs.active_request_tab_id;
  // One request, one tab: a tab that holds it already comes to the front with its own edits,
  // unless it is the active tab with nothing to lose, which loads the request afresh.
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.saved_request_id == id && t.collection_id == collection &&
        !(active_is_open && t.id == active.id && !shell::tab_has_unsaved_edits(app, t))) {
      shell::activate_request_tab(app.shell, t.id);
      select_request(app, id);
      app.shell.tabs.active_runner_id.reset();
      shell::focus_active_tab(app.shell);
      return;
    }
  // The active tab is reused only when nothing of it would be lost.
  if (active_is_open && shell::tab_has_unsaved_edits(app, active))
    return open_request_tab(app, id);
  // Taken by value before any tab call, so that loading does not depend on `item` still pointing
  // at a live element.
  RequestItem copy = *item;
  if (app.shell.tabs.request_tabs.empty())
    shell::new_request_tab(app.shell);
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  // Tabs may exist with none of them active, for instance behind a page in front; the first tab is
  // then made active and used. An empty list was given a tab just above, as `front()` needs one.
  if (!tab) {
    shell::activate_request_tab(app.shell, app.shell.tabs.request_tabs.front().id);
    tab = shell::active_request_tab_mut(app.shell);
  }
  if (tab)
    load_into(app, *tab, copy, collection);
  select_request(app, id);
  // A page in front (a runner, the Git Graph, the changes or extensions) would hide the tab
  // the click just filled: the tab comes to the front.
  if (tab)
    shell::activate_request_tab(app.shell, tab->id);
  app.shell.tabs.active_runner_id.reset();
  shell::focus_active_tab(app.shell);
}

// Adds a new tab on each call, even if another tab holds the request already; the search for an
// open tab is done only in `open_request_in_active_tab`.
void open_request_tab(SelvorApp &app, const std::string &id) {
  const RequestItem *item = find_sidebar_request(app, id);
  if (!item)
    return;
  RequestItem copy = *item;
  auto collection = collection_of_request(app, id);
  shell::new_request_tab(app.shell);
  if (shell::RequestTab *tab = shell::active_request_tab_mut(app.shell))
    load_into(app, *tab, copy, collection);
  select_request(app, id);
}

void remove_history_request(SelvorApp &app, const std::string &id) {
  std::erase_if(app.history, [&](const RequestItem &r) { return r.id == id; });
  forget_selected(app, id);
  save_profile(app);
}

void remove_favorite(SelvorApp &app, const std::string &id) {
  std::erase_if(app.favorites, [&](const RequestItem &r) { return r.id == id; });
  forget_selected(app, id);
  save_profile(app);
}

void toggle_expanded(SelvorApp &app, const std::string &id) {
  // `erase` tells whether the id was there: a present id is now folded, an absent one is inserted.
  // Two calls bring back the first state.
  if (!app.expanded_collections.erase(id))
    app.expanded_collections.insert(id);
  save_profile(app);
}

void press_header(SelvorApp &app, const RenameTarget &node) {
  // The press lands outside the open rename's field, which keeps the focus: the rename ends as
  // it does when the focus leaves it.
  if (app.sidebar.rename)
    commit_rename(app);
  // Remembers the request selected at the time of the press along with the node. `select_request`
  // drops the record again when a request is opened.
  app.sidebar.pressed_header = SidebarState::PressedHeader{node, app.sidebar.selected_request};
  toggle_expanded(app, node.id);
}

void select_sidebar_view(SelvorApp &app, int view) {
  auto v = static_cast<SidebarView>(view);
  // Choosing the view already shown writes no profile.
  if (app.sidebar_view != v) {
    app.sidebar_view = v;
    save_profile(app);
  }
}

void hover_sidebar_row(SelvorApp &app, const std::string &id, bool over, gui::Instant now) {
  shell::set_sidebar_row_hover(app.shell, id, over, now);
}

bool dismiss_sidebar_hover_card(SelvorApp &app, gui::Instant now) {
  auto &anim = app.shell.animations;
  float t = shell::eased_record_value(anim.sidebar_list_hover, now, shell::indicator_duration)[0];
  // False only when no row is hovered and the fade has run out. With the row already cleared but
  // the fade at 0.4, the card is still visible, so it is reset below and the result is true.
  if (anim.sidebar_hover_row.empty() && t <= 0)
    return false;
  anim.sidebar_hover_row.clear();
  // A fresh record drops the rest of the fade, so the card does not linger while the rows move.
  anim.sidebar_list_hover = {};
  return true;
}

bool show_sidebar_scrollbar(SelvorApp &app, bool inside, gui::Instant now, bool animations) {
  constexpr auto slot = static_cast<std::size_t>(layout::ScrollbarFadeSlot::sidebar);
  return layout::set_scrollbar_visible(app.shell.animations.scrollbar_fades[slot], inside, now,
                                       animations);
}

void start_sidebar_resize(SelvorApp &app, float x) {
  layout::start_panel_drag(app.layout, layout::PanelDragKind::sidebar, x);
  // Must follow `start_panel_drag`, since `panel_drag` is dereferenced here and needs to hold a
  // drag.
  app.layout.panel_drag->mirrored = false;
  app.layout.sidebar_collapsed = false;
}

void open_collections_area_menu(SelvorApp &app, gui::Point at) {
  app.shell.overlays.collections_menu_open = true;
  app.shell.overlays.collections_menu_position = at;
  // The context menus of collections, folders and requests are closed, so that this menu does not
  // stand beside one of them; the highlight goes back to the first entry.
  app.shell.menus.collection_context_menu.reset();
  app.shell.menus.folder_context_menu.reset();
  app.shell.menus.request_context_menu.reset();
  app.shell.menus.menu_highlight = 0;
}

void focus_sidebar_field(SelvorApp &app, const FieldId &field) {
  shell::focus_field(app.shell, field);
}

} // namespace selvor::sidebar
