#pragma once

#include "base/error.h"
#include "domain/git/co_authors.h"
#include "domain/git/git_lines.h"
#include "domain/git/git_runner.h"
#include "domain/git/hunk_patches.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The commit reads of the history list, the Git Graph, Path History and the commit detail.
namespace selvor::git {

// Graph and Path History lines; refs carry full names so that a local "feature/x" stays local.
inline constexpr std::string_view graph_log_format =
    "--pretty=format:%H%x1f%P%x1f%s%x1f%an%x1f%ct%x1f%D";

// The history list, newest first, or git's message.
std::expected<std::vector<CommitRow>, Error> read_history(const std::string &folder,
                                                          std::size_t limit);
std::vector<GraphCommit> parse_graph_log(std::string_view text);
// Every ref, in topological order; empty when git fails.
std::vector<GraphCommit> load_graph_commits(const std::string &folder, std::size_t limit);
// The commits that touched `path`, across renames, as one chain.
std::expected<std::vector<GraphCommit>, Error>
load_path_history(const std::string &folder, std::size_t limit, const std::string &path);
// The Git Graph's rows: every ref, or with a path that file's history; git's reason instead
// of an empty graph when the repository has commits git cannot walk.
std::expected<std::vector<GraphCommit>, Error>
load_history_rows(const std::string &folder, const std::optional<std::string> &path,
                  std::size_t limit);
// None for a repository without commits or a history git can read.
std::optional<std::string> history_error(const std::string &folder);
// A hash of HEAD (its name and commit) and every ref with its object: while it is unchanged
// the log prints the same rows. None when git fails.
std::optional<std::uint64_t> graph_refs_key(const std::string &folder);
// Each commit's only parent becomes the next one in the list.
std::vector<GraphCommit> link_path_history(std::vector<GraphCommit> commits);

struct CommitDetail {
  std::string sha;
  std::string author_name;
  std::string author_email;
  std::int64_t time = 0;
  std::string message;
  bool operator==(const CommitDetail &) const = default;
};
std::optional<CommitDetail> parse_commit_detail(std::string_view output);
std::optional<CommitDetail> load_commit_detail(const std::string &folder, const std::string &sha);
std::vector<ChangedFileEntry> load_commit_files(const std::string &folder, const std::string &sha);
std::pair<std::uint64_t, std::uint64_t> parse_numstat_totals(std::string_view output);
std::pair<std::uint64_t, std::uint64_t> load_commit_line_totals(const std::string &folder,
                                                                const std::string &sha);

// The authors of the last `commits` commits, newest first, one per e-mail (letters compared
// without case), none without an e-mail, the user's own e-mail left out, at most `at_most` (at
// least 1); empty when git fails.
std::vector<CoAuthor> recent_co_authors(const std::string &folder, std::size_t commits,
                                        std::size_t at_most);

// The commits whose message holds `text` as plain text.
std::expected<std::vector<std::string>, Error>
search_commit_shas(const std::string &folder, const std::string &text, bool case_sensitive,
                   const std::optional<std::string> &path);

} // namespace selvor::git
