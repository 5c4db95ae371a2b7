/*
 * Turns the raw text of a failed git run into a sentence for the user. git_error_text tries the
 * most specific reading first: a quoted remote address, then a table of known phrases, then the
 * first two useful lines of git's own text. refused_switch_text stands apart and answers for one
 * kind of failure, a checkout refused over files. Both work on the text alone and keep no state.
 */
#include "domain/git/git_failure_message.h"

#include "domain/text/ascii.h"

#include <algorithm>
#include <array>
#include <vector>

namespace selvor::git {
namespace {

constexpr std::string_view not_a_repository = "does not appear to be a git repository";

// Fragments are searched in lowered text, so they must be written in lower case. Rows with fewer
// than four leave empty views, which the search has to skip because empty text is found in every
// string.
struct KnownFailure {
  std::array<std::string_view, 4> fragments;
  std::string_view message;
};

constexpr std::array<KnownFailure, 3> known_failures{{
    {{not_a_repository, "no configured push destination", "no remote repository specified",
      "no such remote"},
     "No remote is set for this repository."},
    {{"authentication failed", "could not read username", "permission denied (publickey"},
     "Authentication failed. Check your git credentials."},
    {{"non-fast-forward", "fetch first"},
     "The remote has commits you don't have. Pull, then push again."},
}};

// Git quotes what it tried: the remote's name when none of that name is set, else the
// remote's address. An address holds a "/", "\\" or ":"; a remote name that git did not
// know is tried as a path and quoted as typed.
bool names_an_address(std::string_view failure, std::string_view lower) {
  // The offset comes from the lowered copy but cuts the original, so both must have the same
  // length. With '/srv/x.git' quoted before the phrase the result is true; with 'origin' it is
  // false, and the table's first row answers instead.
  const auto at = lower.find(not_a_repository);
  if (at == std::string_view::npos)
    return false;
  std::string_view before = failure.substr(0, at);
  while (before.ends_with(' '))
    before.remove_suffix(1);
  if (!before.ends_with('\''))
    return false;
  before.remove_suffix(1);
  const auto open = before.rfind('\'');
  if (open == std::string_view::npos)
    return false;
  return before.substr(open + 1).find_first_of("/\\:") != std::string_view::npos;
}

} // namespace

std::string git_error_text(std::string_view failure) {
  const std::string lower = ascii_lower(failure);
  if (names_an_address(failure, lower))
    return "The remote's address is not a git repository. Check the remote's URL.";
  for (const auto &known : known_failures)
    for (auto fragment : known.fragments)
      if (!fragment.empty() && lower.find(fragment) != std::string::npos)
        return std::string(known.message);
  std::string_view kept = failure;
  if (auto at = kept.find(" failed: "); at != std::string_view::npos)
    kept.remove_prefix(at + 9);
  std::string out;
  int taken = 0;
  while (taken < 2 && !kept.empty()) {
    auto end = kept.find('\n');
    std::string_view line = kept.substr(0, end);
    // On the last line end is npos, and npos + 1 wraps to 0, which would keep the same text
    // forever; hence the empty view.
    kept = end == std::string_view::npos ? std::string_view() : kept.substr(end + 1);
    line = trim_ascii(line);
    // Skipped lines don't count towards the two: "error: a", "hint: b", "fatal: c" gives "error: a
    // fatal: c".
    if (line.empty() || line.starts_with("hint:"))
      continue;
    if (taken++ > 0)
      out.push_back(' ');
    out += line;
  }
  return out;
}

std::optional<std::string> refused_switch_text(std::string_view failure, std::string_view branch) {
  constexpr std::string_view changed = "Your local changes to the following files would be "
                                       "overwritten by checkout:";
  constexpr std::string_view untracked = "The following untracked working tree files would be "
                                         "overwritten by checkout:";
  // When the text holds both phrases, the changed files win and the untracked ones go unnamed.
  const bool edits = failure.find(changed) != std::string_view::npos;
  const auto head = edits ? failure.find(changed) : failure.find(untracked);
  if (head == std::string_view::npos)
    return std::nullopt;
  // Git lists the files one a line, indented, under its first line.
  std::vector<std::string> files;
  std::string_view rest = failure.substr(head);
  // Without a line end the whole rest goes and the file list stays empty. Otherwise rest starts at
  // a line end on each pass, which the loop drops first.
  rest.remove_prefix(std::min(rest.size(), rest.find('\n')));
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const auto end = std::min(rest.size(), rest.find('\n'));
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end);
    if (line.empty() || (line.front() != '\t' && line.front() != ' '))
      break;
    if (auto name = trim_ascii(line); !name.empty())
      files.emplace_back(name);
  }
  // One file is named alone, two as "a and b", three as "a and 2 more files".
  std::string names = files.empty() ? std::string("some files") : files.front();
  if (files.size() == 2)
    names += " and " + files[1];
  else if (files.size() > 2)
    names += " and " + std::to_string(files.size() - 1) + " more files";
  const std::string to = "Switching to " + std::string(branch);
  if (edits)
    return to + " would overwrite your uncommitted changes to " + names +
           ". Commit or stash them, then switch again.";
  return to + " would overwrite " + names +
         ", which git does not track yet. Move them aside or commit them, then switch again.";
}

} // namespace selvor::git
