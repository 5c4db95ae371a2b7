#include "shell/tab_edits.h"

#include "app/selvor_app.h"
#include "app/services/window_shell_services.h"
#include "domain/opencollection/request_write.h"
#include "gui/exec/foreground_executor.h"
#include "shell/save_to_collection.h"
#include "shell/tab_label.h"
#include "shell/tabs.h"

#include <algorithm>
#include <chrono>

namespace selvor::shell {
namespace {

using namespace std::chrono_literals;

constexpr gui::Duration autosave_wait = 900ms;

const RequestTab *find_tab(const SelvorApp &app, const std::string &id) {
  const auto &tabs = app.shell.tabs.request_tabs;
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const RequestTab &t) { return t.id == id; });
  return it == tabs.end() ? nullptr : &*it;
}

std::string tab_name(const SelvorApp &app, const RequestTab &tab) {
  return layout::request_tab_label(tab, app.collections(), app.settings.label_requests_by_endpoint);
}

gui::Instant now_of(const SelvorApp &app) {
  return app.shell.gui_app ? app.shell.gui_app->foreground().now() : gui::Instant{};
}

} // namespace

namespace {

// The tab's request is not the one its collection holds. A blank row Tab added at the end of a
// row list is only the table's add row: no file holds it, so it neither marks the tab nor saves.
bool differs_from_saved(const SelvorApp &app, const RequestTab &tab) {
  const RequestItem *saved = saved_request_for_tab(app.collections(), tab);
  return saved && !opencollection::same_but_blank_rows(saved->request, tab.request);
}

} // namespace

bool tab_is_modified(const SelvorApp &app, const RequestTab &tab) {
  const RequestItem *saved = saved_request_for_tab(app.collections(), tab);
  if (!saved)
    return false;
  if (differs_from_saved(app, tab))
    return true;
  // Written into the collection, but not known to be on disk yet: every tab of the request
  // says so, whichever of them saved.
  const auto &pending = app.shell.tabs.pending_saves;
  return std::any_of(pending.begin(), pending.end(), [&](const PendingTabSave &p) {
    return p.collection_id == *tab.collection_id && p.request_id == *tab.saved_request_id;
  });
}

void share_request_edits(SelvorApp &app) {
  TabState &t = app.shell.tabs;
  auto &tabs = t.request_tabs;
  auto active = std::find_if(tabs.begin(), tabs.end(), [&](const RequestTab &tab) {
    return tab.id == t.active_request_tab_id;
  });
  if (active == tabs.end() || !saved_request_for_tab(app.collections(), *active)) {
    t.shared_edits_seen.reset();
    return;
  }
  std::vector<RequestTab *> group;
  for (RequestTab &tab : tabs)
    if (&tab != &*active && tab.collection_id == active->collection_id &&
        tab.saved_request_id == active->saved_request_id)
      group.push_back(&tab);
  if (group.empty()) {
    t.shared_edits_seen.reset();
    return;
  }
  auto &seen = t.shared_edits_seen;
  const bool edited_here = seen && seen->first == active->id && seen->second != active->request;
  const RequestTab *source = &*active;
  // Nothing typed here since the last call: a tab just opened or brought to the front takes
  // the edits another tab of its request holds, rather than wiping them with the file's.
  if (!edited_here && !differs_from_saved(app, *active))
    for (const RequestTab *other : group)
      if (differs_from_saved(app, *other)) {
        source = other;
        break;
      }
  group.push_back(&*active);
  for (RequestTab *tab : group)
    if (tab != source && tab->request != source->request)
      tab->request = source->request;
  if (!seen || seen->first != active->id || seen->second != active->request)
    seen = std::make_pair(active->id, active->request);
}

bool tab_is_modified(const SelvorApp &app, const std::string &tab_id) {
  const RequestTab *tab = find_tab(app, tab_id);
  return tab && tab_is_modified(app, *tab);
}

bool tab_has_unsaved_edits(const SelvorApp &app, const RequestTab &tab) {
  if (saved_request_for_tab(app.collections(), tab))
    return tab_is_modified(app, tab);
  static const RequestState blank = default_request_state();
  return (tab.opened_with ? *tab.opened_with : blank) != tab.request;
}

bool close_tab_asking(SelvorApp &app, const std::string &tab_id) {
  const RequestTab *tab = find_tab(app, tab_id);
  if (!tab)
    return false;
  auto &asked = app.shell.tabs.close_asked;
  if (tab_has_unsaved_edits(app, *tab) && asked != tab_id) {
    asked = tab_id;
    set_status(app,
               "\"" + tab_name(app, *tab) +
                   "\" has unsaved edits: close it again to discard them, or save it first",
               true);
    return false;
  }
  asked.reset();
  close_tab(app.shell, tab_id);
  return true;
}

bool close_all_tabs_asking(SelvorApp &app) {
  auto &asked = app.shell.tabs.close_asked;
  const auto &tabs = app.shell.tabs.request_tabs;
  const auto edited = std::count_if(
      tabs.begin(), tabs.end(), [&](const RequestTab &t) { return tab_has_unsaved_edits(app, t); });
  if (edited > 0 && asked != "*") {
    asked = "*";
    set_status(app,
               edited == 1 ? std::string("1 tab has unsaved edits: close all again to discard "
                                         "them, or save first")
                           : std::to_string(edited) + " tabs have unsaved edits: close all again "
                                                      "to discard them, or save first",
               true);
    return false;
  }
  asked.reset();
  while (!app.shell.tabs.request_tabs.empty()) {
    const auto before = app.shell.tabs.request_tabs.size();
    close_tab(app.shell, app.shell.tabs.request_tabs.front().id);
    if (app.shell.tabs.request_tabs.size() == before)
      break;
  }
  return true;
}

bool follow_autosave(SelvorApp &app) {
  TabState &t = app.shell.tabs;
  const RequestTab *tab = find_tab(app, t.active_request_tab_id);
  const bool runner_shown = t.active_runner_id.has_value();
  if (!app.settings.autosave_requests || runner_shown || !tab || !differs_from_saved(app, *tab)) {
    t.autosave_pending_since.reset();
    return false;
  }
  // A write that left the tab modified (a refused save) is not repeated until it changes.
  if (t.autosave_failed && t.autosave_failed->first == tab->id &&
      t.autosave_failed->second == tab->request)
    return false;
  // Counted from the tick that first saw the edits, not from the last key: typing on saves
  // every third tick instead of never.
  const gui::Instant now = now_of(app);
  if (!t.autosave_pending_since)
    t.autosave_pending_since = now;
  if (now < *t.autosave_pending_since || now - *t.autosave_pending_since < autosave_wait)
    return false;
  t.autosave_pending_since.reset();
  const std::string id = tab->id;
  // A save made while typing says nothing, so that the status keeps what it last told the user
  // (a failed send, say); a save that fails does say so.
  std::string status = app.status_message;
  const bool status_error = app.status_is_error;
  app.services.window_shell->save_request_to_collection(app, id);
  if (!app.status_is_error) {
    app.status_message = std::move(status);
    app.status_is_error = status_error;
  }
  if (const RequestTab *after = find_tab(app, id); after && differs_from_saved(app, *after))
    t.autosave_failed = std::make_pair(id, after->request);
  else
    t.autosave_failed.reset();
  return true;
}

} // namespace selvor::shell
