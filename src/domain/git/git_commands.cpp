#include "domain/git/git_commands.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/atomic_file.h"
#include "platform/trash.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace selvor::git {
namespace fs = std::filesystem;

namespace {

GitDone done_of(const GitResult &r) {
  if (!r)
    return std::unexpected(r.error());
  return {};
}

std::string stash_ref(std::size_t index) { return "stash@{" + std::to_string(index) + "}"; }

std::vector<std::string> trimmed_lines(std::string_view text) {
  std::vector<std::string> out;
  for (auto line : output_lines(text))
    if (auto t = trim_ascii(line); !t.empty())
      out.emplace_back(t);
  return out;
}

bool has_remote(const std::vector<std::string> &remotes, std::string_view name) {
  return std::find(remotes.begin(), remotes.end(), name) != remotes.end();
}

std::string pick_remote(const std::vector<std::string> &remotes) {
  if (has_remote(remotes, "origin") || remotes.empty())
    return "origin";
  return remotes.front();
}

// The whole file as text; none when it exists but cannot be read, or is not UTF-8.
std::optional<std::string> read_existing_text(const fs::path &path) {
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec)
    return std::string();
  auto text = whole_file_if_readable(path);
  if (!text || !url::is_valid_utf8(*text))
    return std::nullopt;
  return text;
}

std::expected<bool, Error> append_ignore_line(const fs::path &file, const std::string &line) {
  auto content = read_existing_text(file);
  // Never write over a file we could not read: its rules would be lost.
  if (!content)
    return std::unexpected("Could not read " + file.string());
  auto next = append_unique_line(*content, line);
  if (!next)
    return false;
  // The user's own file: a replaced one keeps its mode.
  auto written =
      platform::write_file_atomically(file, *next, platform::FileAccess::as_user_default);
  if (!written)
    return std::unexpected("Could not write " + file.string() + ": " + written.error().message);
  return true;
}

// An ignore file has one pattern a line and no escape for a line break: a file name holding one
// would write a second, unrelated pattern that could hide other files.
GitDone refuse_line_breaks(std::string_view path) {
  if (path.find_first_of("\r\n") != std::string_view::npos)
    return std::unexpected("A path with a line break cannot be ignored");
  return {};
}

} // namespace

std::string headline_with_details(std::string_view headline, std::string_view output) {
  auto details = trim_ascii(output);
  if (details.empty())
    return std::string(headline);
  return std::string(headline) + std::string(details_separator) + std::string(output);
}

