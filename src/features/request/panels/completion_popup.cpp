#include "features/request/panels/completion_popup.h"

#include <utility>

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "features/request/rows/script_completion_row.h"
#include "features/request/rows/template_suggestion_row.h"
#include "features/request/rows/var_suggestion_row.h"
#include "gui/element/div.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"

namespace selvor::ui {

namespace {

// Below the box that holds the field; presses inside stop there.
gui::Div popup_frame(const ShellColors &c) {
  return gui::div()
      .absolute()
      .top(gui::layout::Length::percent(100))
      .left(0)
      .mt(4)
      .flex_col()
      .gap(1)
      .p(3)
      .rounded(7)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow(gui::BoxShadow{{0, 10}, 30, 0, gui::black().with_alpha(102.f / 255.f)})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// The list follows a selection that moved: to the row at `position` of what it shows.
void follow_selection(const panels::PanelsState::CompletionList &list, std::size_t position) {
  if (list.scrolled_to == position)
    return;
  list.scrolled_to = position;
  list.scroll.scroll_to_item(position);
}

} // namespace

std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        const gui::WeakEntity<SelvorApp> &weak,
                                                        FieldId field, const ShellColors &c) {
  auto *text = dynamic_cast<AppTextInput *>(app.services.text_input.get());
  if (!text)
    return std::nullopt;
  if (text->templates.state() && text->templates.state()->field == field) {
    auto popup = popup_frame(c)
                     .id("template-completions")
                     .min_w(260)
                     .max_h(240)
                     .overflow_y_scroll()
                     .track_scroll(app.panels.template_completions.scroll);
    const auto rows = text->template_rows(app);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].selected)
        follow_selection(app.panels.template_completions, i);
      popup.child(template_suggestion_row(weak, rows[i], c));
    }
    return gui::AnyElement(gui::deferred(std::move(popup)));
  }
  if (text->scripts.state() && text->scripts.state()->field == field) {
    auto popup = popup_frame(c)
                     .id("script-completions")
                     .min_w(380)
                     .max_h(240)
                     .overflow_y_scroll()
                     .track_scroll(app.panels.script_completions.scroll);
    const auto rows = text->script_rows(app);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].selected)
        follow_selection(app.panels.script_completions, i);
      popup.child(script_completion_row(weak, i, rows[i], c));
    }
    return gui::AnyElement(gui::deferred(std::move(popup)));
  }
  // The variable popup lasts while its field keeps the focus.
  if (const auto &ask = app.panels.variable_suggestion;
      ask && ask->field == field && app.shell.focus.focused_field == field) {
    auto popup = popup_frame(c).min_w(200).child(
        gui::div()
            .pt(3)
            .pr(9)
            .pb(5)
            .pl(9)
            .text_size(10.5f)
            .text_color(c.text_placeholder)
            .child(gui::text("Add \u201c" + ask->name + "\u201d to\u2026")));
    const auto targets = panels::variable_suggestion_targets(app, ask->name, ask->unqualified);
    for (std::size_t i = 0; i < targets.size(); ++i)
      popup.child(var_suggestion_row(weak, i, targets[i], ask->name, c));
    return gui::AnyElement(gui::deferred(std::move(popup)));
  }
  return std::nullopt;
}

std::function<std::optional<gui::AnyElement>()>
caret_completions(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                  const ShellColors &c) {
  return [&app, weak, field, c] { return render_completions_popup(app, weak, field, c); };
}

gui::Div with_completions(gui::Div box, const SelvorApp &app,
                          const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                          const ShellColors &c) {
  if (auto popup = render_completions_popup(app, weak, field, c))
    box.relative().child(std::move(*popup));
  return box;
}

} // namespace selvor::ui
