#include "domain/git/hosting_sites.h"

#include "domain/git/git_runner.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <array>
#include <utility>

namespace selvor::git {

std::optional<std::string> hosting_icon_for_url(std::string_view url) {
  url = trim_unicode(url);
  std::string_view host;
  if (url.starts_with("git@")) {
    host = url.substr(4);
    host = host.substr(0, host.find(':'));
  } else {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
      return std::nullopt;
    host = url.substr(scheme + 3);
    host = host.substr(0, host.find('/'));
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
      host.remove_prefix(at + 1);
    host = host.substr(0, host.find(':'));
  }
  if (host.empty())
    return std::nullopt;
  const std::string lower = ascii_lower(host);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> sites{{
      {"github.com", "github.svg"},
      {"gitlab.com", "gitlab.svg"},
      {"bitbucket.org", "bitbucket.svg"},
      {"gitea.com", "gitea.svg"},
      {"codeberg.org", "codeberg.svg"},
  }};
  for (const auto &[site, icon] : sites)
    if (lower == site)
      return std::string(icon);
  // A self-hosted GitLab.
  if (lower.size() >= 7 && lower.starts_with("gitlab."))
    return std::string("gitlab.svg");
  return std::nullopt;
}

std::vector<RemoteHost> list_remote_icons(const std::string &folder,
                                          const std::vector<std::string> &remotes) {
  return remotes_on_known_hosts(
      remotes,
      [&](const std::string &name) -> std::optional<std::string> {
        // `--end-of-options` makes git take a name with a leading dash as a remote.
        auto url = run_git_trimmed(folder, {"remote", "get-url", "--end-of-options", name});
        if (!url)
          return std::nullopt;
        return *url;
      },
      [](std::string_view url) { return hosting_icon_for_url(url); });
}

} // namespace selvor::git
