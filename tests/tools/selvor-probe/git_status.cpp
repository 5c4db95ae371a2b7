/*
 * Prints a directory's git status as one JSON object: the branch header, the changed entries and
 * two fingerprints. The top of the repository is found first, and the status is read from there,
 * not from the directory given.
 */
#include "probe.h"

#include "domain/git/git_status.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

// Keeps an absent value apart from an empty one: nullopt becomes null, and an empty string stays
// "".
nlohmann::ordered_json optional_text(const std::optional<std::string> &text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

int run_git_status(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe git status DIR\n", stderr);
    return 2;
  }
  const std::string dir(args[0]);
  auto root = selvor::git::find_repo_toplevel(dir);
  // Being outside a repository is a valid answer here, not a failure: it goes to stdout with exit
  // code 0, so a caller must check "repository" before reading other fields.
  if (!root) {
    std::printf("%s\n", nlohmann::ordered_json{{"repository", false}}.dump().c_str());
    return 0;
  }
  auto status = selvor::git::read_status(*root, true);
  if (!status) {
    std::fprintf(stderr, "%s\n", status.error().message.c_str());
    return 1;
  }
  const auto &h = status->header;
  nlohmann::ordered_json out;
  out["repository"] = true;
  out["root"] = status->root;
  out["branch"] = {{"branch", optional_text(h.branch)},
                   {"upstream", optional_text(h.upstream)},
                   {"ahead", h.ahead},
                   {"behind", h.behind},
                   {"gone", h.upstream_gone},
                   {"detached", h.detached},
                   {"unborn", h.unborn}};
  auto entries = nlohmann::ordered_json::array();
  for (const auto &e : status->entries)
    entries.push_back({{"x", selvor::git::letter_text(e.x)},
                       {"y", selvor::git::letter_text(e.y)},
                       {"path", e.path},
                       {"orig_path", optional_text(e.orig_path)}});
  out["entries"] = std::move(entries);
  // Both fingerprints are computed from the status just read, so they describe the same moment as
  // the entries above.
  const auto fp = selvor::git::status_fingerprints(*status);
  out["index_fingerprint"] = fp.index;
  out["worktree_fingerprint"] = fp.worktree;
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("git status",
                     "git status DIR  the repository's status as the git panel reads it",
                     run_git_status);