std::pair<std::string, std::optional<std::string>> split_notice_details(std::string_view text) {
  auto at = text.find(details_separator);
  if (at == std::string_view::npos)
    return {std::string(text), std::nullopt};
  return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

GitDone refuse_option_like(std::string_view text, std::string_view what) {
  if (text.starts_with('-'))
    return std::unexpected(std::string(what) + " cannot start with \"-\"");
  return {};
}

std::expected<std::vector<std::string>, Error> list_remotes(const std::string &folder) {
  auto out = SELVOR_TRY(run_git_trimmed(folder, {"remote"}));
  return trimmed_lines(out);
}

GitDone require_remote(const std::string &folder) {
  auto remotes = SELVOR_TRY(list_remotes(folder));
  if (remotes.empty())
    return std::unexpected("no-remote");
  return {};
}

std::vector<StashEntry> read_stashes(const std::string &folder) {
  auto out = run_git(folder, {"stash", "list", "--format=%ct%x1f%gs"});
  std::vector<StashEntry> stashes;
  if (!out)
    return stashes;
  std::size_t counter = 0;
  for (auto line : output_lines(*out)) {
    if (line.empty())
      continue;
    if (auto entry = parse_stash_line(line, counter))
      stashes.push_back(std::move(*entry));
  }
  return stashes;
}

std::expected<std::vector<BranchRef>, Error> read_branches(const std::string &folder) {
  auto current = run_git_trimmed(folder, {"symbolic-ref", "--short", "-q", "HEAD"});
  const std::string format = "--format=%(refname)%1f%(refname:short)%1f%(authorname)%1f"
                             "%(committerdate:unix)%1f%(upstream)%1f%(contents:subject)";
  auto out = SELVOR_TRY(run_git(
      folder, {"for-each-ref", "--sort=-committerdate", format, "refs/heads", "refs/remotes"}));
  std::vector<BranchRef> refs;
  for (auto line : output_lines(out))
    if (auto ref = parse_branch_line(line, current ? *current : std::string()))
      refs.push_back(std::move(*ref));
  return refs;
}

std::expected<std::vector<std::pair<std::string, bool>>, Error>
read_branch_names(const std::string &folder) {
  auto current = run_git_trimmed(folder, {"symbolic-ref", "--short", "-q", "HEAD"});
  auto out =
      SELVOR_TRY(run_git(folder, {"for-each-ref", "--format=%(refname:short)", "refs/heads"}));
  std::vector<std::pair<std::string, bool>> names;
  for (auto line : output_lines(out))
    if (!line.empty())
      names.emplace_back(std::string(line), current && line == *current);
  return names;
}

std::optional<std::pair<std::string, bool>> read_last_commit(const std::string &folder) {
  auto subject = run_git_trimmed(folder, {"log", "-1", "--pretty=%s"});
  // An empty subject still names a commit: one made with an empty message is the one a user
  // most wants to amend or uncommit, so it keeps its card and its menu rows.
  if (!subject)
    return std::nullopt;
  const bool has_parent = run_git(folder, {"rev-parse", "--verify", "-q", "HEAD^"}).has_value();
  return std::pair{*subject, has_parent};
}

std::optional<std::string> read_pushed_upstream_remote(const std::string &folder) {
  auto upstream =
      run_git_trimmed(folder, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"});
  if (!upstream || !run_git(folder, {"merge-base", "--is-ancestor", "HEAD", "@{upstream}"}))
    return std::nullopt;
  return upstream->substr(0, upstream->find('/'));
}

DefaultBranchHints read_default_branch_hints(const std::string &folder) {
  DefaultBranchHints out;
  for (std::string remote : {"upstream", "origin"}) {
    auto head = run_git_trimmed(folder, {"symbolic-ref", "-q", "refs/remotes/" + remote + "/HEAD"});
    const std::string prefix = "refs/remotes/" + remote + "/";
    if (head && head->starts_with(prefix))
      out.hints.push_back(head->substr(prefix.size()));
  }
  if (auto configured = run_git_trimmed(folder, {"config", "--get", "init.defaultBranch"});
      configured && !configured->empty())
    out.configured = *configured;
  return out;
}

std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>
read_diff_numstat(const std::string &folder) {
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> counts;
  auto out = run_git(folder, {"diff", "HEAD", "--numstat", "--no-renames", "-z"});
  if (!out)
    return counts;
  std::string_view text = *out;
  auto number = [](std::string_view t, std::uint64_t &v) {
    t = trim_ascii(t);
    if (t.starts_with('+'))
      t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
  };
  for (std::size_t at = 0; at < text.size();) {
    auto end = text.find('\0', at);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view record = text.substr(at, end - at);
    at = end + 1;
    auto t1 = record.find('\t');
    auto t2 = t1 == std::string_view::npos ? t1 : record.find('\t', t1 + 1);
    if (t2 == std::string_view::npos)
      continue;
    std::uint64_t added = 0, removed = 0;
    if (!number(record.substr(0, t1), added) ||
        !number(record.substr(t1 + 1, t2 - t1 - 1), removed))
      continue;
    counts[std::string(record.substr(t2 + 1))] = {added, removed};
  }
  return counts;
}

GitResult drop_stash(const std::string &folder, std::size_t index) {
  auto id = SELVOR_TRY(run_git_trimmed(folder, {"rev-parse", "--verify", stash_ref(index)}));
  SELVOR_TRY(run_git_trimmed(folder, {"stash", "drop", stash_ref(index)}));
  return id;
}

GitDone apply_stash(const std::string &folder, std::size_t index) {
  return done_of(run_git_trimmed(folder, {"stash", "apply", stash_ref(index)}));
}

GitDone pop_stash(const std::string &folder, std::size_t index) {
  auto popped = run_git_trimmed(folder, {"stash", "pop", stash_ref(index)});
  if (popped)
    return {};
  // A pop that conflicts applies what it can and keeps the entry, as git says last on its
  // standard output: the notice says so beside the conflicts, on one line each.
  constexpr std::string_view head = "git stash failed: ";
  std::string text = popped.error().message;
  if (!text.starts_with(head) || text.find("CONFLICT (") == std::string::npos)
    return std::unexpected(popped.error());
  std::string conflicts = text.substr(head.size());
  for (auto at = conflicts.find('\n'); at != std::string::npos; at = conflicts.find('\n', at))
    conflicts.replace(at, 1, "; ");
  return std::unexpected(std::string(head) + conflicts +
                         "\nThe stash entry is kept in case you need it again.");
}

GitDone stash_changes(const std::string &folder, int mode, const std::string &message) {
  GitArgs args{"stash", "push"};
  if (mode == 0)
    args.emplace_back("--include-untracked");
  else if (mode == 2)
    args.emplace_back("--staged");
  if (auto m = trim_ascii(message); !m.empty()) {
    args.emplace_back("-m");
    args.emplace_back(m);
  }
  return done_of(run_git_trimmed(folder, args));
}

GitResult commit_changes(const std::string &folder, const std::string &message,
                         const CommitOptions &options) {
  GitArgs args{"commit", "-m", message};
  if (options.all)
    args.emplace_back("-a");
  if (options.amend)
    args.emplace_back("--amend");
  if (options.signoff)
    args.emplace_back("--signoff");
  if (options.no_verify)
    args.emplace_back("--no-verify");
  if (auto committed = run_git_trimmed(folder, args); !committed)
    return committed;
  auto line = run_git_trimmed(folder, {"log", "-1", "--pretty=%h %s"});
  return line ? *line : std::string();
}

GitResult uncommit_head(const std::string &folder) {
  auto message = run_git_trimmed(folder, {"show", "-s", "--format=%B", "HEAD"});
  if (auto reset = run_git_trimmed(folder, {"reset", "--soft", "HEAD^"}); !reset)
    return reset;
  return message ? *message : std::string();
}

GitDone init_repository(const std::string &folder, const std::string &default_branch) {
  auto name = trim_ascii(default_branch);
  if (name.empty())
    return done_of(run_git_trimmed(folder, {"init"}));
  if (auto refused = refuse_option_like(name, "A branch name"); !refused)
    return refused;
  return done_of(run_git_trimmed(folder, {"init", "-b", std::string(name)}));
}

GitResult push_branch(const std::string &folder, const BranchHeader &header,
                      const std::optional<std::string> &remote, const GitBridge *bridge) {
  if (!header.branch)
    return std::unexpected("Check out a branch before pushing");
  const bool upstream_ok = header.upstream && !header.upstream_gone;
  if (!remote && upstream_ok)
    return run_git_with_prompt(folder, {"push"}, bridge);
  std::string chosen;
  if (remote)
    chosen = *remote;
  else if (header.upstream && header.upstream->find('/') != std::string::npos)
    chosen = header.upstream->substr(0, header.upstream->find('/'));
  else {
    auto remotes = list_remotes(folder);
    chosen = pick_remote(remotes ? *remotes : std::vector<std::string>{});
  }
  SELVOR_TRY(refuse_option_like(chosen, "A remote name"));
  GitArgs args{"push"};
  if (!upstream_ok)
    args.emplace_back("-u");
  args.insert(args.end(), {"--end-of-options", chosen, *header.branch});
  return run_git_with_prompt(folder, args, bridge);
}

GitDone push_with_upstream(const std::string &folder, const BranchHeader &header,
                           const GitBridge *bridge) {
  if (!header.branch)
    return std::unexpected("Check out a branch before pushing");
  if (header.upstream)
    return done_of(run_git(folder, {"push"}, bridge));
  auto remotes = list_remotes(folder);
  const std::string remote = pick_remote(remotes ? *remotes : std::vector<std::string>{});
  return done_of(
      run_git(folder, {"push", "-u", "--end-of-options", remote, *header.branch}, bridge));
}

GitDone force_push_branch(const std::string &folder, const BranchHeader &header,
                          const GitBridge *bridge) {
  if (header.upstream)
    return done_of(run_git(folder, {"push", "--force-with-lease"}, bridge));
  auto remotes = SELVOR_TRY(list_remotes(folder));
  if (remotes.empty())
    return std::unexpected("No remote to push to");
  if (!header.branch)
    return std::unexpected("Check out a branch before pushing");
  return done_of(run_git(
      folder,
      {"push", "--force-with-lease", "-u", "--end-of-options", remotes.front(), *header.branch},
      bridge));
}

GitDone add_remote(const std::string &folder, const std::string &name, const std::string &url) {
  if (auto refused = refuse_option_like(name, "A remote name"); !refused)
    return refused;
  if (auto refused = refuse_option_like(url, "A remote URL"); !refused)
    return refused;
  return done_of(run_git_trimmed(folder, {"remote", "add", "--end-of-options", name, url}));
}

// Checkout takes no "--end-of-options" in git 2.39, and without "--" a name that matches no
// branch is taken as a path and overwrites its edits: refuse "-" and end the revisions.
GitDone create_branch(const std::string &folder, const std::string &name) {
  if (auto refused = refuse_option_like(name, "A branch name"); !refused)
    return refused;
  return done_of(run_git_trimmed(folder, {"checkout", "-b", name, "--"}));
}

GitDone switch_branch(const std::string &folder, const std::string &name) {
  if (auto refused = refuse_option_like(name, "A branch name"); !refused)
    return refused;
  return done_of(run_git_trimmed(folder, {"checkout", name, "--"}));
}

GitDone delete_branch(const std::string &folder, const std::string &name, bool remote_tracking) {
  return delete_branch(folder, name, remote_tracking, true);
}

GitDone delete_branch(const std::string &folder, const std::string &name, bool remote_tracking,
                      bool force) {
  if (auto refused = refuse_option_like(name, "A branch name"); !refused)
    return refused;
  const char *flag = force ? (remote_tracking ? "-Dr" : "-D") : (remote_tracking ? "-dr" : "-d");
  return done_of(run_git_trimmed(folder, {"branch", flag, "--end-of-options", name}));
}

GitDone create_branch_at(const std::string &folder, const std::string &name,
                         const std::string &revision) {
  if (auto refused = refuse_option_like(name, "A branch name"); !refused)
    return refused;
  if (auto refused = refuse_option_like(revision, "A revision"); !refused)
    return refused;
  return done_of(run_git_trimmed(folder, {"checkout", "--no-track", "-b", name, revision, "--"}));
}

GitDone checkout_remote_branch(const std::string &folder, const std::string &remote_branch) {
  auto slash = remote_branch.find('/');
  if (slash == std::string::npos)
    return std::unexpected(remote_branch + " is not a remote branch");
  if (auto refused = refuse_option_like(remote_branch, "A branch name"); !refused)
    return refused;
  const std::string local = remote_branch.substr(slash + 1);
  if (run_git(folder, {"rev-parse", "--verify", "-q", "refs/heads/" + local}))
    return switch_branch(folder, local);
  return done_of(run_git_trimmed(folder, {"checkout", "--track", remote_branch, "--"}));
}

namespace {

GitDone index_in_runs(const std::string &folder, const GitArgs &head,
                      const std::vector<std::string> &paths) {
  // Runs of at most 100 paths keep each command line well inside the system's limit.
  constexpr std::size_t run_size = 100;
  for (std::size_t at = 0; at < paths.size(); at += run_size) {
    GitArgs args = head;
    const auto end = std::min(paths.size(), at + run_size);
    args.insert(args.end(), paths.begin() + static_cast<std::ptrdiff_t>(at),
                paths.begin() + static_cast<std::ptrdiff_t>(end));
    SELVOR_TRY(run_git_trimmed(folder, args));
  }
  return {};
}

} // namespace

GitDone stage_paths(const std::string &folder, const std::vector<std::string> &paths) {
  return index_in_runs(folder, {"update-index", "--add", "--remove", "--"}, paths);
}

GitDone unstage_paths(const std::string &folder, const std::vector<std::string> &paths) {
  return index_in_runs(folder, {"reset", "--quiet", "--"}, paths);
}

GitDone discard_paths(const std::string &folder, const std::vector<StatusEntry> &entries) {
  const bool has_head =
      run_git_trimmed(folder, {"rev-parse", "--verify", "-q", "HEAD"}).has_value();
  std::vector<std::string> trash, restore, unstage;
  for (const auto &e : entries) {
    if (entry_untracked(e)) {
      trash.push_back(e.path);
    } else if (e.x != U'A' && has_head) {
      restore.push_back(e.path);
      if (e.orig_path && !e.orig_path->empty())
        restore.push_back(*e.orig_path);
    } else {
      unstage.push_back(e.path);
      trash.push_back(e.path);
    }
  }
  if (!unstage.empty())
    if (auto r = index_in_runs(folder, {"rm", "--cached", "-f", "-q", "--"}, unstage); !r)
      return r;
  if (!restore.empty())
    if (auto r = index_in_runs(folder, {"restore", "--source=HEAD", "--staged", "--worktree", "--"},
                               restore);
        !r)
      return r;
  for (const auto &path : trash) {
    const fs::path item = fs::path(folder) / path;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(item, ec)))
      continue;
    if (auto moved = platform::move_to_trash(item); !moved) {
      // The last component, also of a folder listed as "sub/".
      const fs::path named = item.filename().empty() ? item.parent_path() : item;
      const std::string name = named.filename().empty() ? path : named.filename().string();
      return std::unexpected("Failed to trash " + name + ": " + moved.error().message);
    }
  }
  return {};
}

