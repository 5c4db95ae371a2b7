/*
 * Turns a repository's remotes into a web link for its commits. One remote is picked, git is asked
 * for its address, the address is split into host and path, and the host is looked up in a table
 * shared by the whole process. The site name stored in the link later selects the form of the
 * commit path. A step that fails ends the chain without a link.
 */
#include "domain/git/hosting_links.h"

#include "domain/git/git_runner.h"
#include "domain/text/ascii.h"

#include <algorithm>
#include <ranges>

namespace selvor::git {

std::vector<HostingSite> &hosting_link_sites() {
  static std::vector<HostingSite> sites{{"GitHub", "github.com"},
                                        {"GitLab", "gitlab.com"},
                                        {"Codeberg", "codeberg.org"},
                                        {"Bitbucket", "bitbucket.org"}};
  return sites;
}

std::optional<std::string> pick_remote_name(const std::vector<std::string> &remotes,
                                            const std::optional<std::string> &upstream) {
  if (remotes.empty())
    return std::nullopt;
  if (upstream) {
    // Compares the text before the first slash, so "origin/feature/x" gives "origin"; a remote
    // that is not in the list falls through to the defaults.
    const std::string part = upstream->substr(0, upstream->find('/'));
    if (std::ranges::find(remotes, part) != remotes.end())
      return part;
  }
  if (std::ranges::find(remotes, "origin") != remotes.end())
    return "origin";
  return remotes.front();
}

std::optional<HostingLink> parse_hosting_link(std::string_view address) {
  address = trim_ascii(address);
  if (address.size() < 4)
    return std::nullopt;
  std::string_view rest;
  char separator = '/';
  if (address.starts_with("git@")) {
    rest = address.substr(4);
    separator = ':';
  } else {
    for (std::string_view scheme : {"https://", "http://", "ssh://"})
      if (address.starts_with(scheme)) {
        rest = address.substr(scheme.size());
        break;
      }
    if (rest.empty())
      return std::nullopt;
    // User information is not part of the web address.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
      rest.remove_prefix(at + 1);
  }
  const auto cut = rest.find(separator);
  if (cut == std::string_view::npos)
    return std::nullopt;
  // The port is dropped before the lookup: "github.com:22" becomes "github.com".
  const std::string_view host = rest.substr(0, cut).substr(0, rest.substr(0, cut).find(':'));
  std::string_view path = rest.substr(cut + 1);
  while (path.starts_with('/'))
    path.remove_prefix(1);
  // Slashes go before the suffix, so that "owner/repo.git/" also ends up as "owner/repo".
  while (path.ends_with('/'))
    path.remove_suffix(1);
  if (path.ends_with(".git"))
    path.remove_suffix(4);
  // An owner and a repository are the minimum; deeper paths such as "group/sub/repo" pass, while
  // an empty part in the middle gives no link.
  std::size_t parts = 0;
  for (const auto part : std::views::split(path, '/')) {
    if (part.empty())
      return std::nullopt;
    ++parts;
  }
  if (parts < 2)
    return std::nullopt;
  for (const auto &row : hosting_link_sites())
    if (row.host == host)
      return HostingLink{"https://" + std::string(host) + "/" + std::string(path), row.site};
  return std::nullopt;
}

std::optional<HostingLink> hosting_link_for_repo(const std::string &folder,
                                                 const std::vector<std::string> &remotes,
                                                 const std::optional<std::string> &upstream) {
  const auto name = pick_remote_name(remotes, upstream);
  // git would read a name with a leading dash as an option.
  if (!name || name->starts_with('-'))
    return std::nullopt;
  const auto url = run_git_trimmed(folder, {"remote", "get-url", *name});
  if (!url || url->empty())
    return std::nullopt;
  return parse_hosting_link(*url);
}

std::string commit_url(const HostingLink &link, std::string_view sha) {
  if (link.site == "Bitbucket")
    return link.url + "/commits/" + std::string(sha);
  if (link.site == "GitLab")
    return link.url + "/-/commit/" + std::string(sha);
  return link.url + "/commit/" + std::string(sha);
}

} // namespace selvor::git
