/*
 * Splits git's printed output into lines and reads a line into a commit, branch or stash record.
 * The log and branch parsers cut it at U+001F into at most six fields and give none when there are
 * too few, so the empty piece after the last line end can be passed in like any other. The views
 * from output_lines point into the caller's text, which must outlive them, while the parsed
 * records own their strings. Two filters at the end pick remotes with an icon and collections with
 * a linked folder.
 */
#include "domain/git/git_lines.h"

#include "domain/text/blank.h"

#include <array>
#include <charconv>

namespace selvor::git {
namespace {

constexpr char unit_separator = '\x1f';

// Gives at least one piece, an empty one for empty text. `by` must not be empty, or start would
// never advance.
std::vector<std::string_view> split(std::string_view text, std::string_view by) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(by, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + by.size();
  }
}

// The first six fields of a line; no line read here has more. Kept off the heap: a log of
// 100,000 commits is split line by line.
struct Fields {
  std::array<std::string_view, 6> at;
  std::size_t count = 0;
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return at[i]; }
};

Fields fields(std::string_view line) {
  Fields out;
  std::size_t start = 0;
  while (out.count < out.at.size()) {
    const auto cut = line.find(unit_separator, start);
    // Without a further separator cut is npos, and substr clamps the oversized length to the rest
    // of the line. Text after a sixth separator is dropped.
    out.at[out.count++] = line.substr(start, cut - start);
    if (cut == std::string_view::npos)
      break;
    start = cut + 1;
  }
  return out;
}

// Gives 0 for empty text, a value too large for 64 bits or trailing characters: "12x" is 0, not
// 12.
std::int64_t number(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

std::vector<std::string_view> decorations(std::string_view field) {
  std::vector<std::string_view> out;
  if (field.empty())
    return out;
  for (auto piece : split(field, ", "))
    if (auto p = trim_unicode(piece); !p.empty())
      out.push_back(p);
  return out;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string> whitespace_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i]))
      ++i;
    if (i > start)
      out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

constexpr std::string_view remotes_prefix = "refs/remotes/";

// Changes text only on a match, so a caller that ignores the result treats the prefix as optional.
bool strip(std::string_view &text, std::string_view prefix) {
  if (!text.starts_with(prefix))
    return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Full names ("--decorate=full") say which kind a ref is, so a local "feature/x" stays local;
// short names are classed by their shape.
std::optional<RefDecoration> decoration(std::string_view piece) {
  if (strip(piece, "tag: ")) {
    strip(piece, "refs/tags/");
    return RefDecoration{std::string(piece), RefKind::tag};
  }
  if (strip(piece, "HEAD -> ")) {
    strip(piece, "refs/heads/");
    return RefDecoration{std::string(piece), RefKind::head};
  }
  // A remote's HEAD, such as "refs/remotes/origin/HEAD", is dropped. This must come before the
  // remotes prefix is stripped, or it would pass as a branch, and after the tag case, so that a
  // tag ending in "/HEAD" is kept.
  if (piece.size() >= 5 && piece.ends_with("/HEAD"))
    return std::nullopt;
  if (piece == "HEAD")
    return RefDecoration{"HEAD", RefKind::head};
  if (strip(piece, "refs/heads/"))
    return RefDecoration{std::string(piece), RefKind::local};
  if (strip(piece, remotes_prefix))
    return RefDecoration{std::string(piece), RefKind::remote};
  if (strip(piece, "refs/tags/"))
    return RefDecoration{std::string(piece), RefKind::tag};
  const bool slash = piece.find('/') != std::string_view::npos;
  return RefDecoration{std::string(piece), slash ? RefKind::remote : RefKind::local};
}

} // namespace

std::vector<std::string_view> output_lines(std::string_view output) {
  std::vector<std::string_view> out = split(output, "\n");
  for (auto &line : out)
    if (line.ends_with('\r'))
      line.remove_suffix(1);
  return out;
}

std::optional<GraphCommit> parse_graph_log_line(std::string_view line) {
  const auto f = fields(line);
  if (f.size() < 5)
    return std::nullopt;
  // The parents field is empty for a root commit, which gives an empty list, and holds several
  // hashes for a merge.
  GraphCommit c{std::string(f[0]), whitespace_words(f[1]), std::string(f[2]), std::string(f[3]), {},
                number(f[4])};
  if (f.size() > 5)
    for (auto piece : decorations(f[5]))
      if (auto ref = decoration(piece))
        c.refs.push_back(std::move(*ref));
  return c;
}

