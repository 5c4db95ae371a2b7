#pragma once

#include <string_view>

namespace selvor {

// "0.1.1"
std::string_view version();
// The 40-character commit id the program was built from.
std::string_view commit_id();
// The release channel text fixed when the build was configured ("dev", "preview", "stable").
std::string_view release_channel_text();

} // namespace selvor