std::string gitignore_pattern(std::string_view path, bool is_dir) {
  bool had_slash = false;
  while (path.ends_with('/')) {
    path.remove_suffix(1);
    had_slash = true;
  }
  std::string out = "/";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '*' || c == '?' || c == '[' || c == '\\' || (i == 0 && (c == '!' || c == '#')))
      out.push_back('\\');
    out.push_back(c);
  }
  if (out.ends_with(' ')) {
    out.pop_back();
    out += "\\ ";
  }
  if (is_dir || had_slash)
    out.push_back('/');
  return out;
}

std::optional<std::string> append_unique_line(std::string_view content, std::string_view line) {
  std::string_view rest = content;
  bool crlf = false;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view l = rest.substr(0, nl);
    if (nl != std::string_view::npos && l.ends_with('\r'))
      crlf = true;
    while (l.ends_with('\r'))
      l.remove_suffix(1);
    if (l == line)
      return std::nullopt;
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  // A file written with CRLF line ends keeps them.
  const std::string_view eol = crlf ? "\r\n" : "\n";
  std::string out(content);
  if (!out.empty() && !out.ends_with('\n'))
    out += eol;
  out += line;
  out += eol;
  return out;
}

std::expected<bool, Error> add_to_gitignore(const std::string &folder, const std::string &path,
                                            bool is_dir) {
  SELVOR_TRY(refuse_line_breaks(path));
  return append_ignore_line(fs::path(folder) / ".gitignore", gitignore_pattern(path, is_dir));
}

