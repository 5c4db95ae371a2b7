#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace probe {

// Arguments after the command's own name.
using Args = std::span<const std::string_view>;
// Returns the process exit status.
using Handler = int (*)(Args args);

struct Command {
  // One word ("version") or two ("scrivel run"); two-word names are matched first.
  std::string_view name;
  std::string_view usage;
  Handler run;
};

// `window screenshot` with these arguments.
int window_screenshot(Args args);

// The program built beside the probe: git's askpass helper for the probe's own git runs.
std::filesystem::path built_selvor();

// A static Registrar in a command's file adds the command before main runs.
struct Registrar {
  explicit Registrar(Command command);
};

} // namespace probe

#define SELVOR_PROBE_CONCAT_(a, b) a##b
#define SELVOR_PROBE_CONCAT(a, b) SELVOR_PROBE_CONCAT_(a, b)
#define SELVOR_PROBE_COMMAND(name, usage, handler)                                                 \
  static const ::probe::Registrar SELVOR_PROBE_CONCAT(probe_registrar_, __COUNTER__) {             \
    ::probe::Command { name, usage, handler }                                                      \
  }
