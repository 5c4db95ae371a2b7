/*
 * Starts the real app on a headless platform and keeps hold of its window and entity for the probe
 * commands. The launch hook fills in both, and the start then runs the pending tasks and checks
 * that the window opened and the collections are loaded. Callers must see `start` succeed before
 * they use the app or the window. The start-up trace goes to a file named by an environment
 * variable and is parsed from there on request.
 */
#include "app_session.h"

#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/startup/run_startup.h"
#include "keymap/app_actions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace probe {

AppSession::AppSession() = default;
// As the window's quit does: what the session queued is on disk before the process ends, so
// no write is cut off half-way and leaves its temporary file.
AppSession::~AppSession() {
  if (entity_)
    if (auto storage = app().services.storage)
      storage->flush_storage_writer();
}

bool AppSession::start(const std::filesystem::path &data_folder) {
  // Set just for the launch and removed after it, so that later code in this process doesn't find
  // it.
  setenv("SELVOR_STARTUP_TRACE", trace_file_.c_str(), 1);
  selvor::register_selvor_actions();
  selvor::StartupOptions options;
  options.services = selvor::default_app_services();
  options.data_folder = data_folder;
  options.on_window_opened = [this](gui::WindowId id, const gui::Entity<selvor::SelvorApp> &e) {
    window_ = id;
    entity_ = e;
  };
  selvor::on_app_launched(test_.app(), std::move(options));
  test_.run_until_parked();
  unsetenv("SELVOR_STARTUP_TRACE");
  // Checked first, because `app()` dereferences the entity.
  if (!entity_) {
    std::fprintf(stderr, "selvor-probe: the main window did not open\n");
    return false;
  }
  if (app().collections_loading) {
    std::fprintf(stderr, "selvor-probe: the collections were not installed\n");
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, double>> AppSession::trace() const {
  std::vector<std::pair<std::string, double>> out;
  std::ifstream in(trace_file_);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("[startup] ") || !line.ends_with(" ms"))
      continue;
    // The prefix is 10 characters and the suffix 3, hence 13. "[startup] fonts  12.5 ms" leaves
    // "fonts  12.5"; the last space splits off 12.5, and the padding is trimmed from the label.
    std::string body = line.substr(10, line.size() - 13);
    auto cut = body.find_last_of(' ');
    std::string label = body.substr(0, cut);
    while (!label.empty() && label.back() == ' ')
      label.pop_back();
    out.emplace_back(label, std::atof(body.c_str() + cut + 1));
  }
  return out;
}

} // namespace probe
