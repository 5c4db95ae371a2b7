#include "components/segmented_control.h"

#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <memory>
#include <utility>

namespace selvor::components {

namespace {

std::string capitals(std::string label) {
  for (char &ch : label)
    if (ch >= 'a' && ch <= 'z')
      ch = static_cast<char>(ch - 'a' + 'A');
  return label;
}

// Fills its parent without drawing; after layout it hands over the parent's bounds.
gui::AnyElement bounds_probe(gui::Canvas::Fn report) {
  return gui::canvas(std::move(report), {}).absolute().top(0).left(0).size_full();
}

} // namespace

gui::Div segmented_frame(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(2)
      .p(2)
      .rounded(6)
      .border(1)
      .border_color(c.border.with_alpha(0.6f))
      .bg(c.element_background)
      .flex_none();
}

gui::Div render_segmented_switch(gui::ElementId id, const SegmentedSwitchSize &size,
                                 const SegmentedSwitchMotion &motion,
                                 std::vector<SegmentedOption> options, const ShellColors &c) {
  // A reader hears a tab list; the owner names it (`access_name`).
  auto row = segmented_frame(c)
                 .id(std::move(id))
                 .accessible({.role = gui::AccessRole::page_tab_list})
                 .relative()
                 .p(size.padding);
  if (size.fixed_width)
    row.w(*size.fixed_width);
  else
    row.w_full();
  // The switch's left edge, laid out before the options that are measured from it.
  auto left = std::make_shared<float>(0.f);
  if (motion.report_option)
    row.child(bounds_probe([left](gui::Bounds b, gui::Window &) { *left = b.left(); }));
  if (motion.highlight)
    row.child(gui::div()
                  .id(motion.highlight_id)
                  .absolute()
                  .top(size.padding)
                  .bottom(size.padding)
                  .left((*motion.highlight)[0])
                  .w((*motion.highlight)[1])
                  .rounded(4)
                  .bg(c.element_selected)
                  .opacity((*motion.highlight)[2]));
  const gui::Hsla hover_text = c.text;
  for (std::size_t index = 0; index < options.size(); ++index) {
    SegmentedOption &o = options[index];
    // Named by the label as written: the drawn capitals would be spelled, and an option shown
    // by its icon alone draws none.
    auto option =
        gui::div()
            .id(std::move(o.id))
            .accessible(
                {.role = gui::AccessRole::page_tab, .name = o.label, .selected = o.selected})
            .relative()
            .grow()
            // Icons alone leave the room to the selected label: equal shares of a
            // narrow switch would cut it.
            .basis(size.icons_only ? gui::layout::Length{} : gui::layout::Length::px(0))
            .h(size.option_height)
            .flex_row()
            .items_center()
            .justify_center()
            .gap(6)
            .rounded(4)
            .text_size(size.text_size)
            .font_weight(gui::FontWeight::semibold)
            .whitespace_nowrap()
            .text_color(o.selected ? c.text : c.text_placeholder)
            .cursor(gui::CursorStyle::pointing_hand);
    if (motion.report_option)
      option.child(
          bounds_probe([report = motion.report_option, left, index](gui::Bounds b, gui::Window &w) {
            if (report(index, b.left() - *left, b.size.width, w))
              w.refresh();
          }));
    if (o.icon)
      option.child(gui::svg(o.icon).size(14));
    if (!size.icons_only || o.selected)
      option.child(gui::text(capitals(std::move(o.label))));
    if (o.selected) {
      if (!motion.highlight)
        option.bg(c.element_selected);
    } else {
      option.hover([=](gui::Style &st) { st.text.color = hover_text; });
      if (o.on_select)
        option.on_mouse_down(
            gui::MouseButton::left,
            [select = std::move(o.on_select)](const gui::MouseDownEvent &, gui::Window &w) {
              // Taken here like every button's press: the root's press-elsewhere handling
              // (closing menus, dropping pending edits) is for presses nothing took.
              w.stop_propagation();
              select(w);
            });
    }
    row.child(std::move(option));
  }
  return row;
}

} // namespace selvor::components
