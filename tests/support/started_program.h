#pragma once

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/run_startup.h"
#include "gui/testing/test_app.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace selvor::testing {

// The program started on the data folder `data` with its real services in `test`'s headless
// app, as a start opens it, run until nothing is left to do. `window` and `entity` are set once
// the window holds the app; they are the caller's, and must outlive `test`'s start-up.
inline void start_program(gui::TestApp &test, const std::filesystem::path &data,
                          gui::WindowId &window, std::optional<gui::Entity<SelvorApp>> &entity) {
  StartupOptions options;
  options.services = default_app_services();
  options.data_folder = data;
  options.on_window_opened = [&window, &entity](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
    window = id;
    entity = e;
  };
  on_app_launched(test.app(), std::move(options));
  test.run_until_parked();
}

} // namespace selvor::testing
