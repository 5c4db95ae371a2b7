/*
 * Reads git's short status into entries of two letters and a path, and derives kinds, sections, a
 * suggested commit message and fingerprints from them. In a pair, x tells the state of the index
 * and y that of the work tree, except that a U on either side, AA and DD mean a merge conflict.
 * Several functions classify the same pair independently, so a change in how one pair is treated
 * has to be carried through all of them. The entries come from git's output alone; the
 * fingerprints also look at the files on disk.
 */
#include "domain/git/git_status.h"

#include "base/try.h"
#include "domain/response/stored_body.h"
#include "domain/text/ascii.h"

#include <charconv>
#include <filesystem>

namespace selvor::git {
namespace {

// One UTF-8 character at `at`; its length in `len` (0 at the end or on a bad lead byte).
char32_t decode_char(std::string_view s, std::size_t at, std::size_t &len) {
  // `len` is the sign of success: callers must test it, because a returned 0 or 0xFFFD can also be
  // a character that was really there.
  len = 0;
  if (at >= s.size())
    return 0;
  auto b = static_cast<unsigned char>(s[at]);
  // The high bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four.
  // For C3 A9, n is 2 and the result is (3 << 6) | 0x29 = 0xE9.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || at + n > s.size())
    return 0xFFFD;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < n; ++i)
    c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  len = n;
  return c;
}

// Empty, malformed or overflowing text gives 0, so an odd count in the header does not fail the
// whole status.
std::uint64_t parse_count(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return 0;
  return value;
}

// Takes the header without its "## ". From "main...origin/main [ahead 2, behind 1]" the head is
// "main...origin/main" and the tail "ahead 2, behind 1", which gives branch main, upstream
// origin/main and the counts 2 and 1.
void parse_header(std::string_view rest, BranchHeader &h) {
  std::string_view head = rest, tail;
  // Git allows no space, "[" or ".." in a branch name, so neither this cut nor the one at "..."
  // can fall inside one.
  if (auto at = rest.find(" ["); at != std::string_view::npos) {
    head = rest.substr(0, at);
    tail = rest.substr(at + 2);
    while (tail.ends_with(']'))
      tail.remove_suffix(1);
  }
  constexpr std::string_view unborn = "No commits yet on ";
  if (head.starts_with(unborn)) {
    h.branch = std::string(head.substr(unborn.size()));
    h.unborn = true;
  } else if (head.starts_with("HEAD (no branch)")) {
    h.branch.reset();
    h.detached = true;
  } else if (auto dots = head.find("..."); dots != std::string_view::npos) {
    h.branch = std::string(head.substr(0, dots));
    h.upstream = std::string(head.substr(dots + 3));
  } else {
    h.branch = std::string(head);
  }
  while (!tail.empty()) {
    auto comma = tail.find(", ");
    std::string_view piece = tail.substr(0, comma);
    // The last piece has no comma after it and must leave the tail empty, or the loop would not
    // end.
    tail = comma == std::string_view::npos ? std::string_view() : tail.substr(comma + 2);
    if (piece == "gone")
      h.upstream_gone = true;
    else if (piece.starts_with("ahead "))
      h.ahead = parse_count(piece.substr(6));
    else if (piece.starts_with("behind "))
      h.behind = parse_count(piece.substr(7));
  }
}

// Shifting puts the low byte first, so the hashed bytes do not depend on the machine's byte order.
void add_u64(std::string &bytes, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void add_u32(std::string &bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string letter_text(char32_t letter) {
  std::string s;
  append_utf8(s, letter);
  return s;
}

RepoStatus parse_status(std::string_view output, std::string root) {
  RepoStatus status;
  status.root = std::move(root);
  std::vector<std::string_view> records;
  // Under -z records end in NUL and names are not quoted, so spaces and newlines in a path are
  // ordinary content.
  for (std::size_t at = 0; at < output.size();) {
    auto end = output.find('\0', at);
    if (end == std::string_view::npos)
      end = output.size();
    if (end > at)
      records.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string_view r = records[i];
    if (r.starts_with("## ")) {
      parse_header(r.substr(3), status.header);
      continue;
    }
    std::size_t xl = 0, yl = 0;
    char32_t x = decode_char(r, 0, xl);
    char32_t y = xl ? decode_char(r, xl, yl) : 0;
    if (xl == 0 || yl == 0)
      continue;
    StatusEntry e;
    e.x = x;
    e.y = y;
    // The extra byte is the space after the letters: in "M  a.txt" both lengths are 1 and the path
    // starts at byte 3.
    std::size_t path_at = xl + yl + 1;
    std::size_t probe = 0;
    // A path is taken only where a character can be decoded; otherwise the entry is still added,
    // with its path not set.
    if (r.size() > path_at && (decode_char(r, path_at, probe), probe != 0) &&
        (static_cast<unsigned char>(r[path_at]) & 0xC0) != 0x80)
      e.path = std::string(r.substr(path_at));
    // Under -z the old path of a rename or copy is a record of its own after the new one: "R
    // new.txt", then "old.txt". The ++i consumes it; otherwise "old.txt" would be read as an entry
    // with the letters o and l.
    if (x == U'R' || x == U'C') {
      e.orig_path = i + 1 < records.size() ? std::string(records[++i]) : std::string();
    }
    status.entries.push_back(std::move(e));
  }
  return status;
}

std::expected<RepoStatus, Error> read_status(const std::string &folder, bool with_branch) {
  GitArgs args{"status", "--porcelain=v1", "-z"};
  if (with_branch)
    args.emplace_back("-b");
  // Lists each file of a new folder instead of the folder alone, whatever the user's
  // status.showUntrackedFiles says.
  args.emplace_back("--untracked-files=all");
  auto out = SELVOR_TRY(run_git(folder, args));
  // Git prints these paths relative to the top level, and `folder` becomes the root they are
  // joined to, so callers should pass the top level.
  return parse_status(out, folder);
}

ChangeKind status_kind(char32_t x, char32_t y) {
  if (x == U'U')
    return ChangeKind::conflicted;
  if (x == U'?') {
    if (y == U'?')
      return ChangeKind::untracked;
    if (y == U'A')
      return ChangeKind::added;
    if (y == U'D')
      return ChangeKind::deleted;
    if (y == U'U')
      return ChangeKind::conflicted;
  } else {
    // AA and DD mean that both sides added or deleted the file, which is a conflict; "MD" is a
    // plain deletion.
    if (y == U'A')
      return x == U'A' ? ChangeKind::conflicted : ChangeKind::added;
    if (y == U'D')
      return x == U'D' ? ChangeKind::conflicted : ChangeKind::deleted;
    if (y == U'U')
      return ChangeKind::conflicted;
  }
  // The work tree's letter wins unless it is blank: "R " is renamed, but "RM" is modified. Letters
  // without a case of their own, such as T, count as modified.
  char32_t c = y == U' ' ? x : y;
  if (c == U'A')
    return ChangeKind::added;
  if (c == U'R' || c == U'C')
    return ChangeKind::renamed;
  if (c == U'D')
    return ChangeKind::deleted;
  return ChangeKind::modified;
}

bool entry_in_conflict(const StatusEntry &e) {
  return e.x == U'U' || e.y == U'U' || (e.x == U'A' && e.y == U'A') || (e.x == U'D' && e.y == U'D');
}

bool entry_untracked(const StatusEntry &e) { return e.x == U'?' && e.y == U'?'; }

std::string_view status_section_name(const StatusEntry &e, GitGroupBy group_by) {
  if (group_by == GitGroupBy::none)
    return {};
  // Tested before the grouping is looked at, so a conflict has the same section under staging and
  // tracking.
  if (entry_in_conflict(e))
    return "Conflicts";
  // A file staged only in part, "MM", is Unstaged; "M " is Staged.
  if (group_by == GitGroupBy::staging)
    return e.x != U' ' && e.y == U' ' ? "Staged" : "Unstaged";
  const bool untracked =
      e.y == U'A' || (e.x == U'?' && e.y == U'?') || (e.x == U'A' && e.y == U' ');
  return untracked ? "Untracked" : "Tracked";
}

namespace {

bool staged_candidate(const StatusEntry &e) {
  if (e.x == U'U')
    return false;
  if (e.x == U'?')
    return e.y != U'?' && e.y != U'U';
  return e.y != U'U' && e.x != U' ' && !(e.y == U'D' && e.x == U'D') &&
         !(e.y == U'A' && e.x == U'A');
}

// Conflict pairs give "Update", AA and DD included. Otherwise the work tree's letter decides, or
// the index's when that is blank: "A " gives "Create", " D" gives "Delete" and "R " gives
// "Update".
std::string_view verb_of(char32_t x, char32_t y) {
  auto by_letter = [&] {
    char32_t c = y == U' ' ? x : y;
    return c == U'A' ? "Create" : c == U'D' ? "Delete" : "Update";
  };
  if (x == U'U')
    return "Update";
  if (x == U'?') {
    if (y == U'A')
      return "Create";
    if (y == U'D')
      return "Delete";
    if (y == U'?' || y == U'U')
      return "Update";
    return by_letter();
  }
  if (y == U'U')
    return "Update";
  if (y == U'D')
    return x == U'D' ? "Update" : "Delete";
  if (y == U'A')
    return x == U'A' ? "Update" : "Create";
  return by_letter();
}

} // namespace

std::string suggested_commit_message(const std::vector<StatusEntry> &entries) {
  std::vector<const StatusEntry *> candidates;
  for (const auto &e : entries)
    if (staged_candidate(e))
      candidates.push_back(&e);
  // Nothing staged: the one tracked change is what the commit would take, so it names the
  // message too.
  if (candidates.empty())
    for (const auto &e : entries)
      if (!entry_untracked(e) && !entry_in_conflict(e))
        candidates.push_back(&e);
  // None or several candidates offer no single name, so a general prompt is returned. One staged
  // file is named even beside many unstaged ones, because the second pass runs only when the first
  // found nothing.
  if (candidates.size() != 1)
    return "Enter commit message";
  const auto &e = *candidates.front();
  // Only the last part of the path is used: " M" on src/a.cpp as the sole entry gives "Update
  // a.cpp".
  auto slash = e.path.rfind('/');
  std::string name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
  return std::string(verb_of(e.x, e.y)) + " " + name;
}

// Hashes the entries in the order git listed them. Staging all of a tracked file turns " M" into
// "M ", which changes the index hash but, with size and time equal, not the work tree's. The
// branch header goes into neither, so a change in ahead or behind alone does not show.
StatusFingerprints status_fingerprints(const RepoStatus &status) {
  std::string index, worktree;
  const std::filesystem::path root(status.root);
  for (const auto &e : status.entries) {
    index += e.path;
    // The byte 0xFF occurs in no UTF-8 text, so the end of a path cannot be confused with the
    // bytes that follow it.
    index.push_back(static_cast<char>(0xFF));
    add_u32(index, static_cast<std::uint32_t>(e.x));
    add_u32(index, static_cast<std::uint32_t>(e.y));
    // The flag keeps an entry without an old path apart from one whose old path is empty.
    add_u64(index, e.orig_path ? 1 : 0);
    if (e.orig_path) {
      index += *e.orig_path;
      index.push_back(static_cast<char>(0xFF));
    }
    worktree += e.path;
    worktree.push_back(static_cast<char>(0xFF));
    // A file read as a conflict (its blocks) or as untracked is read otherwise once staged:
    // the work tree's diff is read again though no byte of the file changed.
    worktree.push_back(entry_in_conflict(e) ? 'C' : entry_untracked(e) ? 'U' : 'T');
    std::error_code ec;
    const auto file = root / e.path;
    auto size = std::filesystem::file_size(file, ec);
    // A deleted file has no size or time to add, but its path and state are already in both texts,
    // so the entry still counts.
    if (ec)
      continue;
    auto time = std::filesystem::last_write_time(file, ec);
    if (ec)
      continue;
    auto ticks = static_cast<std::uint64_t>(time.time_since_epoch().count());
    for (auto *bytes : {&index, &worktree}) {
      // Size and time stand in for the content, which is not read; an edit that keeps the size is
      // noticed by its time.
      add_u64(*bytes, size);
      add_u64(*bytes, ticks);
    }
  }
  return {siphash13(index), siphash13(worktree)};
}

// A folder below the top level counts as that repository (its "--show-cdup" line is not
// empty): calling it no repository would offer to initialise a second one inside the user's.
std::optional<std::string> find_repo_toplevel(const std::string &folder) {
  auto out = run_git(folder, {"rev-parse", "--show-cdup", "--show-toplevel"});
  // Git also fails in a bare repository, which has no work tree and so no top level.
  if (!out)
    return std::nullopt;
  // "--show-cdup" prints its line first (empty at the top); the last line is the top level.
  std::string_view text = trim_ascii(*out);
  // In a subfolder the lines are "../" and "/work/app", and the second is taken. At the top the
  // empty first line is trimmed away, so no newline is left and the whole text is the path.
  auto nl = text.rfind('\n');
  std::string_view top = nl == std::string_view::npos ? text : text.substr(nl + 1);
  if (top.empty())
    return std::nullopt;
  return std::string(top);
}

} // namespace selvor::git
