/*
 * Supplies the wording and the button actions of the prompt shown when closing would leave changes
 * unpushed. The text functions only build strings and rows, while the actions update the overlay
 * flags and pass the decision to `git_sync` if that service exists.
 */
#include "features/sync/close_sync.h"

#include "app/selvor_app.h"

namespace selvor::shell {

std::string close_sync_message(const std::optional<std::string> &label) {
  if (label && !label->empty())
    return "These haven't been pushed to " + *label + " yet.";
  return "These haven't been pushed yet.";
}

// Copies at most six changes: nine give six rows and "and 3 more", while six or fewer leave `more`
// unset.
CloseSyncRows close_sync_rows(const std::vector<SyncChangeSummary> &changes) {
  constexpr std::size_t shown = 6;
  CloseSyncRows rows;
  rows.shown.assign(changes.begin(), changes.begin() + std::min(shown, changes.size()));
  if (changes.size() > shown)
    rows.more = "and " + std::to_string(changes.size() - shown) + " more";
  return rows;
}

std::vector<std::string> change_count_texts(const SyncChangeSummary &c) {
  std::vector<std::string> out;
  if (c.added)
    out.push_back("+" + std::to_string(c.added));
  if (c.modified)
    out.push_back("~" + std::to_string(c.modified));
  if (c.deleted)
    out.push_back("\u2212" + std::to_string(c.deleted));
  return out;
}

void exit_without_sync(SelvorApp &app) {
  app.shell.overlays.close_sync_prompt = false;
  if (app.services.git_sync)
    app.services.git_sync->dismiss_sync_before_close_prompt(app);
}

// Without a sync service `started` is false, so the running overlay stays off and the caller
// learns that nothing will hold the quit.
bool confirm_close_sync(SelvorApp &app) {
  app.shell.overlays.close_sync_prompt = false;
  const bool started = app.services.git_sync && app.services.git_sync->confirm_close_sync(app);
  app.shell.overlays.close_sync_running = started;
  return started;
}

void cancel_close_sync(SelvorApp &app) {
  app.shell.overlays.close_sync_running = false;
  if (app.services.git_sync)
    app.services.git_sync->cancel_waiting_quit(app);
}

} // namespace selvor::shell
