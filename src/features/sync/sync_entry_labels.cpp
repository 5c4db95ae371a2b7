/*
 * Turns sync's internal ids into the words the user sees: titles and group labels for changed
 * entries, and workspace names for branches. Each function tries the most specific name first and
 * falls back step by step to the raw text, so a row or message has something to show even when
 * this machine doesn't hold the item.
 */
#include "features/sync/sync_entry_labels.h"

#include "app/selvor_app.h"
#include "domain/persistence/data_layout.h"
#include "domain/text/blank.h"
#include "features/sidebar/sidebar.h"

namespace selvor::sync {

SyncEntryTitle sync_entry_title(const SelvorApp &app, const SyncEntry &entry) {
  // History, favorites, then collections; the URL comes before the name: the row says what the
  // change sends, and a history item's name is often only its method and path.
  if (const RequestItem *r = entry.id ? sidebar::find_sidebar_request(app, *entry.id) : nullptr) {
    SyncEntryTitle t;
    // A URL of blanks trims to nothing and counts as missing, so the name is used, then "(no
    // URL)".
    t.title = std::string(trim_unicode(r->request.url));
    if (t.title.empty())
      t.title = r->name.empty() ? "(no URL)" : r->name;
    t.detail = r->request.method;
    // A removed entry can still match a request here and borrow its title, but it gets no id to
    // open.
    if (entry.change != EntryChange::removed)
      t.request_id = entry.id;
    return t;
  }
  // Falls from the label to the id and then to the category, the one field that is not optional.
  return {entry.label.value_or(entry.id.value_or(entry.category)), std::nullopt, std::nullopt};
}

std::string sync_entry_group_label(const SelvorApp &app, const SyncEntry &entry) {
  if (entry.category != "Environments")
    return entry.category;
  if (!entry.collection)
    return "Workspace";
  for (const LibraryCollection &c : app.collections())
    if (c.id == *entry.collection)
      return c.name;
  return "Collection";
}

std::string branch_workspace_name(const SelvorApp &app,
                                  const std::map<std::string, std::string> &remote_names,
                                  const std::string &branch) {
  if (branch == "settings")
    return branch;
  // Branches carry the path-safe form of a workspace id, so the id goes through the same
  // conversion before comparing. Names on this machine win over the recorded ones.
  for (const WorkspaceEntry &w : app.workspaces)
    if (persistence::path_safe_name(w.id) == branch)
      return w.name;
  if (auto it = remote_names.find(branch); it != remote_names.end())
    return it->second;
  return branch;
}

std::string branch_in_words(const SelvorApp &app, const std::string &branch,
                            const std::map<std::string, std::string> &remote_names) {
  const std::string name = branch_workspace_name(app, remote_names, branch);
  // An unchanged name means nothing better was found, so it stays unquoted, as "settings" does; a
  // branch "ab12" of workspace Billing reads "Billing" in quotes.
  return name == branch ? branch : "\"" + name + "\"";
}

} // namespace selvor::sync
