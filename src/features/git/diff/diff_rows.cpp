/*
 * Turns one entry of the project diff's flat row list into an element. render_diff_row looks the
 * row up in the open page, checks its indices against the loaded files, and picks by kind between
 * headers, code lines, conflict lines and notices. Code lines gather their language, word ranges
 * and tint first, go to the line renderers, and are then wrapped with the hunk's controls. Nothing
 * is kept between calls: page, status and palette are read through the context.
 */
#include "features/git/diff/diff_rows.h"

#include "domain/git/git_status.h"
#include "domain/text/ascii.h"
#include "features/git/diff/conflict_header.h"
#include "features/git/diff/file_header.h"
#include "features/git/diff/hunk_controls.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_panel_state.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace selvor::ui::git_diff {
namespace {

namespace cg = collection_git;
using ::selvor::git::ByteRange;
using ::selvor::git::DiffFile;
using ::selvor::git::DiffHunk;
using ::selvor::git::HunkState;
using ::selvor::git::LineKind;
using Kind = cg::ProjectDiffRow::Kind;

gui::AnyElement notice_row(std::string text, const DiffColors &c) {
  return gui::div()
      .w_full()
      .flex_none()
      .px(12)
      .py(6)
      .text_size(11.5f)
      .text_color(c.git.text_placeholder)
      .child(gui::text(std::move(text)));
}

// The span points into file.word_diffs, so it is good only while that map is left alone. It is
// empty when word diff is off or the line has no entry.
std::span<const ByteRange> word_ranges(const cg::ProjectDiffPage &page, const DiffFile &file,
                                       std::size_t hunk, std::size_t line) {
  if (!page.word_diff)
    return {};
  const auto found = file.word_diffs.find({hunk, line});
  if (found == file.word_diffs.end())
    return {};
  return found->second;
}

// With three context lines ahead of a removal this gives 3; a hunk of context alone gives nullopt,
// which equals no line index.
std::optional<std::size_t> first_changed_line(const DiffHunk &hunk) {
  for (std::size_t i = 0; i < hunk.lines.size(); ++i)
    if (hunk.lines[i].kind != LineKind::context)
      return i;
  return std::nullopt;
}

// Staged: the work tree's hunk is staged; mixed: it removes and adds lines.
std::pair<bool, bool> hunk_line_flags(const cg::ProjectDiffPage &page, std::size_t file,
                                      std::size_t hunk, const DiffHunk &h) {
  // A commit or a comparison with a base has no staging to show, so the test stops before asking
  // for the hunk's state and gives false.
  const bool staged = !page.commit && !page.target.base &&
                      cg::hunk_staged_state(page, file, hunk) == HunkState::staged;
  const bool adds =
      std::ranges::any_of(h.lines, [](const auto &l) { return l.kind == LineKind::add; });
  const bool removes =
      std::ranges::any_of(h.lines, [](const auto &l) { return l.kind == LineKind::remove; });
  return {staged, adds && removes};
}

} // namespace

DiffLanguage diff_language_for_path(std::string_view path) {
  // Cutting the directories off first keeps a dot in one of them from counting: a.js/README has no
  // extension, while src/a.test.TS gives ts.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return DiffLanguage::PlainText;
  const std::string ext = ascii_lower(name.substr(dot + 1));
  // The extension was lowered above, so keys here must be lower case. The array's size is written
  // out, so adding an extension means raising 21 too.
  static const std::array<std::pair<std::string_view, DiffLanguage>, 21> table{{
      {"json", DiffLanguage::Json},   {"jsonc", DiffLanguage::Json},
      {"json5", DiffLanguage::Json},  {"htm", DiffLanguage::Html},
      {"html", DiffLanguage::Html},   {"xml", DiffLanguage::Xml},
      {"svg", DiffLanguage::Xml},     {"xsd", DiffLanguage::Xml},
      {"wsdl", DiffLanguage::Xml},    {"css", DiffLanguage::Css},
      {"js", DiffLanguage::Script},   {"ts", DiffLanguage::Script},
      {"mjs", DiffLanguage::Script},  {"cjs", DiffLanguage::Script},
      {"jsx", DiffLanguage::Script},  {"tsx", DiffLanguage::Script},
      {"md", DiffLanguage::Markdown}, {"markdown", DiffLanguage::Markdown},
      {"yml", DiffLanguage::Yaml},    {"yaml", DiffLanguage::Yaml},
      {"csv", DiffLanguage::Csv},
  }};
  for (const auto &[e, language] : table)
    if (e == ext)
      return language;
  return DiffLanguage::PlainText;
}

bool status_means_deleted(char32_t x, char32_t y) {
  return ::selvor::git::status_kind(x, y) == ::selvor::git::ChangeKind::deleted;
}

