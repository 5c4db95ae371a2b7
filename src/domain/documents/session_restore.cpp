/*
 * Moves a tab's secrets and file paths between its request and the machine-local overlays. Saving
 * splits them off and puts the tab's owner key before each entry; restoring selects the entries
 * under that key, strips it and applies them to the request. Both directions build the key with
 * session_tab_owner_key, so a change to its format would cut stored entries off from their tabs.
 */
#include "domain/documents/session_restore.h"

#include <fmt/format.h>

namespace selvor {

std::string session_tab_owner_key(std::string_view workspace_id, std::string_view tab_id) {
  return fmt::format("session/{}/tab/{}", workspace_id, tab_id);
}

FieldTextMap overlay_entries_under(const FieldTextMap *overlay, std::string_view owner_key) {
  FieldTextMap entries;
  if (overlay == nullptr)
    return entries;
  // The full stop belongs to the prefix so that tab `t1` does not pick up the entries of tab
  // `t10`.
  const std::string prefix = std::string(owner_key) + ".";
  // Keys sharing a prefix are adjacent in the ordered map, so the scan starts at the first
  // candidate and ends at the first mismatch.
  for (auto it = overlay->lower_bound(prefix); it != overlay->end(); ++it) {
    if (!it->first.starts_with(prefix))
      break;
    // For owner `session/w1/tab/t1`, the key `session/w1/tab/t1.auth.password` becomes
    // `auth.password`.
    entries.emplace(it->first.substr(prefix.size()), it->second);
  }
  return entries;
}

FieldTextMap entries_with_owner(const FieldTextMap &entries, std::string_view owner_key) {
  FieldTextMap out;
  for (const auto &[path, value] : entries)
    out.emplace(fmt::format("{}.{}", owner_key, path), value);
  return out;
}

RestoredSession restore_session(SessionDocument session, std::string_view workspace_id,
                                const FieldTextMap *secrets, const FieldTextMap *paths) {
  RestoredSession restored;
  std::vector<SessionTab> tabs;
  for (SessionTab &tab : session.tabs) {
    const std::string owner = session_tab_owner_key(workspace_id, tab.id);
    // Only the request is moved from, so on failure `tab.id` is still there for the problem line.
    auto request =
        apply_request_secrets(std::move(tab.request), overlay_entries_under(secrets, owner),
                              overlay_entries_under(paths, owner));
    if (!request) {
      restored.problems.push_back(fmt::format("tab {}: {}", tab.id, request.error().text()));
      continue;
    }
    tab.request = std::move(*request);
    // Has to run before the reset below, because it may take its answer from `project_request_id`.
    tab.saved_request_id = tab.restored_saved_request_id();
    tab.project_request_id.reset();
    tabs.push_back(std::move(tab));
  }
  session.tabs = std::move(tabs);
  session.active_runner_id = session.restored_active_runner_id();
  restored.session = std::move(session);
  return restored;
}

SavedSessionTab session_tab_for_save(const SessionTab &tab, std::string_view workspace_id) {
  SplitRequest split = split_request_secrets(tab.request);
  const std::string owner = session_tab_owner_key(workspace_id, tab.id);
  SavedSessionTab saved{tab, entries_with_owner(split.secrets, owner),
                        entries_with_owner(split.paths, owner)};
  // The copy made above still carries the full request. Replacing it with the stripped one is what
  // keeps the secrets out of the session document.
  saved.tab.request = std::move(split.request);
  saved.tab.project_request_id.reset();
  return saved;
}

} // namespace selvor
