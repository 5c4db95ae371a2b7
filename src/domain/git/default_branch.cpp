/*
 * Decides which branch counts as a repository's default and where the current branch left it.
 * find_default_branch and pick_default_branch only search the names handed to them, while
 * read_default_branch_base gathers names from git, passes them to pick_default_branch and has git
 * verify the choice. A missing origin head merely moves that search to the local names; a revision
 * git cannot resolve, or one with no merge base, gives no result.
 */
#include "domain/git/default_branch.h"

#include "domain/git/diff_parser.h"
#include "domain/git/git_commands.h"
#include "domain/text/ascii.h"

namespace selvor::git {

std::optional<std::pair<std::string, std::string>>
find_default_branch(const std::vector<BranchRef> &branches, const std::vector<std::string> &hints,
                    const std::optional<std::string> &configured) {
  std::vector<std::string> candidates = hints;
  if (configured)
    candidates.push_back(*configured);
  candidates.emplace_back("main");
  candidates.emplace_back("master");
  // The order of candidates outweighs local before remote: with the hint "dev", a remote
  // "origin/dev" wins over a local "main".
  for (const auto &candidate : candidates) {
    if (candidate.empty())
      continue;
    for (const auto &b : branches)
      if (!b.is_remote && b.name == candidate)
        return std::pair(candidate, candidate);
    // The slash keeps "main" from matching "origin/domain".
    const std::string suffix = "/" + candidate;
    for (const auto &b : branches)
      if (b.is_remote && b.name.ends_with(suffix))
        return std::pair(candidate, b.name);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>>
pick_default_branch(const std::optional<std::string> &origin_head,
                    const std::vector<std::string> &local_names) {
  if (origin_head) {
    std::string_view rest = trim_ascii(*origin_head);
    if (!rest.empty()) {
      if (rest.starts_with("refs/remotes/"))
        rest.remove_prefix(13);
      // Cuts at the first slash, so only the remote's name goes: "origin/release/2" gives
      // "release/2".
      const auto slash = rest.find('/');
      const std::string_view short_name =
          slash == std::string_view::npos ? rest : rest.substr(slash + 1);
      return std::pair(std::string(rest), std::string(short_name));
    }
  }
  for (std::string_view wanted : {"main", "master", "trunk"})
    for (const auto &name : local_names)
      if (name == wanted)
        return std::pair(name, name);
  return std::nullopt;
}

std::optional<DefaultBranchBase>
read_default_branch_base(const std::string &folder, const std::optional<std::string> &branch) {
  if (!branch)
    return std::nullopt;
  // Origin's default head first: a local copy of the default branch may be behind it.
  std::optional<std::string> origin_head;
  if (auto head = run_git_trimmed(folder, {"symbolic-ref", "-q", "refs/remotes/origin/HEAD"}))
    origin_head = std::move(*head);
  std::vector<std::string> local_names;
  if (auto names =
          run_git_trimmed(folder, {"for-each-ref", "--format=%(refname:short)", "refs/heads"}))
    for_each_line(*names, [&](std::string_view line, std::size_t) {
      if (auto name = trim_ascii(line); !name.empty())
        local_names.emplace_back(name);
    });
  auto found = pick_default_branch(origin_head, local_names);
  // Compares the short name, since `branch` is a local name and the revision may be "origin/main".
  if (!found || found->second == *branch)
    return std::nullopt;
  // symbolic-ref reports its target even if that ref no longer exists, so the revision must be
  // shown to name a commit.
  if (!run_git_trimmed(folder, {"rev-parse", "--verify", "-q", found->first + "^{commit}"}))
    return std::nullopt;
  auto merge_base = run_git_trimmed(folder, {"merge-base", found->first, "HEAD"});
  if (!merge_base || merge_base->empty())
    return std::nullopt;
  return DefaultBranchBase{found->first, found->second, *merge_base};
}

} // namespace selvor::git
