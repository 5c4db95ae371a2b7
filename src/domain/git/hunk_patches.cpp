#include "domain/git/hunk_patches.h"

#include "domain/git/git_lines.h"

#include <algorithm>
#include <charconv>

namespace selvor::git {
namespace {

struct HunkStarts {
  std::uint32_t old_start = 0;
  std::uint32_t new_start = 0;
  std::uint32_t old_count = 1;
  std::uint32_t new_count = 1;
};

std::uint32_t read_number(std::string_view &text) {
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return ec == std::errc() ? v : 0;
}

// "start[,count]" after the first `sign` of the header.
void read_side(std::string_view &header, char sign, std::uint32_t &start, std::uint32_t &count) {
  const auto at = header.find(sign);
  if (at == std::string_view::npos)
    return;
  header.remove_prefix(at + 1);
  start = read_number(header);
  if (header.starts_with(',')) {
    header.remove_prefix(1);
    count = read_number(header);
  }
}

HunkStarts hunk_starts(std::string_view header) {
  HunkStarts s;
  read_side(header, '-', s.old_start, s.old_count);
  read_side(header, '+', s.new_start, s.new_count);
  return s;
}

void widen(std::optional<LineRange> &range, std::uint32_t line) {
  if (!range || range->empty())
    range = LineRange{line, line + 1};
  else
    range = LineRange{std::min(range->start, line), std::max(range->end, line + 1)};
}

bool overlaps(LineRange hunk, LineRange selected) {
  if (hunk.empty() || selected.empty())
    return selected.start <= hunk.end && hunk.start <= selected.end;
  return selected.start < hunk.end && hunk.start < selected.end;
}

std::vector<std::string> hunk_patches(const DiffFile &file, std::size_t first, std::size_t end,
                                      LineRange selected, const LineSelection &selection,
                                      PatchDirection direction) {
  std::vector<std::string> out;
  end = std::min(end, file.hunks.size());
  for (std::size_t h = end; h-- > first;) {
    const auto [old_range, new_range] = hunk_line_ranges(file.hunks[h]);
    if (!overlaps(direction == PatchDirection::stage ? new_range : old_range, selected))
      continue;
    DiffFile one{file.header, {file.hunks[h]}};
    LineSelection mine;
    for (const auto &[hunk, line] : selection)
      if (hunk == h)
        mine.emplace(0, line);
    if (auto patch = build_partial_patch(one, mine, direction))
      out.push_back(std::move(*patch));
  }
  return out;
}

} // namespace

std::pair<LineRange, LineRange> hunk_line_ranges(const DiffHunk &hunk) {
  const HunkStarts starts = hunk_starts(hunk.header);
  // A side with no lines names the line before the change.
  std::uint32_t old_at = starts.old_start + (starts.old_count == 0 ? 1 : 0);
  std::uint32_t new_at = starts.new_start + (starts.new_count == 0 ? 1 : 0);
  std::optional<LineRange> old_range, new_range;
  for (const DiffLine &line : hunk.lines) {
    switch (line.kind) {
    case DiffLineKind::context:
      old_at = line.old_line.value_or(old_at) + 1;
      new_at = line.new_line.value_or(new_at) + 1;
      break;
    case DiffLineKind::removed: {
      const std::uint32_t n = line.old_line.value_or(old_at);
      widen(old_range, n);
      if (!new_range)
        new_range = LineRange{new_at, new_at};
      old_at = n + 1;
      break;
    }
    case DiffLineKind::added: {
      const std::uint32_t n = line.new_line.value_or(new_at);
      widen(new_range, n);
      if (!old_range)
        old_range = LineRange{old_at, old_at};
      new_at = n + 1;
      break;
    }
    case DiffLineKind::marker:
      break;
    }
  }
  return {old_range.value_or(LineRange{}), new_range.value_or(LineRange{})};
}

std::optional<std::string> build_partial_patch(const DiffFile &file, const LineSelection &selection,
                                               PatchDirection direction) {
  const bool stage = direction == PatchDirection::stage;
  std::string body;
  bool changed = false;
  for (std::size_t h = 0; h < file.hunks.size(); ++h) {
    const DiffHunk &hunk = file.hunks[h];
    std::string lines;
    std::uint32_t old_count = 0, new_count = 0;
    bool hunk_changed = false, kept_last = false;
    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
      const DiffLine &line = hunk.lines[i];
      const bool chosen = selection.contains({h, i});
      char mark = 0;
      switch (line.kind) {
      case DiffLineKind::context:
        mark = ' ';
        break;
      case DiffLineKind::added:
        // Unstaging leaves an unchosen added line in the index, where it is context.
        mark = chosen ? '+' : (stage ? 0 : ' ');
        break;
      case DiffLineKind::removed:
        // Staging keeps an unchosen removed line in the index, where it is context.
        mark = chosen ? '-' : (stage ? ' ' : 0);
        break;
      case DiffLineKind::marker:
        if (kept_last)
          lines += line.text + "\n";
        continue;
      }
      kept_last = mark != 0;
      if (!mark)
        continue;
      lines += mark;
      lines += line.text;
      lines += '\n';
      if (mark != '+')
        ++old_count;
      if (mark != '-')
        ++new_count;
      hunk_changed = hunk_changed || mark != ' ';
    }
    if (!hunk_changed)
      continue;
    changed = true;
    // The side the patch is applied to keeps its numbers; the other follows from the counts.
    const HunkStarts s = hunk_starts(hunk.header);
    std::uint32_t old_start = s.old_start, new_start = s.new_start;
    if (stage)
      new_start = old_start + (old_count == 0 ? 1 : 0) - (new_count == 0 && old_start > 0 ? 1 : 0);
    else
      old_start = new_start + (new_count == 0 ? 1 : 0) - (old_count == 0 && new_start > 0 ? 1 : 0);
    body += "@@ -" + std::to_string(old_start) + "," + std::to_string(old_count) + " +" +
            std::to_string(new_start) + "," + std::to_string(new_count) + " @@\n" + lines;
  }
  if (!changed)
    return std::nullopt;
  return file.header + body;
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
    if (f.size() < 2)
      continue;
    ChangedFileEntry e;
    e.status = f[0].empty() ? '\0' : f[0][0];
    e.path = std::string(f[1]);
    if ((e.status == 'R' || e.status == 'C') && f.size() > 2) {
      e.old_path = std::move(e.path);
      e.path = std::string(f[2]);
    }
    out.push_back(std::move(e));
  }
  return out;
}

} // namespace selvor::git
