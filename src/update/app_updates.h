#pragma once

#include "app/build_info.h"
#include "app/services/updates_crash_services.h"
#include "gui/core/subscription.h"
#include "update/update_flow.h"

#include <memory>

namespace selvor::update {

// The automatic update of the running program: checks at start and hourly, the download
// and staging on background tasks, the hand-over to the helper at restart or quit; and the
// capture and upload of crash reports; the feedback form's calls go to its own module.
class AppUpdates : public UpdatesCrashServices {
public:
  // `channel`: the release channel the checks ask for; the build's own unless a test says.
  explicit AppUpdates(std::string_view channel = release_channel_text());
  void start_auto_update(SelvorApp &app) override;
  void check_for_updates_from_menu(SelvorApp &app) override;
  UpdateStatus update_status(const SelvorApp &app) override;
  std::string download_page_url(const SelvorApp &app) override;
  void spawn_crash_report_upload() override;
  std::optional<std::string> waiting_crash_reports_notice(bool reports_on) override;
  void run_crash_sidecar(const std::optional<std::string> &name) override;
  void arm_crash_capture() override;
  void open_feedback_form(SelvorApp &app) override;
  void submit_feedback(SelvorApp &app) override;
  void close_feedback_form(SelvorApp &app) override;

  struct State;

private:
  std::shared_ptr<State> state_;
};

// Starts one check on `app`'s executors; what the status bar and status line show follows it.
void update_check_ui_task(SelvorApp &app, const std::shared_ptr<AppUpdates::State> &state,
                          bool user_initiated);

// Removes updates, install and old when they are empty folders.
void clear_update_folders(const std::filesystem::path &root);

// The quit hook's work: starts the helper with "--launch false" when an update is staged.
// Whether it started one.
bool apply_staged_update_on_quit(const std::filesystem::path &root);

} // namespace selvor::update
