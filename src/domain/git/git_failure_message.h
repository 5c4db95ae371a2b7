#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor::git {

// The text a user sees for a failed git run: one sentence for no remote, rejected
// credentials, a rejected push and a remote whose address is no repository; otherwise the first two
// lines of git's explanation.
std::string git_error_text(std::string_view failure);

// For a checkout that git refused because it would overwrite files: what was kept from
// happening and what to do instead; none for any other failure.
std::optional<std::string> refused_switch_text(std::string_view failure, std::string_view branch);

} // namespace selvor::git
