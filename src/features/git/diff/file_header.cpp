/*
 * Draws the bar that heads a file in the project diff and works out what it says about the file.
 * The file's path is looked up in the git status, the entry's letters become a HeaderLook, and
 * that look decides the name's colour, the strike and the staging box. A left press on the bar
 * folds the file, while the box, the path and Open File stop the press and act on their own.
 * Hovering is written back to the page, and a later frame reads it to show Open File.
 */
#include "features/git/diff/file_header.h"

#include "features/git/diff/project_diff_actions.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/changes_tree.h"
#include "features/git/panel_actions.h"
#include "features/git/panel_update.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <string>

namespace selvor::ui::git_diff {
namespace {

namespace cg = collection_git;
using ::selvor::git::ChangeKind;
using ::selvor::git::StatusEntry;

// A path of the status opens its request when it holds one; any path else opens the diff of
// that path alone.
void open_diff_file(SelvorApp &app, const std::string &path) { cg::open_changed_file(app, path); }

// Shared by the bar and its chevron; with Alt the path is ignored and the fold of all files is
// toggled.
void fold_from_press(SelvorApp &a, const std::string &path, bool alt) {
  if (alt)
    cg::toggle_fold_all_files(a);
  else
    cg::toggle_file_fold(a, path);
}

} // namespace

gui::Hsla header_name_colour(ChangeKind change, const DiffColors &c) {
  switch (change) {
  case ChangeKind::added:
  case ChangeKind::untracked:
    return c.created;
  case ChangeKind::deleted:
    // Struck through already: a disabled grey would not read.
    return c.git.text_muted;
  case ChangeKind::renamed:
    return c.git.text;
  case ChangeKind::conflicted:
    return c.conflict;
  case ChangeKind::modified:
    // Leaves the switch for the return below it, which also gives a colour to any value the cases
    // do not name.
    break;
  }
  return c.modified;
}

HeaderLook header_look(const StatusEntry *e) {
  HeaderLook look;
  if (!e)
    return look;
  // Tested before the letters: the switch below would take AA, added on both sides, for a plain
  // addition. The early return also leaves checkbox at its default.
  if (::selvor::git::entry_in_conflict(*e)) {
    look.change = ChangeKind::conflicted;
    return look;
  }
  if (::selvor::git::entry_untracked(*e)) {
    look.change = ChangeKind::untracked;
    return look;
  }
  // The work tree's letter wins, and the index's is used only when Y is blank: "MD" is deleted and
  // "A " is added, while "AM" takes the M and keeps the default change.
  switch (e->y == U' ' ? e->x : e->y) {
  case U'A':
    look.change = ChangeKind::added;
    break;
  case U'D':
    look.change = ChangeKind::deleted;
    break;
  case U'R':
  case U'C':
    look.change = ChangeKind::renamed;
    break;
  default:
    break;
  }
  const bool staged = e->x != U' ' && e->x != U'?';
  const bool unstaged = e->y != U' ';
  // 2 is staged, 1 partly staged and 0 not staged: "M " gives 2, "MM" gives 1 and " M" gives 0.
  look.checkbox = staged && unstaged ? 1 : staged ? 2 : 0;
  return look;
}

const StatusEntry *status_entry_for_file(const std::vector<::selvor::git::DiffFile> &files,
                                         std::size_t file, const std::vector<StatusEntry> *status) {
  if (!status || file >= files.size())
    return nullptr;
  // The path must match exactly, and the first match wins. The result points into the status
  // vector, so it holds only while that vector is unchanged.
  const auto found = std::ranges::find(*status, files[file].path, &StatusEntry::path);
  return found == status->end() ? nullptr : &*found;
}

gui::AnyElement render_diff_file_header(const DiffRowContext &cx, std::size_t index,
                                        const ::selvor::git::DiffFile &file, bool folded) {
  const auto &git = *cx.git;
  const auto &page = *git.project_diff;
  const DiffColors &c = *cx.colors;
  const auto *status = git.status ? &git.status->entries : nullptr;
  const auto *entry = status_entry_for_file(*page.files, index, status);
  const HeaderLook look = header_look(entry);
  const auto &update = cx.update;
  // The press handlers copy this path instead of keeping the index or a reference into the page,
  // so a press names the same file even if the list has changed since the frame was drawn.
  const std::string path = file.path;

  auto bar =
      gui::div()
          .id("git-diff-header")
          .flex_row()
          .w_full()
          .items_center()
          .h(34)
          .pl(4)
          .pr(8)
          .gap(6)
          .border(1)
          .border_color(c.git.border)
          .rounded(2)
          .bg(c.git.panel_background)
          .hover([h = c.git.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .on_mouse_down(gui::MouseButton::left, left_press_alt(update,
                                                                [path](SelvorApp &a, bool alt) {
                                                                  fold_from_press(a, path, alt);
                                                                }))
          .on_mouse_down(gui::MouseButton::right,
                         git::open_entry_menu_on_press(git::panel_update_of(update), path))
          .on_hover([update, index](bool inside, gui::Window &) {
            update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
              auto &p = cg::panel(a).project_diff;
              // The page may have been closed since this header was drawn.
              if (!p)
                return;
              // Leaving clears the mark only while it is still this header's. If the pointer goes
              // from header 3 to header 4 and the enter arrives first, the mark is already 4, and
              // the late leave of 3 must not wipe it.
              if (inside)
                p->hovered_header = index;
              else if (p->hovered_header == index)
                p->hovered_header.reset();
            });
          });

  // The chevron runs the same fold as the bar. Its press has to stop here: going on to the bar
  // would toggle the file a second time and undo the first.
  bar.child(
      gui::div()
          .id(gui::ElementId("git-diff-fold", index))
          .size(28)
          .flex_none()
          .flex_row()
          .items_center()
          .justify_center()
          .rounded(2)
          .cursor(gui::CursorStyle::pointing_hand)
          .hover(
              [h = c.git.element_selected](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .tooltip(git::meta_tooltip(c.git, folded ? "Unfold Excerpt" : "Fold Excerpt",
                                     "Alt+click to toggle all", {}))
          .on_mouse_down(gui::MouseButton::left, left_press_alt(update,
                                                                [path](SelvorApp &a, bool alt) {
                                                                  fold_from_press(a, path, alt);
                                                                }))
          .child(gui::svg(folded ? "icons/stock/chevron_right.svg" : "icons/stock/chevron_down.svg")
                     .size(12)
                     .color(c.git.text_placeholder)));

  const bool work_tree = !page.commit && !page.target.base;
  if (work_tree) {
    // Conflict blocks found in the file count even when the status reports no conflict, and the
    // other way round.
    const bool conflicted = !file.conflicts.empty() || look.change == ChangeKind::conflicted;
    // Conflicted and untracked files get 0, whatever look.checkbox holds.
    const std::uint8_t box =
        look.change == ChangeKind::conflicted || look.change == ChangeKind::untracked
            ? std::uint8_t{0}
            : look.checkbox;
    // The press stops at the box, so staging a file does not fold it as well.
    bar.child(components::tri_state_checkbox(box, false, git::tri_state_colors(c.git))
                  .access_name(path)
                  .id(gui::ElementId("git-diff-stage", index))
                  .cursor(gui::CursorStyle::pointing_hand)
                  .on_mouse_down(gui::MouseButton::left,
                                 left_press_alt(update, [path](SelvorApp &a, bool) {
                                   cg::toggle_entry_staging(a, path);
                                 })));
    // The slot is added with or without its dot, so what follows starts at the same place in
    // conflicted and other headers.
    auto slot = gui::div().size(12).flex_none().flex_row().items_center().justify_center();
    if (conflicted)
      slot.child(gui::div().size(6).rounded(3).bg(c.git.vcs_conflict));
    bar.child(std::move(slot));
  }
  if (git.prefs.file_icons)
    bar.child(gui::svg("icons/file-text.svg").size(14).flex_none().color(c.git.text_muted));

  auto group =
      gui::div()
          .id("git-diff-path")
          .flex_row()
          .items_center()
          .grow()
          .shrink()
          .min_w(0)
          .gap(4)
          .whitespace_nowrap()
          .overflow_hidden()
          .font_family("JetBrains Mono")
          .cursor(gui::CursorStyle::pointing_hand)
          .on_mouse_down(gui::MouseButton::left, left_press_alt(update, [path](SelvorApp &a, bool) {
                           open_diff_file(a, path);
                         }));
  // src/a.cpp splits into a muted src/ and a coloured a.cpp; README has no slash and is all name.
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (slash != std::string::npos)
    group.child(gui::div()
                    .flex_none()
                    .text_size(14)
                    .text_color(c.git.text_muted)
                    .child(gui::text(path.substr(0, slash + 1))));
  gui::HighlightStyle strike;
  strike.strikethrough = true;
  // The strike covers the whole name, from 0 to its size; the directory before it stays plain.
  auto name_text = look.change == ChangeKind::deleted
                       ? gui::styled_text(name, {{0, name.size(), strike}})
                       : gui::text(name);
  group.child(gui::div()
                  .id("git-diff-name")
                  .min_w(0)
                  .text_size(14)
                  .text_color(header_name_colour(look.change, c))
                  .child(std::move(name_text)));
  bar.child(std::move(group));

  if (file.added + file.removed > 0)
    bar.child(git::diff_stat_counts(file.added, file.removed, c.git));
  // The file holding the selected hunk offers Open File too, so the button is there when hunks are
  // stepped through without the pointer on the header.
  const bool holds_selection = page.selected_hunk && page.selected_hunk->first == index;
  if (page.hovered_header == index || holds_selection)
    bar.child(
        gui::div()
            .id("git-diff-open")
            .flex_row()
            .flex_none()
            .items_center()
            .h(22)
            .px(4)
            .rounded(4)
            .text_size(14)
            .text_color(c.git.text)
            .cursor(gui::CursorStyle::pointing_hand)
            .hover([h = c.git.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
            .on_mouse_down(
                gui::MouseButton::left,
                left_press_alt(update, [path](SelvorApp &a, bool) { open_diff_file(a, path); }))
            .child(gui::text("Open File")));

  return gui::div()
      .id(gui::ElementId("git-diff-file", index))
      .w_full()
      .flex_none()
      .p(4)
      .child(std::move(bar));
}

} // namespace selvor::ui::git_diff
