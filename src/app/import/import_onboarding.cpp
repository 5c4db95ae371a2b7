#include "app/import/import_onboarding.h"

#include "app/import/file_import.h"
#include "app/path_dialog.h"
#include "app/selvor_app.h"
#include "domain/import/curl/curl_request.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"

#include <fmt/format.h>

namespace selvor {
namespace fs = std::filesystem;

namespace {

gui::Task<void> finish_task(gui::WeakEntity<SelvorApp> weak, gui::Task<import::ImportAnswer> job,
                            std::string name, std::shared_ptr<std::atomic<bool>> running,
                            std::shared_ptr<std::atomic<bool>> cancelled) {
  import::ImportAnswer answer = co_await std::move(job);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    running->store(false);
    if (cancelled->load())
      set_status(app, "Import cancelled");
    else if (!answer)
      set_status(app, fmt::format("Could not import {}: {}", name, answer.error()), true);
    else
      insert_import_result(app, std::move(*answer));
    cx.notify();
  });
}

gui::Task<void> prompt_task(gui::WeakEntity<SelvorApp> weak, ImportOnboarding *service,
                            gui::Task<std::optional<std::vector<std::string>>> prompt) {
  auto chosen = co_await first_chosen_path(std::move(prompt));
  if (!chosen)
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    service->begin_import(app, fs::path(*chosen));
    cx.notify();
  });
}

} // namespace

std::expected<curl::CurlPaste, Error> ImportOnboarding::request_from_curl(std::string_view text) {
  auto paste = curl::paste_from_curl(text);
  if (!paste)
    return std::unexpected(std::move(paste.error()));
  return std::move(*paste);
}

void ImportOnboarding::start_import(SelvorApp &app) {
  if (running_->load())
    return set_status(app, "An import is already in progress");
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app)
    return;
  gui::PathPromptOptions options;
  options.files = true;
  options.directories = true;
  options.multiple = false;
  gui_app->foreground()
      .spawn(prompt_task(app.sidebar.self, this, gui_app->platform().prompt_for_paths(options)))
      .detach();
}

bool ImportOnboarding::import_running(const SelvorApp &) { return running_->load(); }

void ImportOnboarding::cancel_import(SelvorApp &) { cancelled_->store(true); }

bool ImportOnboarding::folder_can_be_imported(const fs::path &folder) {
  return import::collection_folder_kind(folder).has_value();
}

void ImportOnboarding::begin_import(SelvorApp &app, const fs::path &path) {
  if (running_->exchange(true))
    return set_status(app, "An import is already in progress");
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  const std::string name = path.filename().string();
  set_status(app, fmt::format("Importing {}…", name));
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app) {
    // No window (a headless run): import on this thread.
    running_->store(false);
    auto answer = import_chosen_path(path);
    if (!answer)
      return set_status(app, fmt::format("Could not import {}: {}", name, answer.error()), true);
    return insert_import_result(app, std::move(*answer));
  }
  gui::Task<import::ImportAnswer> job =
      gui_app->background().spawn([path] { return import_chosen_path(path); });
  gui_app->foreground()
      .spawn(finish_task(app.sidebar.self, std::move(job), name, running_, cancelled_))
      .detach();
}

} // namespace selvor
