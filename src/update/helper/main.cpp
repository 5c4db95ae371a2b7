#include "app/build_info.h"
#include "platform/executable_path.h"
#include "update/apply/helper_run.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Finishes a staged update: swaps the program in and, unless told not to, starts it again.
// Always exits with 0; failures go to the log beside the program.
int main(int argc, char **argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("selvor-update-helper %.*s\n", static_cast<int>(selvor::version().size()),
                selvor::version().data());
    return 0;
  }
  auto self = selvor::platform::current_executable_path();
  if (!self) {
    std::fprintf(stderr, "Error: %s\n", self.error().c_str());
    return 0;
  }
  selvor::update::run_update_helper(*self, args);
  return 0;
}
