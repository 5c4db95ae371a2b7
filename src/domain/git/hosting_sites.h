#pragma once

#include "domain/git/git_lines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The hosting site a remote lives on, for the icon beside its branches.
namespace selvor::git {

// The embedded icon ("github.svg") of the site a remote address names, or none.
std::optional<std::string> hosting_icon_for_url(std::string_view url);

// Each remote of the repository on a known site, with the site's icon; empty when git fails.
std::vector<RemoteHost> list_remote_icons(const std::string &folder,
                                          const std::vector<std::string> &remotes);

} // namespace selvor::git
