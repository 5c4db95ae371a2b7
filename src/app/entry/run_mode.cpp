#include "app/entry/run_mode.h"

#include "domain/url/percent_encoding.h"

#include <string_view>

namespace selvor {

RunMode choose_run_mode(const std::vector<std::string> &args,
                        const std::optional<std::string> &askpass_socket) {
  RunMode mode;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--crash-handler")
      continue;
    mode.kind = RunMode::Kind::crash_handler;
    if (i + 1 < args.size())
      mode.name = args[i + 1];
    return mode;
  }
  if (askpass_socket && url::is_valid_utf8(*askpass_socket)) {
    mode.kind = RunMode::Kind::askpass_env;
    mode.socket_path = *askpass_socket;
    // Git asks with one argument; the listener reads up to the first NUL, so only the first
    // of several reaches the user.
    for (size_t i = 1; i < args.size(); ++i) {
      if (i > 1)
        mode.prompt += '\0';
      mode.prompt += args[i];
    }
    return mode;
  }
  constexpr std::string_view prefix = "--askpass=";
  for (const auto &arg : args) {
    if (!std::string_view(arg).starts_with(prefix))
      continue;
    mode.kind = RunMode::Kind::askpass_arg;
    mode.socket_path = arg.substr(prefix.size());
    return mode;
  }
  return mode;
}

} // namespace selvor
