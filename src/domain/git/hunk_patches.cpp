/*
 * Builds patch text from a parsed diff, for a whole hunk or for chosen lines, and reads range and
 * name-status text. For a selected line range, each hunk's changed span is tested against it, a
 * touched hunk is copied into a file of its own with its selection renumbered to hunk 0, and
 * `build_partial_patch` rewrites it. Line counts are recounted from the lines written, since
 * leaving a line out makes the original header false. The direction decides which side stays
 * fixed: the old one for staging, the new one for unstaging.
 */
#include "domain/git/hunk_patches.h"

#include "domain/git/git_lines.h"

#include <algorithm>
#include <charconv>

namespace selvor::git {
namespace {

// The whole text has to be a number: "12" and "+12" give 12, while "", "12x" and a value too large
// for 64 bits give 1.
std::uint64_t number_or_one(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? v : 1;
}

// The first part is taken as it is; merging it with a default range would pull the start down to
// 0.
void widen(std::optional<LineRange> &range, LineRange part) {
  if (!range)
    range = part;
  else
    range = LineRange{std::min(range->start, part.start), std::max(range->end, part.end)};
}

// An empty range is a point between lines, so touching is enough: {5,5} matches both {3,5} and
// {5,8}. Two ranges that hold lines must share one, so {3,5} and {5,8} do not overlap.
bool overlaps(LineRange hunk, LineRange selected) {
  if (hunk.empty() || selected.empty())
    return selected.start <= hunk.end && hunk.start <= selected.end;
  return selected.start < hunk.end && hunk.start < selected.end;
}

// The "diff --git" and "---"/"+++" lines of a one-file patch; a side with no lines at line 0
// is a file that does not exist on that side.
std::string patch_file_lines(const std::string &path, std::uint64_t old_start,
                             std::uint64_t old_count, std::uint64_t new_start,
                             std::uint64_t new_count) {
  std::string out = "diff --git a/" + path + " b/" + path + "\n";
  if (old_count == 0 && old_start == 0) {
    out += "new file mode 100644\n--- /dev/null\n";
    out += new_count == 0 && new_start == 0 ? "+++ /dev/null\n" : "+++ b/" + path + "\n";
  } else if (new_count == 0 && new_start == 0) {
    out += "deleted file mode 100644\n--- a/" + path + "\n+++ /dev/null\n";
  } else {
    out += "--- a/" + path + "\n+++ b/" + path + "\n";
  }
  return out;
}

std::string range_header(std::uint64_t old_start, std::uint64_t old_count, std::uint64_t new_start,
                         std::uint64_t new_count) {
  return "@@ -" + std::to_string(old_start) + "," + std::to_string(old_count) + " +" +
         std::to_string(new_start) + "," + std::to_string(new_count) + " @@\n";
}

// `file` with only hunk `h`, as hunk 0 with its own marks.
DiffFile one_hunk_copy(const DiffFile &file, std::size_t h) {
  DiffFile one;
  one.path = file.path;
  one.hunks.push_back(file.hunks[h]);
  // The marks are keyed by hunk index, so they are renumbered with the hunk; under the old index
  // the patch builder would not find them.
  for (const auto &[hunk, line] : file.no_newline)
    if (hunk == h)
      one.no_newline.emplace(0, line);
  return one;
}

std::vector<std::string> hunk_patches(const DiffFile &file, std::size_t first, std::size_t end,
                                      LineRange selected, const LineSelection &selection,
                                      PatchDirection direction) {
  std::vector<std::string> out;
  end = std::min(end, file.hunks.size());
  // The comparison happens before the decrement, so [2, 5) visits 4, 3, 2, and nothing runs when
  // `first` is not below `end`.
  for (std::size_t h = end; h-- > first;) {
    const auto [old_range, new_range] = hunk_span(file.hunks[h]);
    // `selected` is compared with new-side line numbers when staging and with old-side numbers
    // when unstaging.
    if (!overlaps(direction == PatchDirection::stage ? new_range : old_range, selected))
      continue;
    const DiffFile one = one_hunk_copy(file, h);
    LineSelection mine;
    for (const auto &[hunk, line] : selection)
      if (hunk == h)
        mine.emplace(0, line);
    // A hunk that touches the range but has no chosen changed line yields no patch and is left
    // out.
    if (auto patch = build_partial_patch(one, mine, direction))
      out.push_back(std::move(*patch));
  }
  return out;
}

} // namespace

std::pair<std::uint64_t, std::uint64_t> parse_range(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos)
    return {number_or_one(text), 1};
  return {number_or_one(text.substr(0, comma)), number_or_one(text.substr(comma + 1))};
}

