#pragma once

#include "domain/git/git_lines.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Which branch a repository counts as its default, and where the current branch left it.
namespace selvor::git {

struct DefaultBranchBase {
  // What git diffs against ("origin/main"), the name shown ("main") and the commit where the
  // current branch left it.
  std::string revision;
  std::string name;
  std::string merge_base;
  bool operator==(const DefaultBranchBase &) const = default;
};

// (display name, revision): the first of the hints, the configured default, "main" and
// "master" that names a local branch, else a remote branch ending in "/" and that name.
std::optional<std::pair<std::string, std::string>>
find_default_branch(const std::vector<BranchRef> &branches, const std::vector<std::string> &hints,
                    const std::optional<std::string> &configured);

// What the branch diff compares with: (full name, short name) from origin's default head
// ("refs/remotes/origin/main" gives ("origin/main", "main")), else the first of "main", "master"
// and "trunk" among the local names.
std::optional<std::pair<std::string, std::string>>
pick_default_branch(const std::optional<std::string> &origin_head,
                    const std::vector<std::string> &local_names);

// None without a current branch, without a default branch, on the default branch itself, or
// when git finds no merge base.
std::optional<DefaultBranchBase> read_default_branch_base(const std::string &folder,
                                                          const std::optional<std::string> &branch);

} // namespace selvor::git
