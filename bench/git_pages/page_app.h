// The app both git pages are drawn from: headless, onboarded, with nothing behind its storage.
#pragma once

#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

inline gui::Entity<selvor::SelvorApp> make_page_app(gui::TestApp &test,
                                                    const std::filesystem::path &dir) {
  using namespace selvor;
  register_selvor_actions();
  AppServices services = default_app_services();
  services.storage = std::make_shared<IdleCollectionStorage>();
  auto data = dir / "data";
  std::filesystem::create_directories(data);
  SelvorApp built =
      build_selvor_app(test.app(), StartupEssentials{}, std::move(services), AppFiles{data});
  built.collections_loading = false;
  built.settings.onboarding_done = true;
  return test.app().create<SelvorApp>(std::move(built));
}

// The slowest frame of a run, on the wall clock and in the process's CPU time: on a loaded
// machine the wall clock also counts the time spent waiting for a processor.
struct SlowestFrame {
  double wall_ms = 0, cpu_ms = 0;
  // Draws one frame through `draw` and keeps the slowest.
  template <class F> void time(F &&draw) {
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    draw();
    const double cpu_took = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - wall;
    wall_ms = std::max(wall_ms, took.count());
    cpu_ms = std::max(cpu_ms, cpu_took);
  }
};
