#pragma once

#include "features/sync/git_sync_services.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The sync-before-closing prompt: its texts, and what Exit, Confirm and Cancel do.
namespace selvor::shell {

std::string close_sync_message(const std::optional<std::string> &repository_label);
// The changes shown (the first six) and the "and N more" line past them.
struct CloseSyncRows {
  std::vector<SyncChangeSummary> shown;
  std::optional<std::string> more;
};
CloseSyncRows close_sync_rows(const std::vector<SyncChangeSummary> &changes);
// The non-zero counts of a change: "+3", "~1", "−2".
std::vector<std::string> change_count_texts(const SyncChangeSummary &change);

// Exit: the prompt goes and nothing holds the quit that follows.
void exit_without_sync(SelvorApp &app);
// False when no push could start: the window then quits.
bool confirm_close_sync(SelvorApp &app);
void cancel_close_sync(SelvorApp &app);

} // namespace selvor::shell
