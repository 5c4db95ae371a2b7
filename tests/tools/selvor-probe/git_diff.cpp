/*
 * Prints a git diff as JSON, applies one operation to a single hunk, or settles a single conflict
 * block. Each command checks its arguments first, then finds the repository's top folder from DIR
 * and hands that root to the git calls. Hunks and conflicts are picked by number. Exit status 2
 * means wrong arguments and 1 a failed lookup or step; a step's own notice goes to stdout, while
 * the other errors go to stderr.
 */
#include "probe.h"

#include "domain/git/diff_readers.h"
#include "domain/git/git_failure_message.h"
#include "domain/git/hunk_operations.h"
#include "domain/git/hunk_patches.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace {

namespace git = selvor::git;
using Json = nlohmann::ordered_json;

// The whole text must be a number: "12" gives 12, while "", "-1", "12a" and a value too large for
// size_t give nothing.
std::optional<std::size_t> count_arg(std::string_view text) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return n;
}

std::optional<std::string> repo_root(const std::string &dir) {
  auto root = git::find_repo_toplevel(dir);
  if (!root)
    std::fprintf(stderr, "%s is not in a git repository\n", dir.c_str());
  return root;
}

// With a path, only entries whose path is the very same text are kept, so "./a.txt" does not match
// "a.txt". A status that can't be read gives an empty list, the same as no changes.
std::vector<git::StatusEntry> entries_of(const std::string &root,
                                         const std::optional<std::string> &path) {
  auto status = git::read_status(root, false);
  if (!status)
    return {};
  auto entries = std::move(status->entries);
  if (path)
    std::erase_if(entries, [&](const git::StatusEntry &e) { return e.path != *path; });
  return entries;
}

// The index is the file's place in the loaded list and forms the key into states together with the
// hunk's number, so it must be the position the file was loaded at.
Json file_json(const git::DiffFile &f, std::size_t index, const git::HunkStates &states) {
  Json hunks = Json::array();
  for (std::size_t h = 0; h < f.hunks.size(); ++h) {
    Json hunk{{"header", f.hunks[h].header}, {"lines", f.hunks[h].lines.size()}};
    // A hunk without an entry gets no "state" key. The value is the enum's number, so renumbering
    // the enum changes the output.
    if (const auto s = states.find({index, h}); s != states.end())
      hunk["state"] = static_cast<int>(s->second);
    hunks.push_back(std::move(hunk));
  }
  Json conflicts = Json::array();
  for (const auto &c : f.conflicts)
    conflicts.push_back({{"ours_label", c.ours_label},
                         {"theirs_label", c.theirs_label},
                         {"ours", c.ours_lines},
                         {"theirs", c.theirs_lines}});
  return {{"path", f.path},
          {"binary", f.binary},
          {"not_loaded", f.not_loaded},
          {"omitted", f.omitted},
          {"added", f.added},
          {"removed", f.removed},
          {"hunks", std::move(hunks)},
          {"conflicts", std::move(conflicts)}};
}