std::expected<bool, Error> add_to_git_exclude(const std::string &folder, const std::string &path,
                                              bool is_dir) {
  SELVOR_TRY(refuse_line_breaks(path));
  auto located = SELVOR_TRY(run_git_trimmed(folder, {"rev-parse", "--git-path", "info/exclude"}));
  fs::path file = located;
  if (file.is_relative())
    file = fs::path(folder) / file;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec)
    return std::unexpected("Could not create " + file.parent_path().string() + ": " + ec.message());
  return append_ignore_line(file, gitignore_pattern(path, is_dir));
}

std::optional<std::string> git_path(const std::string &folder, const std::string &name) {
  auto out = run_git_trimmed(folder, {"rev-parse", "--git-path", name});
  if (!out || out->empty())
    return std::nullopt;
  fs::path p = *out;
  return p.is_absolute() ? p.string() : (fs::path(folder) / p).string();
}

std::string commit_draft_text(const CommitDraft &draft) {
  std::string out = "{\"message\":";
  append_json_string(out, draft.message);
  out += ",\"signoff\":";
  out += draft.signoff ? "true" : "false";
  out += "}";
  return out;
}

std::optional<CommitDraft> parse_commit_draft(std::string_view text) {
  auto value = parse_json(text);
  if (!value)
    return std::nullopt;
  CommitDraft draft;
  if (value->is_array()) {
    const auto &items = value->items();
    if (items.size() != 2 || !items[0].is_string() || items[1].type() != JsonValue::Type::boolean)
      return std::nullopt;
    return CommitDraft{items[0].text(), items[1].as_bool()};
  }
  if (!value->is_object())
    return std::nullopt;
  std::vector<std::string_view> seen;
  for (const auto &m : value->members()) {
    if (std::find(seen.begin(), seen.end(), m.name) != seen.end())
      return std::nullopt;
    seen.push_back(m.name);
  }
  const auto *message = value->find("message");
  const auto *signoff = value->find("signoff");
  if (!message || !message->is_string())
    return std::nullopt;
  if (signoff && signoff->type() != JsonValue::Type::boolean)
    return std::nullopt;
  draft.message = message->text();
  draft.signoff = signoff && signoff->as_bool();
  return draft;
}

