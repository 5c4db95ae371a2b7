#pragma once

#include "app/services/update_status.h"

#include <cstddef>
#include <optional>
#include <string>

namespace selvor {

struct SelvorApp;

// What the application core needs of updates, crash reports and feedback.
class UpdatesCrashServices {
public:
  virtual ~UpdatesCrashServices() = default;
  // Serves as the crash-dump server under `name` until it ends; returns quietly on failure.
  virtual void run_crash_sidecar(const std::optional<std::string> &name) = 0;
  virtual void arm_crash_capture() = 0;
  virtual void spawn_crash_report_upload() = 0;
  // The start's line about crash reports an earlier run left: being sent (with `reports_on`),
  // or kept on this machine; none when no report waits.
  virtual std::optional<std::string> waiting_crash_reports_notice(bool reports_on) = 0;
  // The quit hook of the hand-over always (an update already staged was the user's to take),
  // and, unless SELVOR_DISABLE_UPDATE is set or the channel is dev, the check task.
  virtual void start_auto_update(SelvorApp &app) = 0;
  virtual void close_feedback_form(SelvorApp &app) = 0;
  virtual void submit_feedback(SelvorApp &app) = 0;
  // A release check the user asked for; it shows its own status text.
  virtual void check_for_updates_from_menu(SelvorApp &app) = 0;
  virtual void open_feedback_form(SelvorApp &app) = 0;
  virtual UpdateStatus update_status(const SelvorApp &app) = 0;
  // Where an update that must be fetched by hand is downloaded: the product site's page, or
  // the build a feed chosen through the environment offered.
  virtual std::string download_page_url(const SelvorApp &app) = 0;
};

} // namespace selvor