std::optional<CommitRow> parse_history_log_line(std::string_view line) {
  const auto f = fields(line);
  if (f.size() < 5)
    return std::nullopt;
  CommitRow c{std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3]), {},
              number(f[4])};
  // Branch and HEAD decorations fall away here: "HEAD -> refs/heads/main, tag: refs/tags/v1"
  // leaves just "v1".
  if (f.size() > 5)
    for (auto piece : decorations(f[5]))
      if (piece.size() > 4 && strip(piece, "tag: ")) {
        strip(piece, "refs/tags/");
        c.tags.emplace_back(piece);
      }
  return c;
}

std::optional<BranchRef> parse_branch_line(std::string_view line, std::string_view current) {
  const auto f = fields(line);
  if (f.size() < 2)
    return std::nullopt;
  BranchRef b;
  b.name = std::string(f[1]);
  if (f[0].starts_with(remotes_prefix)) {
    // The symbolic HEAD of a remote is no branch. Git can shorten it to the bare remote name, such
    // as "origin", so a remote ref whose short name has no slash is refused too.
    if (f[0].ends_with("/HEAD") || f[1].find('/') == std::string_view::npos)
      return std::nullopt;
    b.is_remote = true;
  }
  b.is_current = !b.is_remote && f[1] == current;
  // The format always gives all six fields, so a line without the upstream one is not git's
  // line; it is skipped like every other short line of these reads.
  if (f.size() < 5)
    return std::nullopt;
  b.author = std::string(f[2]);
  b.time = number(f[3]);
  // An upstream that is itself a local branch ("refs/heads/main") leaves the field empty.
  if (f[4].starts_with(remotes_prefix))
    b.upstream = std::string(f[4].substr(remotes_prefix.size()));
  if (f.size() > 5)
    b.subject = std::string(f[5]);
  return b;
}

std::optional<StashEntry> parse_stash_line(std::string_view line, std::size_t &counter) {
  // Counted before any check, so an unreadable line still uses up its index and later entries keep
  // their position in git's list.
  const std::size_t index = counter++;
  const auto cut = line.find(unit_separator);
  if (cut == std::string_view::npos)
    return std::nullopt;
  StashEntry s;
  s.index = index;
  s.time = number(line.substr(0, cut));
  const std::string_view subject = line.substr(cut + 1);
  std::string_view rest;
  bool named = false;
  if (subject.starts_with("WIP on ")) {
    rest = subject.substr(7);
    named = true;
  } else if (subject.starts_with("On ")) {
    rest = subject.substr(3);
    named = true;
  }
  // The first ": " ends the branch and later ones stay in the message: "On main: fix: typo" gives
  // branch "main" and message "fix: typo". Without one, the whole subject is the message and the
  // branch stays empty.
  if (const auto colon = rest.find(": "); named && colon != std::string_view::npos) {
    s.branch = std::string(rest.substr(0, colon));
    s.message = std::string(rest.substr(colon + 2));
  } else {
    s.message = std::string(subject);
  }
  return s;
}

std::vector<RemoteHost>
remotes_on_known_hosts(const std::vector<std::string> &names,
                       const std::function<std::optional<std::string>(const std::string &)> &url_of,
                       const std::function<std::optional<std::string>(std::string_view)> &icon_of) {
  std::vector<RemoteHost> out;
  // The result follows the order of `names`; a remote whose URL is missing, blank or without an
  // icon is left out.
  for (const auto &name : names) {
    const auto url = url_of(name);
    if (!url || trim_unicode(*url).empty())
      continue;
    if (auto icon = icon_of(trim_unicode(*url)))
      out.push_back({name, std::move(*icon)});
  }
  return out;
}

std::vector<GitTarget> git_targets(const std::vector<LibraryCollection> &library) {
  std::vector<GitTarget> out;
  // A placeholder is left out even when it has a linked path.
  for (const auto &c : library)
    if (!c.placeholder && !c.linked_path.empty())
      out.push_back({c.id, c.name, c.linked_path});
  return out;
}

} // namespace selvor::git