// Walks the lines with a running position on each side. An added line widens the new range by
// itself and the old range by an empty point at the place where it would go; a removed line does
// the reverse. "-4,0 +5,2" with two added lines gives old {5,5} and new {5,7}. Context between two
// changes falls inside the range, context around them does not.
std::pair<LineRange, LineRange> hunk_span(const DiffHunk &hunk) {
  std::uint64_t old_start = 1, old_count = 1, new_start = 1, new_count = 1;
  for (const auto field : hunk_header_fields(hunk.header)) {
    if (field.starts_with('-')) {
      std::tie(old_start, old_count) = parse_range(field.substr(1));
    } else if (field.starts_with('+')) {
      std::tie(new_start, new_count) = parse_range(field.substr(1));
      // Nothing after the new range is read, so a later field that starts with a sign cannot
      // replace these numbers.
      break;
    }
  }
  // git names the line before an empty side.
  std::uint64_t old_at = old_start + (old_count == 0 ? 1 : 0);
  std::uint64_t new_at = new_start + (new_count == 0 ? 1 : 0);
  std::optional<LineRange> old_range, new_range;
  for (const DiffLine &line : hunk.lines) {
    switch (line.kind) {
    case LineKind::context:
      if (line.new_no)
        new_at = *line.new_no + 1;
      if (line.old_no)
        old_at = *line.old_no + 1;
      break;
    case LineKind::add: {
      const std::uint64_t n = line.new_no.value_or(new_at);
      widen(new_range, {n, n + 1});
      widen(old_range, {old_at, old_at});
      new_at = n + 1;
      break;
    }
    case LineKind::remove: {
      const std::uint64_t o = line.old_no.value_or(old_at);
      widen(old_range, {o, o + 1});
      widen(new_range, {new_at, new_at});
      old_at = o + 1;
      break;
    }
    }
  }
  // A hunk without changes gives an empty range on both sides, at the position after its last
  // line.
  return {old_range.value_or(LineRange{old_at, old_at}),
          new_range.value_or(LineRange{new_at, new_at})};
}

std::optional<std::string> hunk_patch(const DiffFile &file, std::size_t index) {
  if (index >= file.hunks.size() || file.binary)
    return std::nullopt;
  const DiffHunk &hunk = file.hunks[index];
  if (hunk.lines.empty() || (file.omitted != 0 && index + 1 == file.hunks.size()))
    return std::nullopt;
  // Context counts on both sides: two context lines, one removed and two added give 3 old and 4
  // new.
  std::uint64_t old_count = 0, new_count = 0;
  for (const DiffLine &line : hunk.lines) {
    old_count += line.kind != LineKind::add ? 1 : 0;
    new_count += line.kind != LineKind::remove ? 1 : 0;
  }
  const auto [old_start, new_start] = hunk_header_starts(hunk.header);
  std::string out = patch_file_lines(file.path, old_start, old_count, new_start, new_count) +
                    range_header(old_start, old_count, new_start, new_count);
  for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
    const DiffLine &line = hunk.lines[i];
    out += line.kind == LineKind::context ? ' ' : line.kind == LineKind::add ? '+' : '-';
    out += line.text;
    out += '\n';
    // The mark applies to the line just written, so it has to follow directly; without it the
    // patch would claim that the line ends in a newline.
    if (file.no_newline.contains({index, i}))
      out += "\\ No newline at end of file\n";
  }
  return out;
}

