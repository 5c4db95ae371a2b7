#include "app/build_info.h"

#include <cstdio>
#include <string_view>

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::printf("selvor-update-helper %.*s\n", static_cast<int>(selvor::version().size()),
                  selvor::version().data());
      return 0;
    }
  }
  return 0;
}
