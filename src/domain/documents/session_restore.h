#pragma once

#include "domain/documents/session_document.h"
#include "domain/records/request_secrets.h"

#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// "session/" + workspace id + "/tab/" + tab id: the owner of a tab's overlay entries.
std::string session_tab_owner_key(std::string_view workspace_id, std::string_view tab_id);

// The entries whose key begins with the owner key and a full stop, keyed by the rest.
FieldTextMap overlay_entries_under(const FieldTextMap *overlay, std::string_view owner_key);
// The same entries with the owner key and a full stop put before each key.
FieldTextMap entries_with_owner(const FieldTextMap &entries, std::string_view owner_key);

struct RestoredSession {
  SessionDocument session;
  // One line per tab that had to be dropped: "tab " + id + ": " + the error text.
  std::vector<std::string> problems;
};

// Puts each tab's secrets and file paths back from the machine-local overlays. A tab whose
// entries name a field it cannot take is dropped, the others stay. Restored tabs keep the id
// of the stored response they showed, take `project_request_id` when `saved_request_id` is
// none, and an active runner id that names no runner tab becomes none.
RestoredSession restore_session(SessionDocument session, std::string_view workspace_id,
                                const FieldTextMap *secrets, const FieldTextMap *paths);

// A tab as the session document stores it: secrets and paths split off into overlay entries
// under the tab's owner key, no older saved-request name.
struct SavedSessionTab {
  SessionTab tab;
  FieldTextMap secrets;
  FieldTextMap paths;
};
SavedSessionTab session_tab_for_save(const SessionTab &tab, std::string_view workspace_id);

} // namespace selvor
