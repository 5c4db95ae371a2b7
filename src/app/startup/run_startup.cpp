#include "app/startup/run_startup.h"

#include "app/build_selvor_app.h"
#include "app/dispatch/root_listeners.h"
#include "app/keymap_runtime.h"
#include "app/services/collection_storage_services.h"
#include "app/services/text_input_services.h"
#include "app/services/updates_crash_services.h"
#include "app/startup/background_work.h"
#include "app/startup/load_essentials.h"
#include "app/startup/logo_image.h"
#include "app/startup/window_options.h"
#include "assets/embedded_files.h"
#include "core/startup_trace.h"
#include "domain/persistence/data_layout.h"
#include "features/git/app_git_repository.h"
#include "features/request/send/send_road.h"
#include "features/themes/theme_services.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/scene/image_data.h"
#include "gui/text/text_system.h"
#include "gui/window/window.h"
#include "platform/environment.h"
#include "platform/termination_request.h"
#include "shell/tab_edits.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>

namespace selvor {
namespace {

constexpr std::array<std::string_view, 8> embedded_font_paths{
    "fonts/Inter-Regular.otf",          "fonts/Inter-Medium.otf",
    "fonts/Inter-SemiBold.otf",         "fonts/Inter-Bold.otf",
    "fonts/JetBrainsMono-Regular.ttf",  "fonts/JetBrainsMono-Medium.ttf",
    "fonts/JetBrainsMono-SemiBold.ttf", "fonts/JetBrainsMono-Bold.ttf"};

[[noreturn]] void fatal(const std::string &message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

gui::Task<void> run_startup(gui::Task<StartupEssentials> loads, std::shared_future<bool> fonts,
                            gui::App &app, std::shared_ptr<StartupOptions> options) {
  StartupEssentials essentials = co_await loads;
  startup_trace_mark("essential loaded");
  // The welcome page's logo is decoded on a thread while the window is made, rather than in the
  // first frame's layout on the main thread; the main window's build waits for it (the window
  // waited for it before, a millisecond of the main thread doing nothing).
  std::shared_future<void> logo;
  if (!essentials.profile.settings.onboarding_done)
    if (auto image = embedded_logo_image()) {
      auto decode = [&app, image] {
        app.platform().decode(*image);
        startup_trace_mark("logo decoded");
      };
      try {
        logo = std::async(std::launch::async, decode).share();
      } catch (const std::system_error &) {
        decode();
      }
    }
  // With SELVOR_INPUT_GALLERY set the gallery opens in place of the main window. The root
  // object is built by its window's first build, so it is not made at all; the gallery's
  // fields still take the user's key bindings. The main window waits for the fonts inside its
  // build, so that they register while the platform makes it; the gallery waits here.
  if (platform::environment_is_set("SELVOR_INPUT_GALLERY") && fonts.get() &&
      options->services.text_input->open_input_gallery_if_requested(app)) {
    KeymapRuntime keymap(app, persistence::keymap_document_path(options->data_folder));
    keymap.shortcut_overrides.preset = essentials.profile.settings.keymap_preset;
    start_keymap(keymap, std::move(essentials.keymap));
    app.on_window_closed([&app](gui::WindowId) {
         if (app.windows().empty())
           app.quit();
       })
        .detach();
    co_return;
  }
  auto window_options =
      main_window_options(app.platform().primary_display_bounds(), release_channel());
  auto keymap = std::move(essentials.keymap);
  auto held = std::make_shared<StartupEssentials>(std::move(essentials));
  std::optional<gui::Entity<SelvorApp>> built;
  auto opened = app.open_window(window_options, [&](gui::Window &window) {
    // The platform's window is made by now; what the root shows is laid out with the fonts.
    if (!fonts.get())
      fatal("failed to register embedded fonts");
    if (logo.valid())
      logo.wait();
    SelvorApp root =
        build_selvor_app(app, std::move(*held), options->services, AppFiles{options->data_folder});
    auto entity = app.create<SelvorApp>(std::move(root));
    start_app_keymap(app, entity, options->data_folder, std::move(keymap));
    send::attach_send_road(app, entity, options->data_folder);
    attach_git_panel(app, entity);
    register_app_lifecycle_hooks(app, entity);
    start_background_work(app, entity, options->data_folder);
    // Posted from the first frame's start, the probes run once it is on the screen: the two
    // programs they start would take the processor from it.
    window.on_next_frame([&app, sync = options->services.git_sync] {
      app.foreground().post([&app, sync] { warm_up_tool_probes(app, sync); });
    });
    bool upload = false;
    (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      upload = a.settings.telemetry_diagnostics;
      // Counted before the upload can take them.
      if (auto notice = a.services.updates_crash->waiting_crash_reports_notice(upload))
        set_status(a, *notice);
    });
    if (upload)
      options->services.updates_crash->spawn_crash_report_upload();
    built = entity;
    return gui::AnyView::of(entity);
  });
  if (!opened) {
    std::fprintf(stderr, "selvor: failed to open a window: %s\n", opened.error().message.c_str());
    std::exit(1);
  }
  if (built) {
    if (auto window = app.window(*opened)) {
      guard_window_close(**window, built->downgrade(), app);
      guard_unshown_focus(**window, built->downgrade());
      (void)built->update(
          [&](SelvorApp &a, gui::Context<SelvorApp> &) { a.shell.root_focus.focus(**window); });
    }
  }
  startup_trace_mark("window opened");
  if (options->on_window_opened && built)
    options->on_window_opened(*opened, *built);
}

} // namespace

bool register_embedded_fonts(gui::App &app) {
  std::vector<std::string_view> fonts;
  for (auto path : embedded_font_paths) {
    auto *file = assets::find_embedded_file(path);
    if (!file)
      return false;
    fonts.push_back(file->bytes);
  }
  return app.text_system().add_lasting_fonts(fonts).has_value();
}

void begin_essential_loads(StartupOptions &options) {
  try {
    options.essentials =
        std::async(std::launch::async, [services = options.services, folder = options.data_folder] {
          auto essentials = load_essentials(services, folder);
          // The key bindings are built here too, while the main thread is busy with Qt; the
          // window's build takes them only if keymap.json has not changed since.
          essentials.keymap = prepare_keymap(persistence::keymap_document_path(folder),
                                             essentials.profile.settings.keymap_preset);
          startup_trace_mark("keymap built");
          return essentials;
        });
  } catch (const std::system_error &) {
    // No thread to be had: the launch does the loads itself, as without this.
  }
}

void on_app_launched(gui::App &app, StartupOptions options) {
  startup_trace_mark("qarn run");
  // The data folder is read while the fonts are registered: the window waits for both.
  auto shared = std::make_shared<StartupOptions>(std::move(options));
  auto loads = app.background().spawn([shared] {
    return shared->essentials.valid() ? shared->essentials.get()
                                      : load_essentials(shared->services, shared->data_folder);
  });
  // The fonts are registered on a thread of their own while the main thread makes the window;
  // the loop's first turn, where Qt's D-Bus thread may fork, has passed by now.
  auto register_fonts = [&app] {
    const bool registered = register_embedded_fonts(app);
    startup_trace_mark("fonts registered");
    return registered;
  };
  // Made here: the text system is created on first use, and the fonts thread must not be first.
  (void)app.text_system();
  std::shared_future<bool> fonts;
  try {
    fonts = std::async(std::launch::async, register_fonts).share();
  } catch (const std::system_error &) {
    std::promise<bool> here;
    here.set_value(register_fonts());
    fonts = here.get_future().share();
  }
  run_startup(std::move(loads), std::move(fonts), app, shared).detach();
}

namespace {

// Autosave writes an edit a tick or two after it was typed; at quit no tick comes again, so its
// wait is cut short and what it would write is written now, with the same rules.
void finish_autosave(SelvorApp &app) {
  const gui::Instant now =
      app.shell.gui_app ? app.shell.gui_app->foreground().now() : gui::Instant{};
  app.shell.tabs.autosave_pending_since = now + gui::Duration(-std::chrono::hours(1));
  (void)shell::follow_autosave(app);
}

} // namespace

void register_app_lifecycle_hooks(gui::App &app, const gui::Entity<SelvorApp> &entity) {
  auto weak = entity.downgrade();
  // Asked to end (a logout, `kill`), the program quits as Ctrl+Q does, without the sync
  // question: the quit hook below still writes what was typed.
  platform::on_termination_request([&app] { app.foreground().post([&app] { app.quit(); }); });
  app.on_window_closed([&app, weak](gui::WindowId) {
       if (app.windows().empty()) {
         app.quit();
         return;
       }
       (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
         a.services.storage->save_profile_tree(a);
       });
     })
      .detach();
  // The quit hook keeps the root object alive: the window that showed it is gone by the time
  // the last window's close quits, and its state must still be saved.
  app.on_quit([entity]() -> gui::Task<void> {
    // Quitting already: a second request to end the process ends it at once.
    platform::on_termination_request({});
    std::shared_ptr<CollectionStorageServices> storage;
    (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      finish_autosave(a);
      a.services.storage->save_profile_tree(a);
      storage = a.services.storage;
    });
    // The framework gives quit hooks a few seconds; the last save must not be cut short, so
    // the flush blocks here until the writer is done.
    if (storage)
      storage->flush_storage_writer();
    // A key unlocked just before the close is still being handed to the keyring, whose own
    // deadline bounds this wait; quitting first would lose it and ask for it again.
    (void)entity.update(
        [](SelvorApp &a, gui::Context<SelvorApp> &) { a.unlocked_env_keys.wait_for_saves(); });
    return gui::ready_task();
  });
}

} // namespace selvor
