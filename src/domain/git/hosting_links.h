#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A repository's web address on a known hosting site, for commit links.
namespace selvor::git {

struct HostingLink {
  // "https://host/owner/repo": no trailing "/", no ".git".
  std::string url;
  std::string_view site;
  bool operator==(const HostingLink &) const = default;
};

struct HostingSite {
  std::string_view site;
  std::string_view host;
};
// The four sites links are made for; the host names are data so that tests can use their own.
std::vector<HostingSite> &hosting_link_sites();

// The upstream's remote, else "origin", else the first remote.
std::optional<std::string> pick_remote_name(const std::vector<std::string> &remotes,
                                            const std::optional<std::string> &upstream);
std::optional<HostingLink> parse_hosting_link(std::string_view address);
// Runs git once; every failure gives no link.
std::optional<HostingLink> hosting_link_for_repo(const std::string &folder,
                                                 const std::vector<std::string> &remotes,
                                                 const std::optional<std::string> &upstream);
std::string commit_url(const HostingLink &link, std::string_view sha);

} // namespace selvor::git
