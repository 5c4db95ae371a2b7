#include "probe.h"

#include "domain/git/git_commands.h"
#include "domain/git/picker_rows.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

namespace git = selvor::git;

std::string positions_text(const std::vector<std::size_t> &positions) {
  std::string out = "[";
  for (auto p : positions)
    out += (out.size() > 1 ? " " : "") + std::to_string(p);
  return out + "]";
}

int run(probe::Args args) {
  constexpr const char *usage =
      "usage: selvor-probe git picker DIR [--stashes] [--filter N] QUERY\n";
  bool stashes = false;
  int filter = 0;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stashes")
      stashes = true;
    else if (args[i] == "--filter" && i + 1 < args.size())
      filter = std::atoi(std::string(args[++i]).c_str());
    else
      rest.emplace_back(args[i]);
  }
  if (rest.empty() || rest.size() > 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string &dir = rest[0];
  const std::string query = rest.size() > 1 ? rest[1] : std::string();
  if (stashes) {
    for (const auto &row : git::stash_rows(git::read_stashes(dir), query))
      std::printf("stash %zu %s %s\n", row.stash.index, row.stash.message.c_str(),
                  positions_text(row.positions).c_str());
    return 0;
  }
  auto branches = git::read_branches(dir);
  if (!branches) {
    std::fprintf(stderr, "%s\n", branches.error().c_str());
    return 1;
  }
  struct Row {
    git::BranchRef branch;
    std::int64_t score = 0;
    std::vector<std::size_t> positions;
  };
  std::vector<Row> rows;
  for (auto &b : git::visible_branches(*branches)) {
    if ((filter == 1 && b.is_remote) || (filter == 2 && !b.is_remote))
      continue;
    if (auto m = git::fuzzy_match(query, b.name, true))
      rows.push_back({b, m->score, std::move(m->positions)});
  }
  std::ranges::stable_sort(rows, [](const Row &a, const Row &b) { return a.score > b.score; });
  std::ranges::stable_sort(
      rows, [](const Row &a, const Row &b) { return !a.branch.is_remote && b.branch.is_remote; });
  for (const auto &r : rows)
    std::printf("%s %s%s %s\n", r.branch.is_remote ? "remote" : "local", r.branch.name.c_str(),
                r.branch.is_current ? " (current)" : "", positions_text(r.positions).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("git picker",
                     "DIR [--stashes] [--filter N] QUERY  branch or stash picker rows with "
                     "match positions",
                     run);
