#pragma once

#include "base/error.h"

#include <expected>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// What this process is, decided from the arguments and the environment before anything else.
struct RunMode {
  // `version`: the application's own "--version", answered only when no helper mode applies.
  enum class Kind { crash_handler, askpass_env, askpass_arg, application, version };
  Kind kind = Kind::application;
  // Crash-dump server name (may be absent), or the askpass socket path.
  std::optional<std::string> name;
  std::string socket_path;
  // The askpass prompt of the environment form.
  std::string prompt;
};

// `args` holds the program path first. `askpass_socket` is SELVOR_ASKPASS_SOCKET, none when
// unset; a value that is not valid UTF-8 counts as unset.
RunMode choose_run_mode(const std::vector<std::string> &args,
                        const std::optional<std::string> &askpass_socket);

// The prompt of the argument form: all of `in` as text. The error is the line's reason when it
// cannot be read, or is not UTF-8.
std::expected<std::string, Error> read_askpass_prompt(std::istream &in);

} // namespace selvor
