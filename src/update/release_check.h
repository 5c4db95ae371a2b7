#pragma once

#include "base/error.h"
#include "domain/update/release_feed.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::update {

// The client every update request uses: "Selvor Auto Updater" as its User-Agent.
inline constexpr std::string_view update_user_agent = "Selvor Auto Updater";

// Asks the feed (SELVOR_UPDATE_API_URL, SELVOR_UPDATE_REPOSITORY or our service) for a build
// of `channel` newer than `installed`. Blocking.
std::expected<std::optional<AvailableUpdate>, Error>
fetch_latest_release(std::string_view channel, std::string_view installed);

// True when SELVOR_UPDATE_API_URL or SELVOR_UPDATE_REPOSITORY picks the feed, not our service.
bool release_feed_is_chosen();

} // namespace selvor::update
