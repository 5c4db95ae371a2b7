/*
 * Reads git's unified diff text: splits it into sections by file, finds each section's path and
 * turns its hunks into numbered lines. DiffFileParser is fed one line at a time and carries the
 * line counters and the open hunk between calls; finish() closes that hunk, drops empty ones and
 * adds the word diffs, so it comes last and uses the parser up. parse_diff_file runs this sequence
 * over a whole section. Lines past the limit still count in the totals but are not stored.
 */
#include "domain/git/diff_parser.h"

#include <algorithm>
#include <charconv>

namespace selvor::git {
namespace {

// The new path wins, so a rename is listed under its new name. A deleted file has "+++ /dev/null",
// which does not match, and falls back to the old path. Sections without either line, such as
// binary files or mode changes, use the "diff --git" line.
std::optional<std::string> section_path(std::string_view section) {
  std::optional<std::string> minus;
  std::optional<std::string> plus;
  std::string_view first;
  bool have_first = false;
  for_each_line(section, [&](std::string_view line, std::size_t) {
    if (!have_first) {
      first = line;
      have_first = true;
    }
    // Git ends these lines with a tab when the path holds a space.
    const auto path_of = [](std::string_view l) {
      l.remove_prefix(6);
      if (l.ends_with('\t'))
        l.remove_suffix(1);
      return std::string(l);
    };
    // Only the first match counts: an added line whose text is "++ b/x" looks the same inside a
    // hunk, but the real header comes before it.
    if (!plus && line.starts_with("+++ b/"))
      plus = path_of(line);
    else if (!minus && line.starts_with("--- a/"))
      minus = path_of(line);
  });
  if (plus)
    return plus;
  if (minus)
    return minus;
  constexpr std::string_view prefix = "diff --git a/";
  if (first.size() >= 13 && first.starts_with(prefix)) {
    const auto b = first.find(" b/", prefix.size());
    if (b != std::string_view::npos)
      return std::string(first.substr(b + 3));
  }
  return std::nullopt;
}

// Pairs a run of removed lines with the added lines directly after it, first with first, second
// with second. Three removed and two added lines give two pairs, and the third removed line gets
// no word diff.
void pair_words(DiffFile &file) {
  for (std::size_t j = 0; j < file.hunks.size(); ++j) {
    const auto &lines = file.hunks[j].lines;
    std::size_t k = 0;
    while (k < lines.size()) {
      if (lines[k].kind != LineKind::remove) {
        ++k;
        continue;
      }
      std::size_t r = k;
      while (r < lines.size() && lines[r].kind == LineKind::remove)
        ++r;
      std::size_t a = r;
      while (a < lines.size() && lines[a].kind == LineKind::add)
        ++a;
      for (std::size_t l = 0; l < std::min(r - k, a - r); ++l) {
        if (auto d = word_diff(lines[k + l].text, lines[r + l].text)) {
          // Keys are (hunk index, line index), so the hunks must already have their final
          // positions.
          file.word_diffs[{j, k + l}] = std::move(d->old_ranges);
          file.word_diffs[{j, r + l}] = std::move(d->new_ranges);
        }
      }
      k = std::max(a, k + 1);
    }
  }
}

} // namespace

std::vector<DiffSection> split_diff_by_file(std::string_view diff) {
  std::vector<std::size_t> starts;
  for_each_line(diff, [&](std::string_view line, std::size_t at) {
    // Content lines in a hunk start with a space, sign or backslash, so file text cannot pass for
    // a header here.
    if (line.starts_with("diff --git "))
      starts.push_back(at);
  });
  std::vector<DiffSection> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : diff.size();
    const std::string_view section = diff.substr(starts[i], end - starts[i]);
    if (auto path = section_path(section))
      out.push_back({std::move(*path), section});
  }
  return out;
}

std::optional<std::uint64_t> parse_first_number(std::string_view text) {
  // Drops the line count: "12,7" leaves "12".
  text = text.substr(0, text.find(','));
  if (text.empty() || text == "+" || text == "-")
    return std::nullopt;
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for 64 bits gives none instead of a clipped value.
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return v;
}

std::vector<std::string_view> hunk_header_fields(std::string_view header) {
  std::vector<std::string_view> out;
  std::string_view rest = header.starts_with("@@") ? header.substr(2) : header;
  while (!rest.empty()) {
    const auto from = rest.find_first_not_of(" \t");
    if (from == std::string_view::npos)
      break;
    rest.remove_prefix(from);
    const auto to = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view field = rest.substr(0, to);
    rest.remove_prefix(to);
    // Stops at the closing "@@", so the context git prints after it is not read as a field: "@@
    // -3,2 +3,4 @@ int f()" gives "-3,2" and "+3,4".
    if (field == "@@")
      break;
    out.push_back(field);
  }
  return out;
}

