// The feedback form's overlay reads from the app: it gathers what the narrow form takes.
#include "app/selvor_app.h"
#include "features/feedback/feedback_form.h"
#include "features/feedback/feedback_overlay.h"
#include "features/themes/themes.h"

namespace selvor::ui {

gui::AnyElement render_feedback_overlay(RootFrame &f, gui::Window &) {
  const SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  const ThemeColors &t = theme_colors(*app);
  const FeedbackColors fc{f.colors, theme_hsla(t.accent), theme_hsla(t.accent_text),
                          theme_hsla(t.accent_selection), theme_hsla(t.shadow)};
  FeedbackInputs in;
  in.focused = f.shell.focus.focused_field;
  if (app->feedback.show_errors)
    in.first_invalid = feedback::first_invalid_field(*app);
  // Made on first use: only the form, not its sent page, asks for them.
  if (f.field_input && !app->feedback.sent_reference) {
    in.title_input = f.field_input(field(FieldKind::FeedbackTitle));
    in.message_input = f.field_input(field(FieldKind::FeedbackMessage));
    in.email_input = f.field_input(field(FieldKind::FeedbackEmail));
  }
  return render_feedback_form(app->feedback, in, fc, f.update);
}

} // namespace selvor::ui
