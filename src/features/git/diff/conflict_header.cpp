/*
 * Builds the bar for one conflict block: its number and three buttons that settle it. The side
 * labels are shortened by `side_name`, and `choice_button` ties each button to `resolve_conflict`
 * with the file index, the block index and the choice. No state is kept here, so those two indices
 * are all that links a press to its block.
 */
#include "features/git/diff/conflict_header.h"

#include "components/click.h"
#include "features/git/diff/project_diff_ops.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace selvor::ui::git_diff {
namespace {

using ::selvor::git::ConflictChoice;

// The indices and the choice are captured by value, because a press comes long after this function
// has returned. The hover colour is copied for the same reason, `c` being a reference.
gui::Div choice_button(std::string id, std::string label, const DiffColors &c,
                       const shell::ViewUpdate &update, std::size_t file, std::size_t block,
                       ConflictChoice choice) {
  auto button =
      gui::div()
          .id(std::move(id))
          .flex_row()
          .flex_none()
          .items_center()
          .justify_center()
          .h(20)
          .px(6)
          .rounded(4)
          .border(1)
          .border_color(c.git.border)
          .text_size(11)
          .text_color(c.git.text)
          .whitespace_nowrap()
          .cursor(gui::CursorStyle::pointing_hand)
          .hover([h = c.git.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
  return components::on_left_click(std::move(button),
                                   left_click(update,
                                              [file, block, choice](SelvorApp &a) {
                                                collection_git::resolve_conflict(a, file, block,
                                                                                 choice);
                                              }))
      .child(gui::text(std::move(label)));
}

// Takes both letter cases. Empty text passes too, so the caller checks the length first.
bool is_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
  });
}

// A side named by a whole commit id (a merge of a commit, a rebase's picks) reads by its first
// seven digits, as git's own short form; the rest of the label stays.
std::string side_name(const std::string &label, const char *unnamed) {
  if (label.empty())
    return unnamed;
  // With no space in the label `find` gives `npos`, and `min` turns that into the full length, so
  // the whole label is tested as an id.
  const std::size_t id = std::min(label.find(' '), label.size());
  // 40 and 64 are the hex lengths of SHA-1 and SHA-256 ids. Forty hex digits followed by " (fix
  // typo)" become the first seven digits and " (fix typo)"; a branch name such as "main" is
  // returned whole.
  if ((id == 40 || id == 64) && is_hex(std::string_view(label).substr(0, id)))
    return label.substr(0, 7) + label.substr(id);
  return label;
}

} // namespace

gui::AnyElement render_conflict_header(const DiffRowContext &cx, std::size_t file,
                                       std::size_t block,
                                       const ::selvor::git::ConflictBlock &conflict) {
  const DiffColors &c = *cx.colors;
  const std::string ours = side_name(conflict.ours_label, "Current");
  const std::string theirs = side_name(conflict.theirs_label, "Incoming");
  // Keeps the element ids of different blocks apart. The hyphen matters: file 1 with block 12
  // gives "1-12" and file 11 with block 2 gives "11-2", which would both be "112" without it. The
  // indices count from zero, while the title adds one, so block 0 reads "Conflict 1".
  const std::string suffix = std::to_string(file) + "-" + std::to_string(block);
  return gui::div()
      .id("git-conflict-" + suffix)
      .flex_row()
      .w_full()
      .h(26)
      .flex_none()
      .items_center()
      .justify_between()
      .gap(6)
      .px(12)
      .bg(c.git.warning.with_alpha(0.14f))
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.git.warning.with_alpha(0.4f))
      .child(gui::div()
                 .text_size(11.5f)
                 .text_color(c.git.text)
                 .whitespace_nowrap()
                 .child(gui::text("Conflict " + std::to_string(block + 1))))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(4)
                 .child(choice_button("git-conflict-ours-" + suffix, "Use " + ours, c, cx.update,
                                      file, block, ConflictChoice::ours))
                 .child(choice_button("git-conflict-theirs-" + suffix, "Use " + theirs, c,
                                      cx.update, file, block, ConflictChoice::theirs))
                 .child(choice_button("git-conflict-both-" + suffix, "Use Both", c, cx.update, file,
                                      block, ConflictChoice::both)));
}

} // namespace selvor::ui::git_diff
