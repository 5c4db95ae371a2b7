/*
 * Builds a bordered, lane-tinted chip for one ref name, with the whole label as its tooltip
 * because the chip may shrink and clip the name.
 */
#include "features/git/graph/ref_chip.h"

#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::ui::git_graph {

gui::Div render_ref_chip(std::uint64_t row, std::uint64_t index, const std::string &label,
                         bool emphasised, gui::Hsla tint, const git::GitColors &c,
                         std::optional<gui::Hsla> text) {
  // Row and index together make the id: row 3, chip 1 gives "git-graph-chip-3-1". A caller must
  // not repeat a pair.
  auto chip = gui::div()
                  .id("git-graph-chip-" + std::to_string(row) + "-" + std::to_string(index))
                  .flex_row()
                  .items_center()
                  .px(4)
                  .gap(2)
                  .rounded(2)
                  .border(1)
                  .border_color(tint.with_alpha(emphasised ? 0.5F : 0.25F))
                  .bg(tint.with_alpha(emphasised ? 0.25F : 0.08F))
                  .overflow_hidden()
                  .shrink()
                  .min_w(0)
                  .tooltip(git::text_tooltip(c, label));
  // Added before the label so that it stands to its left; flex_none keeps its 12 px while the chip
  // narrows.
  if (emphasised)
    chip.child(gui::svg("icons/stock/check.svg").size(12).flex_none().color(c.text));
  chip.child(gui::div()
                 .font_family("JetBrains Mono")
                 .text_size(12)
                 .text_color(text.value_or(c.text))
                 .whitespace_nowrap()
                 .child(gui::text(label)));
  return chip;
}

} // namespace selvor::ui::git_graph
