/*
 * Asks git for commits, graph rows, changed files, line totals and co-authors, and turns the
 * printed text into typed rows. The loaders run git through the runner; the parsers beside them
 * work on plain text and need no repository. Where a format string separates fields with the byte
 * 0x1f, its field order must match the order in which the parser reads them. Some loaders pass
 * git's message on while others fall back to an empty result, so an empty result alone does not
 * prove that there was nothing to find.
 */
#include "domain/git/git_log.h"

#include "base/try.h"
#include "domain/git/git_failure_message.h"
#include "domain/response/stored_body.h"
#include "domain/text/ascii.h"

#include <charconv>
#include <set>

namespace selvor::git {
namespace {

std::string count_arg(std::size_t n) { return "-n" + std::to_string(n); }

// The whole text must be a number: "1700000000" gives that value, while "12x", an empty text or a
// value too large for 64 bits gives 0.
std::int64_t log_number(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

std::optional<std::uint64_t> count_field(std::string_view text) {
  // from_chars accepts no leading plus sign, so it is removed first; a lone "+" then counts as
  // empty and gives none.
  if (text.starts_with('+'))
    text.remove_prefix(1);
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return v;
}

// Git reads an argument that starts with "-" as an option, so such a text must not reach it as a
// revision.
bool refused(const std::string &rev) { return rev.starts_with('-'); }

} // namespace

std::expected<std::vector<CommitRow>, Error> read_history(const std::string &folder,
                                                          std::size_t limit) {
  const auto log =
      SELVOR_TRY(run_git(folder, {"log", count_arg(limit), "--decorate=full",
                                  "--pretty=format:%H%x1f%s%x1f%an%x1f%ae%x1f%ct%x1f%D"}));
  std::vector<CommitRow> out;
  // A line the parser rejects is skipped, so fewer than `limit` rows can come back without an
  // error.
  for (auto line : output_lines(log))
    if (auto row = parse_history_log_line(line))
      out.push_back(std::move(*row));
  return out;
}

std::vector<GraphCommit> parse_graph_log(std::string_view text) {
  std::vector<GraphCommit> out;
  for (auto line : output_lines(text))
    if (auto c = parse_graph_log_line(line))
      out.push_back(std::move(*c));
  return out;
}

// The order of the switches matters: --exclude affects only an --all that comes after it.
std::vector<GraphCommit> load_graph_commits(const std::string &folder, std::size_t limit) {
  // A stash's work and index commits are no history of the branches.
  const auto log =
      run_git(folder, {"log", count_arg(limit), "--exclude=refs/stash", "--all", "--topo-order",
                       "--decorate=full", std::string(graph_log_format)});
  // The error is dropped here; load_history_rows asks history_error for the reason when the list
  // is empty.
  return log ? parse_graph_log(*log) : std::vector<GraphCommit>{};
}

std::optional<std::string> history_error(const std::string &folder) {
  // HEAD names no commit until the first one is made; an empty history is then expected and is no
  // error.
  if (!run_git(folder, {"rev-parse", "--verify", "-q", "HEAD"}))
    return std::nullopt;
  // The graph loader keeps no message, so a log of one commit is run just to obtain git's error
  // text.
  if (auto log = run_git(folder, {"log", "-n1", "--format=%H"}); !log)
    return git_error_text(log.error().message);
  return std::nullopt;
}

std::expected<std::vector<GraphCommit>, Error>
load_history_rows(const std::string &folder, const std::optional<std::string> &path,
                  std::size_t limit) {
  // Path history reports its own failures, so it does not need the check for an empty graph below.
  if (path)
    return load_path_history(folder, limit, *path);
  auto rows = load_graph_commits(folder, limit);
  // An empty graph is git's failure when the repository has commits.
  if (rows.empty())
    if (auto error = history_error(folder))
      return std::unexpected(std::move(*error));
  return rows;
}

std::optional<std::uint64_t> graph_refs_key(const std::string &folder) {
  // "*" marks the branch HEAD names, so a switch between branches on one commit counts.
  auto refs = run_git(folder, {"for-each-ref", "--format=%(HEAD)%(refname)%00%(objectname)"});
  if (!refs)
    return std::nullopt;
  std::string text = std::move(*refs);
  // Each printed line starts with "*" or a space, so the mark is looked for at the very start and
  // after a newline.
  if (!text.starts_with('*') && text.find("\n*") == std::string::npos) {
    // A detached (or unborn) HEAD: its commit counts.
    text += '\x1f';
    // An unborn HEAD adds nothing after the separator, so its key stays the same until a ref or
    // HEAD changes.
    text += run_git(folder, {"rev-parse", "-q", "--verify", "HEAD"}).value_or("");
  }
  return siphash13(text);
}

// For the commits A, B, C the parents become {B}, {C} and none. The parents git printed are
// dropped because they may be commits that never touched the path and so are not in the list.
std::vector<GraphCommit> link_path_history(std::vector<GraphCommit> commits) {
  for (std::size_t i = 0; i < commits.size(); ++i) {
    commits[i].parents.clear();
    if (i + 1 < commits.size())
      commits[i].parents.push_back(commits[i + 1].hash);
  }
  return commits;
}

std::expected<std::vector<GraphCommit>, Error>
load_path_history(const std::string &folder, std::size_t limit, const std::string &path) {
  // git log fails on a branch without commits; this check turns that case into an empty list
  // instead of an error.
  if (!run_git(folder, {"rev-parse", "--verify", "-q", "HEAD"}))
    return std::vector<GraphCommit>{};
  const auto log =
      SELVOR_TRY(run_git(folder, {"-c", "core.quotePath=false", "log", "--follow", count_arg(limit),
                                  "--decorate=full", std::string(graph_log_format), "--", path}));
  return link_path_history(parse_graph_log(log));
}

// Cuts four fields off at 0x1f and takes the rest as the message, so a 0x1f inside the message
// stays in it. With the fields H, N, E and 5 before the text "Fix", the loop ends with `start` at
// the F.
std::optional<CommitDetail> parse_commit_detail(std::string_view output) {
  std::vector<std::string_view> f;
  std::size_t start = 0;
  while (f.size() < 4) {
    const auto at = output.find('\x1f', start);
    if (at == std::string_view::npos)
      break;
    f.push_back(output.substr(start, at - start));
    start = at + 1;
  }
  if (f.size() < 4) {
    // Four fields without a message.
    if (f.size() == 3 && start <= output.size())
      f.push_back(output.substr(start));
    else
      return std::nullopt;
    return CommitDetail{std::string(f[0]), std::string(f[1]), std::string(f[2]),
                        log_number(trim_ascii(f[3])), ""};
  }
  return CommitDetail{std::string(f[0]), std::string(f[1]), std::string(f[2]), log_number(f[3]),
                      trim_git_text(output.substr(start))};
}

std::optional<CommitDetail> load_commit_detail(const std::string &folder, const std::string &sha) {
  if (refused(sha))
    return std::nullopt;
  const auto out = run_git(folder, {"show", "-s", "--format=%H%x1f%an%x1f%ae%x1f%ct%x1f%B", sha});
  return out ? parse_commit_detail(*out) : std::nullopt;
}

std::vector<ChangedFileEntry> load_commit_files(const std::string &folder, const std::string &sha) {
  if (refused(sha))
    return {};
  // Without core.quotePath=false git prints non-ASCII names as quoted octal escapes. A merge is
  // compared with its first parent, and -M pairs a deletion and an addition into a rename.
  const auto out = run_git(folder, {"-c", "core.quotePath=false", "show",
                                    "--format=", "--name-status", "-M", "--first-parent", sha});
  return out ? parse_name_status_lines(*out) : std::vector<ChangedFileEntry>{};
}

// A line holds the added count, the removed count and the path between tabs: 3, 1 and a.txt add 3
// and 1 to the sums. Git prints "-" for both counts of a binary file, which count_field rejects,
// so that file adds nothing.
std::pair<std::uint64_t, std::uint64_t> parse_numstat_totals(std::string_view output) {
  std::uint64_t added = 0, removed = 0;
  for (auto line : output_lines(output)) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos)
      continue;
    const auto rest = line.substr(tab + 1);
    const auto a = count_field(line.substr(0, tab));
    const auto r = count_field(rest.substr(0, rest.find('\t')));
    if (a && r) {
      added += *a;
      removed += *r;
    }
  }
  return {added, removed};
}

