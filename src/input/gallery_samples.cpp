/*
 * Builds the elements that show a list of labelled inputs, each as a column with the label above a
 * bordered box holding the input's own view. The index of a sample goes into its three element
 * ids, which keeps them distinct when labels repeat.
 */
#include "input/gallery_samples.h"

#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::input {

std::vector<gui::AnyElement> input_gallery_samples(const std::vector<GallerySample> &samples) {
  std::vector<gui::AnyElement> out;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const GallerySample &s = samples[i];
    const bool code = s.input.read().mode == InputMode::full;
    auto box = gui::div()
                   .id(gui::ElementId("gallery-field", i))
                   .px(8)
                   .py(5)
                   .rounded(5)
                   .border(1)
                   .border_color(gui::rgb(0x3a3a46))
                   .bg(gui::rgb(0x26262e))
                   .child(gui::child_view(s.input));
    auto block = gui::div()
                     .id(gui::ElementId("gallery-sample", i))
                     .flex_col()
                     .gap(4)
                     .child(gui::div()
                                .id(gui::ElementId("gallery-label", i))
                                .text_size(11)
                                .text_color(gui::rgb(0x8a8a98))
                                .child(gui::text(s.label)));
    // Block and box both have to grow: the box can only fill height that its block has taken. The
    // other modes keep the height of their content.
    if (code) {
      box.grow().min_h(0).font_family("JetBrains Mono");
      block.grow().min_h(0);
    }
    // The label is already the block's first child, so the box lands below it.
    out.push_back(block.child(std::move(box)));
  }
  return out;
}

} // namespace selvor::input