gui::AnyElement render_diff_row(const DiffRowContext &cx, std::size_t index) {
  const auto &git = *cx.git;
  // The page can be closed, still without its files, or hold fewer rows than the index asks for.
  if (!git.project_diff || !git.project_diff->files || index >= git.project_diff->rows.size())
    return gui::div();
  const auto &page = *git.project_diff;
  const auto &files = *page.files;
  const auto &row = page.rows[index];
  const DiffColors &c = *cx.colors;
  // A more_files row stands for no single file, so its file index is not tested; its case reads
  // only row.count.
  if (row.kind != Kind::more_files && row.file >= files.size())
    return gui::div();
  const DiffFile &file = files[std::min(row.file, files.size() - 1)];
  switch (row.kind) {
  case Kind::file_header:
    // Folds are kept by path, so they do not depend on the file's place in the list.
    return render_diff_file_header(cx, row.file, file,
                                   std::ranges::find(page.folded_files, file.path) !=
                                       page.folded_files.end());
  case Kind::hunk_header:
    return render_hunk_start(row.file, row.hunk, c);
  case Kind::unified_line:
  case Kind::split_line: {
    if (row.hunk >= file.hunks.size())
      return gui::div();
    const DiffHunk &hunk = file.hunks[row.hunk];
    const auto [staged, mixed] = hunk_line_flags(page, row.file, row.hunk, hunk);
    const auto language = diff_language_for_path(file.path);
    const auto first = first_changed_line(hunk);
    if (row.kind == Kind::unified_line) {
      if (row.line >= hunk.lines.size())
        return gui::div();
      const auto &line = hunk.lines[row.line];
      const auto tint = line_tint(line.kind, staged, mixed, c);
      auto element =
          render_unified_line(line, language, word_ranges(page, file, row.hunk, row.line), tint,
                              run_edges(hunk.lines, row.line), c);
      // The last two arguments say whether the line is a change and whether it is the hunk's first
      // one. An empty first never equals row.line.
      return render_diff_row_with_controls(cx, index, row.file, row.hunk, std::move(element),
                                           line.kind != LineKind::context, first == row.line);
    }
    // A side without a line, such as the left of a pure addition, passes a null line; an index
    // past the hunk's end is treated the same way.
    auto side = [&](std::optional<std::size_t> at, bool old_side) {
      if (!at || *at >= hunk.lines.size())
        return render_split_side(nullptr, old_side, language, {}, {}, {}, c);
      const auto &line = hunk.lines[*at];
      return render_split_side(&line, old_side, language, word_ranges(page, file, row.hunk, *at),
                               line_tint(line.kind, staged, mixed, c), run_edges(hunk.lines, *at),
                               c);
    };
    const auto changed = [&](std::optional<std::size_t> at) {
      return at && *at < hunk.lines.size() && hunk.lines[*at].kind != LineKind::context;
    };
    auto pair = gui::div()
                    .flex_row()
                    .w_full()
                    .flex_none()
                    .child(side(row.left, true))
                    .child(gui::div().w(1).min_h(24).flex_none().bg(c.git.border))
                    .child(side(row.right, false));
    // Each side is tested before the comparison because two empty optionals are equal: in a hunk
    // of context alone, a blank side would otherwise count as first. With a removal at 3 paired
    // with an addition at 4, first is 3 and the left side matches.
    const bool is_first = (row.left && row.left == first) || (row.right && row.right == first);
    return render_diff_row_with_controls(cx, index, row.file, row.hunk, std::move(pair),
                                         changed(row.left) || changed(row.right), is_first);
  }
  case Kind::binary_notice:
    return notice_row("Binary file not shown", c);
  case Kind::empty_change_notice: {
    const auto *status = git.status ? &git.status->entries : nullptr;
    // The entry is null when there is no status or it does not list the path, and the plain text
    // is used. Deletion is tested before conflict.
    const auto *entry = status_entry_for_file(files, row.file, status);
    // A conflicted file whose markers were all resolved still differs from both sides; "No
    // textual changes" beside its counts would say the opposite. What is left is the stage.
    const char *text = entry && status_means_deleted(entry->x, entry->y) ? "File is empty"
                       : entry && ::selvor::git::entry_in_conflict(*entry)
                           ? "No conflict markers left in this file. Stage it to mark it resolved."
                           : "No textual changes";
    return gui::div()
        .id(gui::ElementId("git-diff-empty", row.file))
        .w_full()
        .child(notice_row(text, c));
  }
  case Kind::file_omission:
    // A file that was not loaded gives the reason instead of a count of lines.
    if (file.not_loaded)
      return notice_row(
          "Not loaded: this diff is already large. Stage or commit some of it to see the rest.", c);
    return notice_row(std::to_string(file.omitted) + " more lines not shown", c);
  case Kind::more_files:
    return notice_row(std::to_string(row.count) + " more changed files not shown", c);
  case Kind::conflict_header:
    // For the conflict kinds row.hunk counts conflict blocks, not hunks, so it is checked against
    // file.conflicts.
    if (row.hunk >= file.conflicts.size())
      return gui::div();
    return render_conflict_header(cx, row.file, row.hunk, file.conflicts[row.hunk]);
  case Kind::conflict_line: {
    if (row.hunk >= file.conflicts.size())
      return gui::div();
    const auto &block = file.conflicts[row.hunk];
    // row.line counts within the chosen side, and the two sides can differ in length, so the
    // bounds check has to follow the choice.
    const auto &lines = row.ours ? block.ours_lines : block.theirs_lines;
    if (row.line >= lines.size())
      return gui::div();
    return render_conflict_line(lines[row.line], row.ours, diff_language_for_path(file.path), c);
  }
  }
  return gui::div();
}

} // namespace selvor::ui::git_diff
