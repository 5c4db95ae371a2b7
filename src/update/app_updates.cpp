/*
 * Carries an update from check to hand-over: a check fetches the latest release, a found update is
 * downloaded, then staged, and the helper's path is set as the restart path. Network and disk work
 * runs on the background executor; coroutines wait for it and re-enter the app through a weak
 * entity, so they change nothing once the app is gone. They share one State, whose flow decides at
 * each step whether to go on. The generation from begin_check travels through all later steps,
 * which ties a result to its check. A hook at quit starts the helper for an update that is already
 * staged.
 */
#include "update/app_updates.h"

#include "app/build_info.h"
#include "app/selvor_app.h"
#include "base/try.h"
#include "crash_capture/crash_capture.h"
#include "crash_reports/crash_upload.h"
#include "features/feedback/feedback_form.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "platform/environment.h"
#include "platform/executable_path.h"
#include "platform/program_instances.h"
#include "update/release_check.h"
#include "update/update_download.h"

#include <chrono>

namespace selvor::update {
namespace fs = std::filesystem;

// Held by shared pointer, because tasks and the quit hook may still need it after the AppUpdates
// object is gone.
struct AppUpdates::State {
  std::string channel;
  UpdateFlow flow;
  // Where "Update Available" sends the user: the address of the build a chosen feed offered;
  // our own download page has only our builds.
  std::optional<std::string> manual_download;
  gui::Subscription restart_observer;
  // Cleared when the program restarts. The restart path then leads to the helper already, and the
  // quit hook must not start a second one.
  bool quit_hook_active = true;
};

namespace {

using Weak = gui::WeakEntity<SelvorApp>;
using StateHandle = std::shared_ptr<AppUpdates::State>;
using FetchResult = std::expected<std::optional<AvailableUpdate>, Error>;

constexpr auto hourly = std::chrono::seconds(3600);
constexpr auto poll_every = std::chrono::milliseconds(100);

// No line means the status already shown stays.
void show(SelvorApp &app, const std::optional<StatusLine> &line) {
  if (line)
    set_status(app, line->text, line->error);
}

// Why this program may not replace itself, or none.
std::optional<std::string> refusal(std::string_view channel) {
  // Not knowing its own path counts as a refusal, since the check below needs it.
  auto exe = platform::current_executable_path();
  if (!exe)
    return "could not find selvor: " + exe.error().message;
  return self_update_refusal(channel, update_public_key(), *exe);
}

gui::Task<void> install_finished_task(Weak weak, StateHandle state, std::uint64_t generation,
                                      gui::Task<std::expected<fs::path, Error>> staging) {
  auto result = co_await staging;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    std::optional<StatusLine> line;
    // The flow returns a helper path only when a restart should go through it; in other cases the
    // restart path is left alone and `line` may carry the message.
    if (auto helper = state->flow.install_finished(generation, std::move(result), line))
      cx.app().set_restart_path(helper->string());
    show(app, line);
    cx.notify();
  });
}

gui::Task<void> download_progress_poller(Weak weak, StateHandle state, std::uint64_t generation,
                                         DownloadProgress progress, gui::App *gui_app) {
  while (true) {
    co_await gui_app->foreground().timer(poll_every);
    // Stays false when the app is gone, because the lambda then does not run; that ends the loop
    // as surely as the flow saying no.
    bool going = false;
    (void)weak.update([&](SelvorApp &, gui::Context<SelvorApp> &cx) {
      // A relaxed load is enough: the counter stands alone and no other data is read on the
      // strength of it.
      going = state->flow.download_progress(generation, progress->load(std::memory_order_relaxed));
      if (going)
        cx.notify();
    });
    if (!going)
      co_return;
  }
}

struct Downloaded {
  std::expected<fs::path, Error> archive;
};

