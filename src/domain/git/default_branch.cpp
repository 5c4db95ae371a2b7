#include "domain/git/default_branch.h"

#include "domain/git/git_commands.h"

namespace selvor::git {

std::optional<std::pair<std::string, std::string>>
find_default_branch(const std::vector<BranchRef> &branches, const std::vector<std::string> &hints,
                    const std::optional<std::string> &configured) {
  std::vector<std::string> candidates = hints;
  if (configured)
    candidates.push_back(*configured);
  candidates.emplace_back("main");
  candidates.emplace_back("master");
  for (const auto &candidate : candidates) {
    if (candidate.empty())
      continue;
    for (const auto &b : branches)
      if (!b.is_remote && b.name == candidate)
        return std::pair(candidate, candidate);
    const std::string suffix = "/" + candidate;
    for (const auto &b : branches)
      if (b.is_remote && b.name.ends_with(suffix))
        return std::pair(candidate, b.name);
  }
  return std::nullopt;
}

std::optional<DefaultBranchBase>
read_default_branch_base(const std::string &folder, const std::optional<std::string> &branch) {
  if (!branch)
    return std::nullopt;
  auto branches = read_branches(folder);
  if (!branches)
    return std::nullopt;
  const auto hints = read_default_branch_hints(folder);
  auto found = find_default_branch(*branches, hints.hints, hints.configured);
  if (!found || found->first == *branch)
    return std::nullopt;
  auto merge_base = run_git_trimmed(folder, {"merge-base", found->second, "HEAD"});
  if (!merge_base || merge_base->empty())
    return std::nullopt;
  return DefaultBranchBase{found->second, found->first, *merge_base};
}

} // namespace selvor::git
