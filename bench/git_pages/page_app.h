// The app both git pages are drawn from: headless, onboarded, with nothing behind its storage.
#pragma once

#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"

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
