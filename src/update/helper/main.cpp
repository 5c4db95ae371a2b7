#include "app/build_info.h"
#include "gui/core/app.h"
#include "gui/qt/qt_platform.h"
#include "platform/environment.h"
#include "platform/executable_path.h"
#include "update/apply/helper_run.h"
#include "update/helper/helper_window.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Finishes a staged update: swaps the program in and, unless told not to, starts it again.
// Always exits with 0; failures go to the log beside the program and to the error box, or
// to standard error when there is no display.
int main(int argc, char **argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The version record, asked for the way Linux programs are (the Windows build carries it as
  // a resource). Only as the one argument: the program never starts the helper so.
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("selvor-update-helper %.*s\n", static_cast<int>(selvor::version().size()),
                selvor::version().data());
    return 0;
  }
  auto self = selvor::platform::current_executable_path();
  const bool display = selvor::platform::environment_is_set("DISPLAY") ||
                       selvor::platform::environment_is_set("WAYLAND_DISPLAY");
  if (!display) {
    if (!self)
      std::fprintf(stderr, "Error: %s\n", self.error().message.c_str());
    else
      selvor::update::run_update_helper(*self, args);
    return 0;
  }
  gui::QtPlatform platform;
  gui::App app(platform);
  platform.run([&] {
    if (!self)
      selvor::update::show_helper_error(app, self.error().message);
    else
      selvor::update::show_update_helper(app, *self, args);
  });
  return 0;
}