std::pair<std::uint64_t, std::uint64_t> load_commit_line_totals(const std::string &folder,
                                                                const std::string &sha) {
  if (refused(sha))
    return {0, 0};
  const auto out = run_git(folder, {"show", "--numstat", "--format=", sha});
  return out ? parse_numstat_totals(*out) : std::pair<std::uint64_t, std::uint64_t>{0, 0};
}

std::vector<CoAuthor> recent_co_authors(const std::string &folder, std::size_t commits,
                                        std::size_t at_most) {
  // The loop compares the size with `at_most` only after a push, so 0 would never match and would
  // leave the list without a bound.
  at_most = std::max<std::size_t>(at_most, 1);
  // Without a configured user.email this is empty and leaves nobody out, because lines without an
  // e-mail are skipped before the comparison.
  const std::string own =
      ascii_lower(run_git_trimmed(folder, {"config", "user.email"}).value_or(""));
  std::set<std::string> taken;
  std::vector<CoAuthor> out;
  const auto log = run_git(folder, {"log", count_arg(commits), "--pretty=format:%an%x1f%ae"});
  if (!log)
    return out;
  for (auto line : output_lines(*log)) {
    const auto cut = line.find('\x1f');
    if (cut == std::string_view::npos || cut + 1 == line.size())
      continue;
    const std::string email(line.substr(cut + 1));
    const std::string key = ascii_lower(email);
    // The log runs newest first, so the first line for an e-mail supplies the name and spelling;
    // insert reports false for a repeat.
    if (key == own || !taken.insert(key).second)
      continue;
    out.push_back({std::string(line.substr(0, cut)), email});
    if (out.size() == at_most)
      break;
  }
  return out;
}

std::expected<std::vector<std::string>, Error>
search_commit_shas(const std::string &folder, const std::string &text, bool case_sensitive,
                   const std::optional<std::string> &path) {
  // The text is joined to --grep= in one argument, so a text that begins with "-" is still a
  // search text. --fixed-strings keeps characters such as ".*" literal.
  GitArgs args{"log", "--all", "--format=%H", "--fixed-strings", "--grep=" + text};
  if (!case_sensitive)
    args.emplace_back("--regexp-ignore-case");
  if (path) {
    // After "--" git takes what follows as a path, even when it looks like a revision or a switch.
    args.emplace_back("--");
    args.push_back(*path);
  }
  const auto out = SELVOR_TRY(run_git(folder, args));
  std::vector<std::string> shas;
  for (auto line : output_lines(out))
    if (auto sha = trim_git_text(line); !sha.empty())
      shas.push_back(std::move(sha));
  return shas;
}

} // namespace selvor::git