gui::Task<void> download_finished_task(Weak weak, StateHandle state, std::uint64_t generation,
                                       AvailableUpdate update, fs::path root,
                                       gui::Task<Downloaded> download, gui::App *gui_app) {
  auto got = co_await download;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    std::optional<StatusLine> line;
    // Starts as success and becomes an error only if the download failed.
    std::expected<void, Error> done;
    if (!got.archive)
      done = std::unexpected(got.archive.error());
    if (state->flow.download_finished(generation, done, line)) {
      // A key that cannot be read is not reported here. Its error goes into the staging task and
      // comes out as that task's result, so install_finished gets it like other staging failures.
      auto key = read_minisign_key(update_public_key());
      auto archive = *got.archive;
      // Everything is captured by value, since this coroutine ends while the staging is still
      // running.
      auto staging = gui_app->background().spawn(
          [root, update, archive, key]() -> std::expected<fs::path, Error> {
            const auto checked_key = SELVOR_TRY(key);
            return stage_update(root, update, archive, checked_key);
          });
      install_finished_task(weak, state, generation, std::move(staging)).detach();
    }
    show(app, line);
    cx.notify();
  });
}

gui::Task<void> check_for_update_task(Weak weak, StateHandle state, std::uint64_t generation,
                                      gui::Task<FetchResult> fetch, gui::App *gui_app) {
  auto result = co_await fetch;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    std::optional<StatusLine> line;
    auto update = state->flow.check_finished(generation, std::move(result), line);
    if (update) {
      // An address kept from an earlier check must not outlive it; it is set again only for a
      // chosen feed whose address is not refused.
      state->manual_download.reset();
      if (release_feed_is_chosen() && !update_address_refusal(update->url))
        state->manual_download = update->url;
      // Shared by the background download, which is handed the counter, and the poller, which
      // reads it. It starts as unknown until a figure is stored.
      auto progress = std::make_shared<std::atomic<std::uint64_t>>(progress_unknown);
      // A refusal or a missing install folder does not stop the flow here. Either becomes the
      // download's error, so it reaches the user through download_finished, the same way as a
      // failed transfer.
      auto refused = refusal(state->channel);
      auto root = install_root();
      auto download = gui_app->background().spawn([update = *update, refused, root, progress] {
        if (refused)
          return Downloaded{std::unexpected(Error(*refused))};
        if (!root)
          return Downloaded{std::unexpected(root.error())};
        return Downloaded{download_update(*root, update, progress)};
      });
      download_progress_poller(weak, state, generation, progress, gui_app).detach();
      // The empty path stands in only when `root` holds an error, and then the download has failed
      // with that same error.
      download_finished_task(weak, state, generation, *update, root.value_or(fs::path{}),
                             std::move(download), gui_app)
          .detach();
    }
    show(app, line);
    cx.notify();
  });
}

// Waits before it checks, because start_auto_update makes the first check itself: with a start at
// 9:00 the checks come at 9:00, 10:00 and 11:00.
gui::Task<void> hourly_update_check(Weak weak, StateHandle state, gui::App *gui_app) {
  while (weak.alive()) {
    co_await gui_app->foreground().timer(hourly);
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
      update_check_ui_task(app, state, false);
    });
  }
}

} // namespace

void update_check_ui_task(SelvorApp &app, const StateHandle &state, bool user_initiated) {
  gui::App *gui_app = app.shell.gui_app;
  if (!gui_app)
    return;
  // A development build gets no releases: its check is never started, and the user who asked
  // is told so rather than shown a download that could not be.
  if (state->channel == "dev") {
    if (user_initiated)
      set_status(app, "Development builds are not updated", false);
    return;
  }
  std::optional<StatusLine> line;
  // No generation means the flow does not want a check now, so nothing is started and no status is
  // shown.
  auto generation = state->flow.begin_check(user_initiated, line);
  if (!generation)
    return;
  show(app, line);
  // The channel is copied into the closure, so the background thread does not read the shared
  // state.
  auto fetch = gui_app->background().spawn(
      [channel = state->channel] { return fetch_latest_release(channel, version()); });
  check_for_update_task(app.shell.self, state, *generation, std::move(fetch), gui_app).detach();
  (void)app.shell.self.update([](SelvorApp &, gui::Context<SelvorApp> &cx) { cx.notify(); });
}

