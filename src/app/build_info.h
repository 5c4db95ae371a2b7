#pragma once

#include <string_view>

namespace selvor {

// "0.1.1"
std::string_view version();
// The 40-character commit id the program was built from.
std::string_view commit_id();
// The release channel text fixed when the build was configured ("dev", "preview", "stable").
std::string_view release_channel_text();
// The minisign public key updates must be signed with; empty when the build takes none.
std::string_view update_public_key();
// The crash report service's upload address; empty when the build sends no reports.
std::string_view crash_upload_endpoint();
// The page of custom git commands that "Learn More" opens; empty when the build names none.
std::string_view git_custom_commands_page();
// The theme gallery's server; empty when the build names none.
std::string_view theme_gallery_address();

} // namespace selvor