DraftLoad load_commit_draft(const std::string &root) {
  DraftLoad out;
  if (auto file = git_path(root, "selvor-commit-draft.json"))
    if (auto text = read_existing_text(*file); text && !text->empty())
      out.draft = parse_commit_draft(*text);
  if (auto file = git_path(root, "MERGE_MSG")) {
    std::error_code ec;
    if (fs::exists(*file, ec))
      if (auto text = read_existing_text(*file)) {
        // Git's comment lines are its own, not the message.
        std::string message;
        for (auto line : output_lines(*text))
          if (!line.starts_with('#')) {
            message += line;
            message += '\n';
          }
        if (auto trimmed = trim_git_text(message); !trimmed.empty())
          out.merge_message = std::move(trimmed);
      }
  }
  return out;
}

GitDone write_commit_draft(const std::string &root, const CommitDraft &draft) {
  auto file = git_path(root, "selvor-commit-draft.json");
  if (!file)
    return std::unexpected("No git directory");
  if (trim_ascii(draft.message).empty() && !draft.signoff) {
    std::error_code ec;
    fs::remove(*file, ec);
    return {};
  }
  auto written = platform::write_file_atomically(*file, commit_draft_text(draft));
  if (!written)
    return std::unexpected(written.error().message);
  return {};
}

