#include "app/asset_source.h"
#include "app/build_info.h"
#include "app/entry/run_mode.h"
#include "app/services/app_services.h"
#include "app/services/updates_crash_services.h"
#include "app/startup/run_startup.h"
#include "core/startup_trace.h"
#include "core/storage/data_root.h"
#include "core/unix_socket/askpass_client.h"
#include "gui/core/app.h"
#include "gui/qt/qt_platform.h"
#include "keymap/app_actions.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  selvor::record_startup_instant();
  std::vector<std::string> args(argv, argv + argc);
  std::optional<std::string> askpass_socket;
  if (const char *v = std::getenv("SELVOR_ASKPASS_SOCKET"))
    askpass_socket = v;
  auto mode = selvor::choose_run_mode(args, askpass_socket);
  auto services = selvor::default_app_services();
  using Kind = selvor::RunMode::Kind;
  switch (mode.kind) {
  case Kind::crash_handler:
    if (mode.name)
      services.updates_crash->run_crash_sidecar(mode.name);
    return 0;
  case Kind::askpass_env:
    return selvor::run_askpass_client(mode.socket_path, mode.prompt);
  case Kind::askpass_arg: {
    auto prompt = selvor::read_askpass_prompt(std::cin);
    if (!prompt) {
      std::fprintf(stderr, "selvor askpass: reading prompt: %s\n", prompt.error().message.c_str());
      return 1;
    }
    return selvor::run_askpass_client(mode.socket_path, std::move(*prompt));
  }
  case Kind::version:
    std::printf("Selvor %.*s\n", static_cast<int>(selvor::version().size()),
                selvor::version().data());
    return 0;
  case Kind::application:
    break;
  }
  auto data_folder = selvor::find_data_root();
  if (!data_folder) {
    std::fprintf(stderr, "selvor: %s\n", data_folder.error().message.c_str());
    return 1;
  }
  services.updates_crash->arm_crash_capture();
  selvor::StartupOptions options;
  options.services = std::move(services);
  options.data_folder = *data_folder;
  // Before the loads: they build the key bindings, which look the actions up.
  selvor::register_selvor_actions();
  // The data folder is read while Qt starts, which takes the main thread for milliseconds.
  selvor::begin_essential_loads(options);
  gui::QtPlatform platform;
  platform.set_asset_source(std::make_shared<selvor::EmbeddedAssetSource>());
  gui::App app(platform);
  // Qt's D-Bus thread can fork at the loop's start (to start a session bus on demand); no
  // thread of ours may be inside the allocator then. The loads are done by now.
  if (options.essentials.valid())
    options.essentials.wait();
  platform.run([&] { selvor::on_app_launched(app, std::move(options)); });
  return 0;
}
