/*
 * Prints the commit history of a repository as text, one line per commit with the lanes a graph
 * would draw for it. The directory is first resolved to the top of its repository, then the rows
 * are loaded, laid out and, with a search text, filtered just before printing. Bad arguments end
 * with exit code 2, and a failing git step ends with 1 and its message on stderr. The optional
 * timing line keeps loading apart from lane layout.
 */
#include "probe.h"

#include "domain/git/git_log.h"
#include "domain/git/git_status.h"
#include "domain/git/graph_lanes.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

namespace git = selvor::git;

// The opening bracket is already in the text, so a size above 1 means a pair was written and a
// space is due. Lanes 0 and 2 with colors 3 and 5 give "[0:3 2:5]", and no lanes give "[]".
std::string lanes_text(const std::vector<git::LaneColor> &lanes) {
  std::string out = "[";
  for (const auto &l : lanes)
    out += (out.size() > 1 ? " " : "") + std::to_string(l.lane) + ":" + std::to_string(l.color);
  return out + "]";
}

const char *kind_text(git::RefKind kind) {
  switch (kind) {
  case git::RefKind::head:
    return "head";
  case git::RefKind::local:
    return "local";
  case git::RefKind::remote:
    return "remote";
  case git::RefKind::tag:
    return "tag";
  }
  return "?";
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

int run_git_graph(probe::Args args) {
  constexpr const char *usage =
      "usage: selvor-probe git graph DIR [--limit N] [--path P] [--search TEXT] [--times]\n";
  std::size_t limit = 400;
  std::optional<std::string> path, search;
  bool times = false;
  bool ok = !args.empty();
  // Starts at 1 because args[0] is DIR. An option that needs a value but stands last matches no
  // branch with has_value, so it ends in the usage text like an unknown word.
  for (std::size_t i = 1; ok && i < args.size(); ++i) {
    const auto a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--limit" && has_value) {
      const auto v = args[++i];
      ok = std::from_chars(v.data(), v.data() + v.size(), limit).ec == std::errc();
    } else if (a == "--path" && has_value) {
      path = std::string(args[++i]);
    } else if (a == "--search" && has_value) {
      search = std::string(args[++i]);
    } else if (a == "--times") {
      times = true;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::fputs(usage, stderr);
    return 2;
  }
  const auto root = git::find_repo_toplevel(std::string(args[0]));
  if (!root) {
    std::fprintf(stderr, "%s is not in a git repository\n", std::string(args[0]).c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  auto read = git::load_history_rows(*root, path, limit);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.error().message.c_str());
    return 1;
  }
  const std::vector<git::GraphCommit> commits = std::move(*read);
  const double read_ms = ms_since(start);
  const auto lanes_start = std::chrono::steady_clock::now();
  // Lays out all loaded commits, not just the matching ones, so that a search leaves lane numbers
  // unchanged and rows[i] still belongs to commits[i].
  const auto rows = git::layout_graph_lanes(commits);
  const double lanes_ms = ms_since(lanes_start);
  std::set<std::string> matched;
  // The path restricts the search as it does the history. A match outside the loaded rows prints
  // nothing, since the loop below walks commits only.
  if (search) {
    auto shas = git::search_commit_shas(*root, *search, false, path);
    if (!shas) {
      std::fprintf(stderr, "%s\n", shas.error().message.c_str());
      return 1;
    }
    matched.insert(shas->begin(), shas->end());
  }
  for (std::size_t i = 0; i < commits.size(); ++i) {
    const auto &c = commits[i];
    if (search && !matched.contains(c.hash))
      continue;
    const auto &r = rows[i];
    std::string refs;
    for (const auto &ref : c.refs)
      refs += " " + ref.name + "(" + kind_text(ref.kind) + ")";
    std::printf("%s lane=%llu color=%llu through=%s incoming=%s parents=%s%s\n",
                c.hash.substr(0, 7).c_str(), static_cast<unsigned long long>(r.lane),
                static_cast<unsigned long long>(r.color), lanes_text(r.through).c_str(),
                lanes_text(r.incoming).c_str(), lanes_text(r.parent_lanes).c_str(), refs.c_str());
  }
  if (times)
    std::printf("git_and_parse_ms=%.1f lanes_ms=%.1f rows=%zu\n", read_ms, lanes_ms,
                commits.size());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "git graph", "DIR [--limit N] [--path P] [--search TEXT] [--times]  Git Graph rows with lanes",
    run_git_graph);