std::optional<std::string> pull_request_url(std::string_view remote_url, std::string_view branch) {
  std::string_view rest = remote_url;
  std::string_view host, path;
  if (rest.starts_with("git@")) {
    rest.remove_prefix(4);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos)
      return std::nullopt;
    host = rest.substr(0, colon);
    path = rest.substr(colon + 1);
  } else {
    bool scheme = false;
    for (std::string_view s : {"https://", "http://", "ssh://"})
      if (rest.starts_with(s)) {
        rest.remove_prefix(s.size());
        scheme = true;
        break;
      }
    if (!scheme)
      return std::nullopt;
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
      return std::nullopt;
    host = rest.substr(0, slash);
    path = rest.substr(slash + 1);
    if (auto at = host.rfind('@'); at != std::string_view::npos)
      host.remove_prefix(at + 1);
    if (auto colon = host.find(':'); colon != std::string_view::npos)
      host = host.substr(0, colon);
  }
  while (path.starts_with('/'))
    path.remove_prefix(1);
  while (path.ends_with('/'))
    path.remove_suffix(1);
  if (path.ends_with(".git"))
    path.remove_suffix(4);
  if (path.find('/') == std::string_view::npos)
    return std::nullopt;
  // All but unreserved characters and "/": a "#" or "?" in a branch name must not end the path.
  std::string encoded;
  for (unsigned char c : branch) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
      encoded.push_back(static_cast<char>(c));
    else {
      constexpr char digits[] = "0123456789ABCDEF";
      encoded += {'%', digits[c >> 4], digits[c & 15]};
    }
  }
  const std::string site = "https://" + std::string(host) + "/" + std::string(path);
  if (host == "github.com")
    return site + "/pull/new/" + encoded;
  if (host == "gitlab.com")
    return site + "/-/merge_requests/new?merge_request%5Bsource_branch%5D=" + encoded;
  if (host == "bitbucket.org")
    return site + "/pull-requests/new?source=" + encoded;
  return std::nullopt;
}

} // namespace selvor::git
