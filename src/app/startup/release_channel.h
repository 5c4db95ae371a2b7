#pragma once

#include "base/error.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor {

enum class ReleaseChannel { Dev, Preview, Stable };

// The channel of a channel text: trimmed, then exactly "dev", "preview" or "stable"; any other
// text gives "invalid release channel " and the text in quotes.
std::expected<ReleaseChannel, Error> parse_release_channel(std::string_view text);

// The build's channel, parsed once; an invalid build text stops the program.
ReleaseChannel release_channel();

// The application identity of a channel: Wayland app id, X11 class and desktop file name.
std::string_view app_identity(ReleaseChannel channel);

} // namespace selvor
