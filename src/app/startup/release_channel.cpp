/*
 * Maps the build's channel text to a channel, and a channel to its application identity. The
 * parser hands back an unknown text as an error value, while the cached lookup prints that error
 * and aborts.
 */
#include "app/startup/release_channel.h"

#include "app/build_info.h"
#include "domain/text/ascii.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace selvor {

std::expected<ReleaseChannel, Error> parse_release_channel(std::string_view text) {
  const std::string_view t = trim_ascii(text);
  if (t == "dev")
    return ReleaseChannel::Dev;
  if (t == "preview")
    return ReleaseChannel::Preview;
  if (t == "stable")
    return ReleaseChannel::Stable;
  // The message quotes the text untrimmed, so stray spaces stay visible.
  return std::unexpected(fmt::format("invalid release channel \"{}\"", text));
}

ReleaseChannel release_channel() {
  static const ReleaseChannel channel = [] {
    auto parsed = parse_release_channel(release_channel_text());
    if (!parsed) {
      std::fprintf(stderr, "%s\n", parsed.error().message.c_str());
      std::abort();
    }
    return *parsed;
  }();
  return channel;
}

std::string_view app_identity(ReleaseChannel channel) {
  switch (channel) {
  case ReleaseChannel::Dev:
    return "dev.selvor.Selvor-Dev";
  case ReleaseChannel::Preview:
    return "dev.selvor.Selvor-Preview";
  // Stable shares the final return with a value outside the enum.
  case ReleaseChannel::Stable:
    break;
  }
  return "dev.selvor.Selvor";
}

} // namespace selvor
