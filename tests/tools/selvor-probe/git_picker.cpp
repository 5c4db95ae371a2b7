/*
 * Prints the rows a branch or stash picker would offer for a query, with the character positions
 * that matched. The words are sorted into flags and positionals first; the stash mode then prints
 * and returns before branches are read. Row keys are added on request in both modes.
 */
#include "probe.h"

#include "domain/git/git_commands.h"
#include "domain/git/picker_rows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

namespace {

namespace git = selvor::git;

// Formats positions 0, 3 and 4 as "[0 3 4]", and an empty list as "[]".
std::string positions_text(const std::vector<std::size_t> &positions) {
  std::string out = "[";
  for (auto p : positions)
    out += (out.size() > 1 ? " " : "") + std::to_string(p);
  return out + "]";
}

int run_git_picker(probe::Args args) {
  constexpr const char *usage =
      "usage: selvor-probe git picker DIR [--stashes] [--filter N] [--keys] QUERY\n";
  bool stashes = false, keys = false;
  int filter = 0;
  std::vector<std::string> rest;
  // Flags may stand anywhere among the words. Whatever is not recognised counts as a positional,
  // so a misspelt flag becomes the directory or the query.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stashes")
      stashes = true;
    else if (args[i] == "--keys")
      keys = true;
    else if (args[i] == "--filter" && i + 1 < args.size())
      filter = std::atoi(std::string(args[++i]).c_str());
    else
      rest.emplace_back(args[i]);
  }
  // One positional is the directory alone, two add the query; a query of several words must
  // therefore arrive as one argument.
  if (rest.empty() || rest.size() > 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string &dir = rest[0];
  const std::string query = rest.size() > 1 ? rest[1] : std::string();
  if (stashes) {
    for (const auto &row : git::stash_rows(git::read_stashes(dir), query))
      std::printf("stash %zu %s %s%s\n", row.stash.index, row.stash.message.c_str(),
                  positions_text(row.positions).c_str(),
                  keys ? (" key=" + git::stash_row_key(row.stash)).c_str() : "");
    return 0;
  }
  auto branches = git::read_branches(dir);
  if (!branches) {
    std::fprintf(stderr, "%s\n", branches.error().message.c_str());
    return 1;
  }
  for (const auto &row : git::branch_rows(*branches, static_cast<std::uint8_t>(filter), query)) {
    // The row is a variant, and the kind it holds decides the text. An alternative that is not
    // tested here would leave the line empty apart from its key.
    std::string line;
    if (const auto *b = std::get_if<git::BranchRow>(&row))
      line = std::string(b->branch.is_remote ? "remote " : "local ") + b->branch.name +
             (b->branch.is_current ? " (current)" : "") + " " + positions_text(b->positions);
    else if (const auto *c = std::get_if<git::CreateBranchRow>(&row))
      line = "create " + c->name + (c->error ? ": " + *c->error : "");
    else if (const auto *u = std::get_if<git::AddRemoteFromUrlRow>(&row))
      line = "add-remote " + u->url;
    if (keys)
      line += " key=" + git::picker_row_key(row);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "git picker",
    "DIR [--stashes] [--filter N] [--keys] QUERY  branch or stash picker rows with "
    "match positions",
    run_git_picker);