int diff(probe::Args args) {
  constexpr const char *usage = "usage: selvor-probe git diff DIR [--staged|--unstaged] "
                                "[--base REV] [--commit SHA] [--stash N] [--path P]\n";
  if (args.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  git::DiffScope scope = git::DiffScope::head;
  std::optional<std::string> base, commit, path;
  std::optional<std::size_t> stash;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto a = args[i];
    // An option that needs a value but stands last fails its test below and ends in the usage
    // text.
    const bool has_value = i + 1 < args.size();
    // If both scope options are given, the later one counts; with neither, the scope stays head.
    if (a == "--staged") {
      scope = git::DiffScope::staged;
    } else if (a == "--unstaged") {
      scope = git::DiffScope::unstaged;
    } else if (a == "--base" && has_value) {
      base = std::string(args[++i]);
    } else if (a == "--commit" && has_value) {
      commit = std::string(args[++i]);
    } else if (a == "--stash" && has_value && count_arg(args[i + 1])) {
      // The condition has already parsed this text once, so a number is certain here; "--stash x"
      // goes to the usage text instead.
      stash = count_arg(args[++i]);
    } else if (a == "--path" && has_value) {
      path = std::string(args[++i]);
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  const auto root = repo_root(std::string(args[0]));
  if (!root)
    return 1;
  std::expected<git::ProjectDiff, selvor::Error> loaded;
  // These two loaders take no scope, base or path. If both options are given, the commit is used.
  if (commit || stash) {
    auto files =
        commit ? git::load_commit_diff(*root, *commit) : git::load_stash_diff(*root, *stash);
    // The loaders return a bare file list, so it is wrapped as a project diff whose other parts
    // are zero or empty. Its hunks are therefore printed without a state.
    if (files)
      loaded = git::ProjectDiff{std::move(*files), 0, {}};
    else
      loaded = std::unexpected(files.error());
  } else {
    loaded = git::load_project_diff(*root, entries_of(*root, path), scope, base);
  }
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
    return 1;
  }
  Json files = Json::array();
  for (std::size_t i = 0; i < loaded->files.size(); ++i)
    files.push_back(file_json(loaded->files[i], i, loaded->hunk_states));
  const Json out{{"files", std::move(files)}, {"omitted_files", loaded->overflow}};
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

// The notice the panel would show for a step's result.
int print_notice(const git::GitResult &result) {
  // A success text is printed as it stands, while a failure is first turned into a notice by
  // git_error_text.
  if (result) {
    std::printf("%s\n", result->c_str());
    return 0;
  }
  std::printf("%s\n", git::git_error_text(result.error().message).c_str());
  return 1;
}

int hunk(probe::Args args) {
  constexpr const char *usage = "usage: selvor-probe git hunk DIR PATH N stage|unstage|restore\n";
  // The count is tested before each access to the arguments; a wrong count leaves n empty, which
  // gives the usage text below.
  const auto n = args.size() == 4 ? count_arg(args[2]) : std::nullopt;
  const std::string op = args.size() == 4 ? std::string(args[3]) : std::string();
  if (!n || (op != "stage" && op != "unstage" && op != "restore")) {
    std::fputs(usage, stderr);
    return 2;
  }
  const auto root = repo_root(std::string(args[0]));
  if (!root)
    return 1;
  const std::string path(args[1]);
  const auto entries = entries_of(*root, path);
  // Unstaging reads the index, the others the whole uncommitted change, as the page does.
  const auto scope = op == "unstage" ? git::DiffScope::staged : git::DiffScope::head;
  // N counts within the chosen scope. If a file has an unstaged hunk above a staged one, the
  // staged one is number 1 for restore but number 0 for unstage.
  auto files = git::load_worktree_diff(*root, entries, scope);
  if (!files) {
    std::fprintf(stderr, "%s\n", files.error().message.c_str());
    return 1;
  }
  // Hunks count from 0, so a file with three of them accepts 0 to 2. An empty file list also ends
  // here, which makes front() valid below.
  if (files->empty() || *n >= files->front().hunks.size()) {
    std::fprintf(stderr, "%s has no hunk %zu\n", path.c_str(), *n);
    return 1;
  }
  const git::DiffFile &file = files->front();
  // The entries were cut down to one path, so the first entry describes the same file as the first
  // diff.
  const bool untracked = !entries.empty() && git::entry_untracked(entries.front());
  if (op == "stage")
    return print_notice(git::stage_hunk_step(*root, file, *n, true, untracked));
  if (op == "unstage")
    return print_notice(git::unstage_hunk_step(*root, file, *n, false));
  // Made before any restore step runs; without a patch nothing is changed, and the fixed text is
  // shown as a failed step.
  const auto patch = git::hunk_patch(file, *n);
  if (!patch)
    return print_notice(std::unexpected("This hunk cannot be restored on its own."));
  return print_notice(git::restore_hunk_step(*root, *patch));
}

int resolve(probe::Args args) {
  constexpr const char *usage = "usage: selvor-probe git resolve DIR PATH N ours|theirs|both\n";
  const auto n = args.size() == 4 ? count_arg(args[2]) : std::nullopt;
  const std::string side = args.size() == 4 ? std::string(args[3]) : std::string();
  // Stays empty for any other word, so a wrong side and a wrong argument count both end in the
  // usage text.
  std::optional<git::ConflictChoice> choice;
  if (side == "ours")
    choice = git::ConflictChoice::ours;
  else if (side == "theirs")
    choice = git::ConflictChoice::theirs;
  else if (side == "both")
    choice = git::ConflictChoice::both;
  if (!n || !choice) {
    std::fputs(usage, stderr);
    return 2;
  }
  const auto root = repo_root(std::string(args[0]));
  if (!root)
    return 1;
  // No diff is loaded here, so N is passed on as parsed, without a range check as in hunk.
  return print_notice(git::resolve_conflict_step(*root, std::string(args[1]), *n, *choice));
}

} // namespace

SELVOR_PROBE_COMMAND("git diff",
                     "DIR [--staged|--unstaged] [--base REV] [--commit SHA] [--stash N] "
                     "[--path P]  the project diff's files as JSON",
                     diff);
SELVOR_PROBE_COMMAND("git hunk", "DIR PATH N stage|unstage|restore  one hunk operation's notice",
                     hunk);
SELVOR_PROBE_COMMAND("git resolve", "DIR PATH N ours|theirs|both  resolve one conflict block",
                     resolve);
