#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::git {

enum class RefKind : std::uint8_t { head, local, remote, tag };

struct RefDecoration {
  std::string name;
  RefKind kind = RefKind::local;
  bool operator==(const RefDecoration &) const = default;
};

// One commit of the Git Graph and Path History logs.
struct GraphCommit {
  std::string hash;
  std::vector<std::string> parents;
  std::string subject;
  std::string author;
  std::vector<RefDecoration> refs;
  std::int64_t time = 0;
};

// One commit of the git panel's history list.
struct CommitRow {
  std::string hash;
  std::string subject;
  std::string author_name;
  std::string author_email;
  std::vector<std::string> tags;
  std::int64_t time = 0;
  bool operator==(const CommitRow &) const = default;
};

struct BranchRef {
  std::string name;
  std::string author;
  std::string subject;
  // "origin/main" of "refs/remotes/origin/main"; empty without an upstream.
  std::string upstream;
  std::int64_t time = 0;
  bool is_current = false;
  bool is_remote = false;
  bool operator==(const BranchRef &) const = default;
};

struct StashEntry {
  std::string message;
  std::string branch;
  // The stash's position in `git stash list`.
  std::size_t index = 0;
  std::int64_t time = 0;
  bool operator==(const StashEntry &) const = default;
};

// A collection folder the git panel can act on.
struct GitTarget {
  std::string collection_id;
  std::string collection_name;
  std::string folder;
};

// The output split into lines, a "\r" before each line end dropped.
std::vector<std::string_view> output_lines(std::string_view output);

// Log lines of "--pretty=format:%H%x1f%P%x1f%s%x1f%an%x1f%ct%x1f%D".
std::optional<GraphCommit> parse_graph_log_line(std::string_view line);
// Log lines of "--pretty=format:%H%x1f%s%x1f%an%x1f%ae%x1f%ct%x1f%D".
std::optional<CommitRow> parse_history_log_line(std::string_view line);
// for-each-ref lines of "%(refname)%1f%(refname:short)%1f%(authorname)%1f
// %(committerdate:unix)%1f%(upstream)%1f%(contents:subject)". `current`: the checked-out
// branch's short name, empty while HEAD is detached.
std::optional<BranchRef> parse_branch_line(std::string_view line, std::string_view current);
// "stash list --format=%ct%x1f%gs" lines; every line, good or not, takes the next index.
std::optional<StashEntry> parse_stash_line(std::string_view line, std::size_t &counter);

struct RemoteHost {
  std::string name;
  std::string icon;
  bool operator==(const RemoteHost &) const = default;
};

// The remotes whose URL is on a hosting site with an icon, in name order. `url_of` is
// `git remote get-url NAME` (none when it fails); `icon_of` the site's icon of a URL.
std::vector<RemoteHost>
remotes_on_known_hosts(const std::vector<std::string> &names,
                       const std::function<std::optional<std::string>(const std::string &)> &url_of,
                       const std::function<std::optional<std::string>(std::string_view)> &icon_of);

// The linked collection folders of the library, in library order.
std::vector<GitTarget> git_targets(const std::vector<LibraryCollection> &library);

} // namespace selvor::git
