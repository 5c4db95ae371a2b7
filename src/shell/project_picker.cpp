/*
 * Runs the project picker: opening and closing it, listing and filtering projects, moving the
 * selection, and switching or closing the project. The list is not stored but rebuilt by
 * collection_picker_ids from the current project, the recent ids and the search text. The
 * selection is an index into that list, so moving and confirming rebuild it the same way. Opening
 * resets the query, selection and scroll position.
 */
#include "shell/project_picker.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "features/sidebar/sidebar.h"
#include "shell/focus.h"
#include "shell/switchers.h"

#include <algorithm>
#include <filesystem>

namespace selvor::shell {

namespace {

const LibraryCollection *collection_of(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// The text is lower-cased here but the query is not, so callers must pass it already lower-cased.
bool contains(const std::string &text, const std::string &query) {
  return unicode_lower(text).find(query) != std::string::npos;
}

// The picker closes with its query emptied and its search unfocused.
void close_picker(ShellState &s) {
  s.overlays.project_picker_open = false;
  s.field_texts[FieldKind::ProjectPickerSearch].clear();
  s.project_picker_selected = 0;
  // Focus that has already moved to another field is left alone.
  if (s.focus.focused_field == field(FieldKind::ProjectPickerSearch))
    drop_focus(s);
}

} // namespace

void remember_recent_project(SelvorApp &app, const std::string &id) {
  auto &recent = app.shell.recent_projects;
  // Erasing before inserting keeps ids unique: [a, b, c] with c remembered becomes [c, a, b].
  // Beyond the limit, the oldest ids drop off the end.
  std::erase(recent, id);
  recent.insert(recent.begin(), id);
  if (recent.size() > recent_projects_kept)
    recent.resize(recent_projects_kept);
}

std::vector<std::string> collection_picker_ids(const SelvorApp &app) {
  std::vector<std::string> ids;
  if (app.project_collection_id)
    ids.push_back(*app.project_collection_id);
  // The current project stays first. Recent ids that repeat it or whose collection is gone are
  // skipped here but remain in the recent list.
  for (const auto &id : app.shell.recent_projects)
    if (std::find(ids.begin(), ids.end(), id) == ids.end() && collection_of(app, id))
      ids.push_back(id);
  auto q = app.shell.field_texts.find(FieldKind::ProjectPickerSearch);
  const std::string query =
      unicode_lower(trim_unicode(q == app.shell.field_texts.end() ? "" : q->second));
  if (query.empty())
    return ids;
  std::erase_if(ids, [&](const std::string &id) {
    const LibraryCollection *c = collection_of(app, id);
    if (!c)
      return true;
    // The last part of the path is searched too, so "/work/api" is found by "api". A path ending
    // in a slash has an empty filename and leaves just the name to match.
    const std::string folder = std::filesystem::path(c->linked_path).filename().string();
    return !contains(c->name, query) && !(!folder.empty() && contains(folder, query));
  });
  return ids;
}

void toggle_project_picker(SelvorApp &app) {
  ShellState &s = app.shell;
  if (s.overlays.project_picker_open) {
    close_picker(s);
    return;
  }
  if (!app.project_collection_id)
    return;
  close_switchers(s);
  dismiss_overlays(s);
  s.field_texts[FieldKind::ProjectPickerSearch].clear();
  s.overlays.project_picker_open = true;
  s.project_picker_selected = 0;
  s.project_picker_scroll = gui::ScrollHandle();
  // The open project is recorded now so that it is still listed after a switch to another one.
  remember_recent_project(app, *app.project_collection_id);
  focus_field(s, field(FieldKind::ProjectPickerSearch));
}

void close_project_picker(SelvorApp &app) { close_picker(app.shell); }

void move_project_selection(SelvorApp &app, int delta) {
  const auto n = static_cast<long>(collection_picker_ids(app).size());
  if (n == 0)
    return;
  auto &at = app.shell.project_picker_selected;
  // Adding n before the second remainder wraps negative steps: with 3 entries, moving -1 from 0
  // gives 2. The signed type is needed for that.
  at = static_cast<std::size_t>(((static_cast<long>(at) + delta) % n + n) % n);
  app.shell.project_picker_scroll.scroll_to_item(at);
}

void confirm_collection_picker(SelvorApp &app) {
  // The ids are taken before the picker closes, because closing clears the query and the
  // selection. A selection beyond a list shortened by the query does nothing.
  const auto ids = collection_picker_ids(app);
  if (app.shell.project_picker_selected >= ids.size())
    return;
  const std::string &id = ids[app.shell.project_picker_selected];
  close_picker(app.shell);
  if (app.project_collection_id != id)
    switch_project(app, id);
}

void switch_project(SelvorApp &app, const std::string &id) {
  sidebar::open_collection_as_project(app, id);
}

void close_project(SelvorApp &app) {
  ShellState &s = app.shell;
  dismiss_overlays(s);
  if (!app.project_collection_id) {
    set_status(app, "No project open");
    return;
  }
  close_picker(s);
  app.project_collection_id.reset();
  // The project view has nothing to show without a project, so the sidebar returns to the
  // collections. Saving comes after both changes so that they are part of the state handed to
  // storage.
  if (app.sidebar_view == SidebarView::project)
    app.sidebar_view = SidebarView::collections;
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  set_status(app, "Project closed");
}

} // namespace selvor::shell
