#include "ui/panels/completion_popup.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "gui/element/div.h"
#include "gui/element/overlay.h"
#include "ui/rows/template_suggestion_row.h"

namespace selvor::ui {

std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        gui::WeakEntity<SelvorApp> weak,
                                                        FieldId field, const ShellColors &c) {
  auto *text = dynamic_cast<AppTextInput *>(app.services.text_input.get());
  if (!text || !text->templates.state() || !(text->templates.state()->field == field))
    return std::nullopt;
  auto popup =
      gui::div()
          .id("template-completions")
          .absolute()
          .top(gui::layout::Length::percent(100))
          .left(0)
          .mt(4)
          .min_w(260)
          .max_h(240)
          .overflow_y_scroll()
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
  for (const input::TemplateCompletionRow &row : text->template_rows(app))
    std::move(popup).child(template_suggestion_row(weak, row, c));
  return gui::AnyElement(gui::deferred(std::move(popup)));
}

} // namespace selvor::ui
