/*
 * Picks the process's role from its arguments and the askpass socket, and reads the prompt for the
 * argument form. The first match wins: crash handler, askpass by environment, askpass by argument,
 * version, then the application itself.
 */
#include "app/entry/run_mode.h"

#include "domain/url/percent_encoding.h"

#include <iterator>
#include <string_view>

namespace selvor {

RunMode choose_run_mode(const std::vector<std::string> &args,
                        const std::optional<std::string> &askpass_socket) {
  RunMode mode;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--crash-handler")
      continue;
    mode.kind = RunMode::Kind::crash_handler;
    // The name stays empty when the flag is the last argument.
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
      // Arguments "a" and "b" give a, NUL, b; a single argument gets no separator.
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
  // Only a lone "--version" counts; with a further argument the application starts.
  if (args.size() == 2 && args[1] == "--version")
    mode.kind = RunMode::Kind::version;
  return mode;
}

std::expected<std::string, Error> read_askpass_prompt(std::istream &in) {
  std::string prompt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of input does not set bad(), so an empty stream gives an empty prompt, not an
  // error.
  if (in.bad())
    return std::unexpected(Error("could not read standard input"));
  if (!url::is_valid_utf8(prompt))
    return std::unexpected(Error("stream did not contain valid UTF-8"));
  return prompt;
}

} // namespace selvor