void clear_update_folders(const fs::path &root) {
  // The status is taken without following links, so a link with one of these names is left alone.
  // A folder with something in it stays as well, which keeps a staged update for the quit hook.
  // Errors go to `ec` and just skip that folder.
  for (const char *name : {"updates", "install", "old"}) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(root / name, ec)) && fs::is_empty(root / name, ec))
      fs::remove(root / name, ec);
  }
}

bool apply_staged_update_on_quit(const fs::path &root) {
  std::error_code ec;
  // versions.txt in the updates folder is the sign that an update is staged.
  if (!fs::exists(root / "updates" / "versions.txt", ec))
    return false;
  // start_detached returns an error code, which is false on success, hence the negation. "--launch
  // false" makes the helper leave the program closed after the update, as the user has just quit.
  return !platform::start_detached(root / helper_relative_path, {"--launch", "false"});
}

AppUpdates::AppUpdates(std::string_view channel) : state_(std::make_shared<State>()) {
  state_->channel = std::string(channel);
}

void AppUpdates::start_auto_update(SelvorApp &app) {
  gui::App *gui_app = app.shell.gui_app;
  if (!gui_app)
    return;
  // The quit hook gets its own share of the state, so it does not depend on `this`.
  auto state = state_;
  // The helper replaces a running program only once it has ended: it asks it to end, so
  // the hook does not wait for it. The hook stands even where checks are turned off: an
  // update staged before still lands at quit.
  gui_app->on_quit([state]() -> gui::Task<void> {
    if (state->quit_hook_active)
      if (auto root = install_root())
        apply_staged_update_on_quit(*root);
    co_return;
  });
  // The state owns this subscription, so the observer holds the state weakly. A shared pointer
  // here would make a cycle that keeps both alive.
  state->restart_observer = gui_app->on_restart([weak = std::weak_ptr<State>(state)] {
    if (auto s = weak.lock())
      s->quit_hook_active = false;
  });
  if (platform::environment_is_set("SELVOR_DISABLE_UPDATE") || state->channel == "dev")
    return;
  // Runs in the background to keep disk access off the foreground at start.
  gui_app->background()
      .spawn([] {
        if (auto root = install_root())
          clear_update_folders(*root);
      })
      .detach();
  update_check_ui_task(app, state, false);
  hourly_update_check(app.shell.self, state, gui_app).detach();
}

void AppUpdates::check_for_updates_from_menu(SelvorApp &app) {
  update_check_ui_task(app, state_, true);
}

UpdateStatus AppUpdates::update_status(const SelvorApp &) { return state_->flow.shown(); }

void AppUpdates::spawn_crash_report_upload() { crash::spawn_crash_report_upload(); }

std::optional<std::string> AppUpdates::waiting_crash_reports_notice(bool reports_on) {
  return crash::waiting_crash_reports_notice(crash::crash_folder(), reports_on,
                                             crash_upload_endpoint());
}

void AppUpdates::run_crash_sidecar(const std::optional<std::string> &name) {
  if (name)
    crash::run_crash_sidecar(*name);
}

void AppUpdates::arm_crash_capture() { crash::arm_crash_capture(); }

void AppUpdates::open_feedback_form(SelvorApp &app) { feedback::open_feedback(app); }

void AppUpdates::submit_feedback(SelvorApp &app) { feedback::submit_feedback(app); }

void AppUpdates::close_feedback_form(SelvorApp &app) { feedback::close_feedback(app); }

std::string AppUpdates::download_page_url(const SelvorApp &) {
  return state_->manual_download.value_or(std::string(download_page));
}

} // namespace selvor::update
