#pragma once

#include <string>
#include <string_view>

namespace selvor::git {

// The text a user sees for a failed git run: one sentence for no remote, rejected
// credentials and a rejected push; otherwise the first two lines of git's explanation.
std::string git_error_text(std::string_view failure);

} // namespace selvor::git