std::pair<std::uint64_t, std::uint64_t> hunk_header_starts(std::string_view header) {
  std::optional<std::uint64_t> old_start, new_start;
  for (const auto field : hunk_header_fields(header)) {
    if (!old_start && field.starts_with('-'))
      old_start = parse_first_number(field.substr(1)).value_or(1);
    else if (!new_start && field.starts_with('+'))
      new_start = parse_first_number(field.substr(1)).value_or(1);
  }
  return {old_start.value_or(1), new_start.value_or(1)};
}

std::optional<std::string> diff_header_path(std::string_view header) {
  return section_path(header);
}

DiffFileParser::DiffFileParser(std::string path, std::uint64_t limit) : limit_(limit) {
  file_.path = std::move(path);
}

void DiffFileParser::line(std::string_view line) {
  if ((line.size() >= 13 && line.starts_with("Binary files ")) ||
      (line.size() >= 16 && line.starts_with("GIT binary patch"))) {
    file_.binary = true;
    return;
  }
  if (line.starts_with("@@ ")) {
    if (hunk_)
      file_.hunks.push_back(std::move(*hunk_));
    hunk_ = DiffHunk{std::string(line), {}};
    const auto [old_start, new_start] = hunk_header_starts(line);
    // The counters hold the number of the last line passed and are raised before use: "-10,3" sets
    // 9, so the next old line is 10. A start of 0, as for a new file, stays 0 because the
    // subtraction would wrap.
    old_at_ = old_start == 0 ? 0 : old_start - 1;
    new_at_ = new_start == 0 ? 0 : new_start - 1;
    last_stored_ = false;
    return;
  }
  // Before the first hunk, "--- a/x" and "+++ b/x" are headers and must not count as removed and
  // added lines.
  if (!hunk_ || line.empty())
    return;
  DiffLine l;
  switch (line.front()) {
  case ' ':
    l.old_no = ++old_at_;
    l.new_no = ++new_at_;
    break;
  case '+':
    ++file_.added;
    l.new_no = ++new_at_;
    l.kind = LineKind::add;
    break;
  case '-':
    ++file_.removed;
    l.old_no = ++old_at_;
    l.kind = LineKind::remove;
    break;
  case '\\':
    // The open hunk is not in `hunks` yet, so the size of that list is the index it will get. The
    // mark belongs to the line just before it and is skipped when that line was past the limit;
    // otherwise it would land on an earlier stored line.
    if (last_stored_ && !hunk_->lines.empty())
      file_.no_newline.emplace(file_.hunks.size(), hunk_->lines.size() - 1);
    return;
  default:
    return;
  }
  // Counted before the limit test, so that seen_ - stored_ in finish() is the number of lines left
  // out.
  ++seen_;
  last_stored_ = stored_ < limit_;
  if (!last_stored_)
    return;
  l.text = std::string(line.substr(1));
  hunk_->lines.push_back(std::move(l));
  ++stored_;
}

DiffFile DiffFileParser::finish() && {
  DiffFile file = std::move(file_);
  if (hunk_)
    file.hunks.push_back(std::move(*hunk_));
  // Hunks whose lines all fell past the limit go; the marks follow the hunks that stay.
  std::vector<std::size_t> index_of(file.hunks.size());
  std::size_t kept = 0;
  for (std::size_t h = 0; h < file.hunks.size(); ++h) {
    // The hunk's index after the empty ones before it are gone. Marks exist only for hunks with a
    // stored line, so the entry of a dropped hunk is never looked up.
    index_of[h] = kept;
    if (file.hunks[h].lines.empty())
      continue;
    if (kept != h)
      file.hunks[kept] = std::move(file.hunks[h]);
    ++kept;
  }
  file.hunks.resize(kept);
  std::set<LineKey> marks;
  for (const auto &[h, l] : file.no_newline)
    marks.emplace(index_of[h], l);
  file.no_newline = std::move(marks);
  file.omitted = seen_ - stored_;
  // Runs after the hunks are closed up, because the word diffs are keyed by hunk index and are not
  // renumbered.
  pair_words(file);
  return file;
}

DiffFile parse_diff_file(std::string path, std::string_view section, std::uint64_t limit) {
  DiffFileParser parser(std::move(path), limit);
  for_each_line(section, [&](std::string_view line, std::size_t) { parser.line(line); });
  return std::move(parser).finish();
}

} // namespace selvor::git