// Rewrites each hunk as if only the chosen lines had changed. For "-a", "+b" with only "+b"
// chosen, staging writes " a", "+b" with counts 1 and 2, while unstaging leaves "-a" out and
// writes "+b" with counts 0 and 1. Staging thus keeps each old-side line and unstaging each
// new-side line, which is why that side's start in the header stays valid.
std::optional<std::string> build_partial_patch(const DiffFile &file, const LineSelection &selection,
                                               PatchDirection direction) {
  const bool stage = direction == PatchDirection::stage;
  std::string body;
  std::size_t built = 0;
  // Holds the numbers of the first hunk written. They matter when it is the only one, because they
  // tell whether the patch creates or deletes the file.
  std::uint64_t first_counts[4] = {};
  for (std::size_t h = 0; h < file.hunks.size(); ++h) {
    const DiffHunk &hunk = file.hunks[h];
    std::string lines;
    std::uint64_t old_count = 0, new_count = 0;
    bool hunk_changed = false;
    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
      const DiffLine &line = hunk.lines[i];
      const bool chosen = selection.contains({h, i});
      char mark = 0;
      switch (line.kind) {
      case LineKind::context:
        mark = ' ';
        break;
      case LineKind::add:
        // Unstaging leaves an unchosen added line in the index, where it is context.
        mark = chosen ? '+' : (stage ? 0 : ' ');
        break;
      case LineKind::remove:
        // Staging keeps an unchosen removed line in the index, where it is context.
        mark = chosen ? '-' : (stage ? ' ' : 0);
        break;
      }
      if (!mark)
        continue;
      lines += mark;
      lines += line.text;
      lines += '\n';
      if (file.no_newline.contains({h, i}))
        lines += "\\ No newline at end of file\n";
      if (mark != '+')
        ++old_count;
      if (mark != '-')
        ++new_count;
      hunk_changed = hunk_changed || mark != ' ';
    }
    // A hunk reduced to context adds nothing to the patch; if this happens to all of them, `built`
    // stays 0 and there is no patch.
    if (!hunk_changed)
      continue;
    // The side the patch is applied to keeps its numbers; the other follows from the counts.
    auto [old_start, new_start] = hunk_header_starts(hunk.header);
    // An empty side names the line before it, hence the shifts by one. When staging, "-4,0" with
    // added lines starts the new side at 4 + 1 = 5, and "-5,2" with both lines removed and none
    // added starts it at 5 - 1 = 4. The test against 0 keeps the unsigned subtraction from
    // wrapping.
    if (stage)
      new_start = old_start + (old_count == 0 ? 1 : 0) - (new_count == 0 && old_start > 0 ? 1 : 0);
    else
      old_start = new_start + (new_count == 0 ? 1 : 0) - (old_count == 0 && new_start > 0 ? 1 : 0);
    if (built++ == 0) {
      first_counts[0] = old_start;
      first_counts[1] = old_count;
      first_counts[2] = new_start;
      first_counts[3] = new_count;
    }
    body += range_header(old_start, old_count, new_start, new_count) + lines;
  }
  if (built == 0)
    return std::nullopt;
  // Several hunks never create or delete the file.
  if (built > 1)
    return patch_file_lines(file.path, 1, 1, 1, 1) + body;
  return patch_file_lines(file.path, first_counts[0], first_counts[1], first_counts[2],
                          first_counts[3]) +
         body;
}

std::vector<std::string> stage_hunk_patches(const DiffFile &file, std::size_t first_hunk,
                                            std::size_t end_hunk, LineRange selected,
                                            const LineSelection &selection) {
  return hunk_patches(file, first_hunk, end_hunk, selected, selection, PatchDirection::stage);
}

std::vector<std::string> unstage_hunk_patches(const DiffFile &file, std::size_t first_hunk,
                                              std::size_t end_hunk, LineRange selected,
                                              const LineSelection &selection) {
  return hunk_patches(file, first_hunk, end_hunk, selected, selection, PatchDirection::unstage);
}

// Fields are separated by tabs: "M", "a.c" gives status M and path a.c, while "R100", "old.c",
// "new.c" gives status R, old path old.c and path new.c. A line without a tab or with an empty
// status is skipped.
std::vector<ChangedFileEntry> parse_name_status_lines(std::string_view output) {
  std::vector<ChangedFileEntry> out;
  for (std::string_view line : output_lines(output)) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    while (true) {
      const auto tab = line.find('\t', start);
      f.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos)
        break;
      start = tab + 1;
    }
    if (f.size() < 2 || f[0].empty())
      continue;
    ChangedFileEntry e;
    // Only the letter is kept; the similarity score of a rename or copy is dropped.
    e.status = f[0][0];
    e.path = std::string(f[1]);
    if ((e.status == 'R' || e.status == 'C') && f.size() > 2) {
      // git lists the source first, so the path stored above moves to `old_path` before the third
      // field takes its place.
      e.old_path = std::move(e.path);
      e.path = std::string(f[2]);
    }
    out.push_back(std::move(e));
  }
  return out;
}

} // namespace selvor::git
