/*
 * Builds the feedback modal's element tree from the state and inputs it is handed, and keeps
 * nothing of its own between calls. render_feedback_form puts the header on top and then,
 * depending on sent_reference, either the sent page or the scrolling form with its footer, and
 * wraps the box in a modal layer. A press does not write to the state passed in: it goes through
 * ShellUpdate to the shell state, or through app_press to a feedback function that takes the app.
 * The handlers outlive the call that built them, so they hold their own copies of the update.
 */
#include "features/feedback/feedback_overlay.h"

#include "components/icon_button.h"
#include "features/feedback/feedback_fields.h"
#include "features/feedback/feedback_form.h"
#include "features/git/git_views.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/modal_layer.h"

namespace selvor::ui {
namespace {

// Ends a left press inside the box. Without it the press would go on to the elements around the
// box, among them the modal layer that holds the closing callback.
void stop(const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); }

// A press on a field gives it the app's focus; the input then places its caret.
gui::Div::Listener<gui::MouseDownEvent> focus_on_press(ShellUpdate update, FieldId id) {
  return [update = std::move(update), id](const gui::MouseDownEvent &, gui::Window &w) {
    update([&](shell::ShellState &s) {
      // A press in the field that already has the focus skips focus_field, so placing the caret
      // anew does not count as a change of focus. The refresh below runs in both cases.
      if (s.focus.focused_field != id)
        shell::focus_field(s, id);
    });
    w.refresh();
  };
}

// Serves the two framed fields only: a kind other than FeedbackTitle gets the e-mail input and the
// e-mail id. The description has its own builder, message_field.
gui::Div framed_field(const FeedbackInputs &in, const ShellColors &c, const ShellUpdate &update,
                      FieldKind kind, bool error) {
  const FieldId id = field(kind);
  const bool title = kind == FieldKind::FeedbackTitle;
  auto frame =
      feedback_field_frame(id, in.focused, title ? in.title_input : in.email_input, error, c);
  frame.id(gui::ElementId(title ? "feedback-title" : "feedback-email"))
      .on_mouse_down(gui::MouseButton::left, focus_on_press(update, id));
  return frame;
}

// The description: a plain input 150 high whose border alone shows the error.
gui::Div message_field(const FeedbackInputs &in, const ShellColors &c, const ShellUpdate &update,
                       bool error) {
  const FieldId id = field(FieldKind::FeedbackMessage);
  const auto &input = in.message_input;
  auto box = gui::div()
                 .id("feedback-message")
                 .w_full()
                 .h(150)
                 .p(8)
                 .flex_col()
                 .border(1)
                 .rounded(6)
                 .border_color(feedback_frame_border(id, in.focused, error, c))
                 .bg(c.background)
                 .text_size(12.5f)
                 .overflow_hidden()
                 .on_mouse_down(gui::MouseButton::left, focus_on_press(update, id));
  // Where fields are not hosted there is no input, and the box stays empty at the same height and
  // still takes the focus on a press.
  if (input)
    box.child(gui::div().grow().min_h(0).child(gui::child_view(*input)));
  return box;
}

gui::Div header(const feedback::FeedbackState &state, const FeedbackColors &fc,
                const ShellUpdate &update) {
  const ShellColors &c = fc.shell;
  // Tests the same optional that render_feedback_form uses to choose the page, so the heading
  // agrees with what stands below it.
  const bool sent = state.sent_reference.has_value();
  gui::Hsla hover = c.element_hover;
  // Placed absolutely against the header's relative box, so it takes no room in the column of
  // texts. It is there on the sent page as well as on the form.
  auto close =
      components::icon_button("feedback-close", "icons/x.svg", c.text_placeholder, hover,
                              {24, 14, 6})
          .absolute()
          .top(10)
          .right(10)
          .on_mouse_down(gui::MouseButton::left, app_press(update, feedback::close_feedback));
  // The radius of 9 is the window's 10 less its border of 1, so the fill follows the inside of the
  // frame. The header rounds its top corners only; the footer or the sent page rounds the bottom
  // ones.
  return gui::div()
      .id("feedback-header")
      .relative()
      .flex_col()
      .gap(4)
      .pt(20)
      .px(24)
      .pb(16)
      .rounded(gui::Corners<float>{9, 9, 0, 0})
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .bg(c.panel_background)
      .child(gui::div()
                 .id("feedback-heading")
                 .font_weight(gui::FontWeight::semibold)
                 .text_size(16)
                 .text_color(c.text)
                 .child(gui::text(sent ? "Report Sent" : "Send Feedback")))
      .child(gui::div()
                 .text_size(11.5f)
                 .line_height(gui::LineHeight::px(16))
                 .max_w(430)
                 .text_color(c.text_placeholder)
                 .child(gui::text(sent ? "Your report was sent. Reference below."
                                       : "Help us improve — tell us what went wrong.")))
      .child(std::move(close));
}

// Needs sent_reference to be present, as it is read below without a test; render_feedback_form
// calls this only after checking it.
gui::Div sent_page(const feedback::FeedbackState &state, const FeedbackColors &fc,
                   const ShellUpdate &update) {
  const ShellColors &c = fc.shell;
  return gui::div()
      .id("feedback-sent")
      .flex_col()
      .gap(14)
      .py(20)
      .px(24)
      .rounded(gui::Corners<float>{0, 0, 9, 9})
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .child(gui::svg("icons/check.svg").size(14).color(c.success))
                 .child(gui::div().text_size(12.5f).text_color(c.text).child(
                     gui::text("Thanks for the feedback!"))))
      .child(gui::div()
                 .id("feedback-reference")
                 .w_full()
                 .py(8)
                 .px(10)
                 .rounded(6)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.elevated_surface_background)
                 .font_family("JetBrains Mono")
                 .text_size(11.5f)
                 .line_height(gui::LineHeight::px(16))
                 .text_color(c.text_muted)
                 .child(gui::text(*state.sent_reference)))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .child(feedback_button("feedback-another", "Write Another", true, fc, update,
                                        feedback::write_another_report))
                 .child(feedback_button("feedback-done", "Done", false, fc, update,
                                        feedback::close_feedback)));
}

gui::Div form(const feedback::FeedbackState &state, const FeedbackInputs &in,
              const FeedbackColors &fc, const ShellUpdate &update) {
  const ShellColors &c = fc.shell;
  // Before a submit has set show_errors, e is 3 and nothing is marked, however incomplete the form
  // is. After it, e names a single field, so later invalid fields stay unmarked until the earlier
  // one is put right.
  const std::uint8_t e = state.show_errors ? in.first_invalid : feedback::no_invalid_field;
  // Gives a label its own index when that field is the invalid one, else 3. With e = 1, hint(0) is
  // 3, hint(1) is 1 and hint(2) is 3, so only the description's label gets a hint.
  auto hint = [e](std::uint8_t index) { return e == index ? index : feedback::no_invalid_field; };

  auto chips = gui::div().id("feedback-screenshots").flex_col().gap(6).min_w(0).shrink();
  // A chip is tied to its screenshot by position, not by path, and the callback passes an index on
  // to remove_screenshot. The chips must therefore be built in the order of state.screenshots,
  // without skipping any.
  for (std::size_t i = 0; i < state.screenshots.size(); ++i)
    chips.child(feedback_screenshot_chip(i, state.screenshots[i], c, [update](std::size_t index) {
      // The shell state can be without an app, and then the press removes nothing.
      update([index](shell::ShellState &s) {
        if (s.app)
          feedback::remove_screenshot(*s.app, index);
      });
    }));
  auto screenshots =
      gui::div()
          .flex_row()
          .items_center()
          .gap(10)
          .child(feedback_button("feedback-add-screenshots",
                                 state.screenshots.empty() ? "Add Screenshots…" : "Add More…",
                                 false, fc, update, feedback::pick_screenshots))
          .child(std::move(chips));

  // The only part of the window that scrolls. It may shrink below the height of its content, so
  // when the window reaches its height limit the header and footer keep their place. The scroll
  // handle lives in the state because this tree is rebuilt, and the position has to outlast it.
  auto body = gui::div()
                  .id("feedback-form")
                  .grow()
                  .shrink()
                  .min_h(0)
                  .overflow_y_scroll()
                  .track_scroll(state.form_scroll)
                  .flex_col()
                  .gap(16)
                  .py(18)
                  .px(24);
  // The indexes 0, 1 and 2 given to hint and compared with e are those of first_invalid_field. A
  // field added or moved there needs the same change here, or the wrong one is marked.
  body.child(feedback_field_label(
      "Title", hint(0), framed_field(in, c, update, FieldKind::FeedbackTitle, e == 0), c));
  body.child(
      feedback_field_label("What happened", hint(1), message_field(in, c, update, e == 1), c));
  // Screenshots are never the invalid field, so this label always gets no_invalid_field.
  body.child(
      feedback_field_label("Screenshots", feedback::no_invalid_field, std::move(screenshots), c));
  body.child(feedback_field_label("Email (optional)", hint(2),
                                  framed_field(in, c, update, FieldKind::FeedbackEmail, e == 2),
                                  c));
  // Shown whenever a failure message is present, independently of show_errors, which concerns the
  // fields alone.
  if (state.error)
    body.child(gui::div()
                   .id("feedback-error")
                   .text_size(11.5f)
                   .line_height(gui::LineHeight::px(16))
                   .text_color(c.error)
                   .child(gui::text("Couldn't send — " + *state.error)));
  return body;
}

gui::Div footer(const feedback::FeedbackState &state, const FeedbackColors &fc,
                const ShellUpdate &update) {
  const ShellColors &c = fc.shell;
  // With nothing attached the count text is empty, but its element stays, so justify_between still
  // has two children and keeps the buttons at the right edge.
  return gui::div()
      .id("feedback-footer")
      .flex_row()
      .items_center()
      .justify_between()
      .gap(16)
      .py(14)
      .px(24)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border_variant)
      .bg(c.panel_background)
      .rounded(gui::Corners<float>{0, 0, 9, 9})
      .child(gui::div()
                 .id("feedback-attachment-count")
                 .text_size(11)
                 .text_color(c.text_placeholder)
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .overflow_hidden()
                 .min_w(0)
                 .shrink()
                 .child(gui::text(feedback::attachment_count_text(state.screenshots.size()))))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .flex_none()
                 .child(feedback_button("feedback-cancel", "Cancel", false, fc, update,
                                        feedback::close_feedback))
                 .child(feedback_button("feedback-submit", state.sending ? "Sending…" : "Send",
                                        true, fc, update, feedback::submit_feedback)));
}

} // namespace

// Shared by the form, the footer and the sent page. The action is a plain function pointer, so it
// can carry no captured values: what it needs must come from the app.
gui::Div feedback_button(gui::ElementId id, std::string label, bool primary,
                         const FeedbackColors &c, ShellUpdate update, void (*action)(SelvorApp &)) {
  components::ButtonLook look{.height = 26,
                              .padding_x = 12,
                              .radius = 5,
                              .border = 1,
                              .text_size = 11.5f,
                              .weight = gui::FontWeight::medium,
                              .centred = true};
  // The two looks differ in colour only; size, border width and weight are common, so a button
  // takes the same room in either. The primary one writes in the window's background colour on the
  // accent fill.
  if (primary) {
    look.border_color = c.accent_selection;
    look.fill = c.accent;
    look.text = c.shell.background;
    look.hover_fill = c.accent_text;
  } else {
    look.border_color = c.shell.border;
    look.fill = c.shell.elevated_surface_background;
    look.text = c.shell.text;
    look.hover_fill = c.shell.element_hover;
  }
  auto b = components::button(std::move(id), std::move(label), look);
  // The action runs on the press itself, not on the release.
  b.on_mouse_down(gui::MouseButton::left, app_press(std::move(update), action));
  return b;
}

gui::AnyElement render_feedback_form(const feedback::FeedbackState &state, const FeedbackInputs &in,
                                     const FeedbackColors &fc, const ShellUpdate &update) {
  const ShellColors &c = fc.shell;
  // The width is 560 unless 92 percent of the parent is less: in a parent 500 wide the box is 460.
  // The height follows the content up to the same share, after which the form scrolls.
  auto window = gui::div()
                    .id("feedback-window")
                    .w(560)
                    .max_w(gui::layout::Length::percent(92))
                    .max_h(gui::layout::Length::percent(92))
                    .rounded(10)
                    .border(1)
                    .border_color(c.border)
                    .bg(c.background)
                    .overflow_hidden()
                    .flex_col()
                    .shadow({{0, 10}, 30, 0, fc.shadow})
                    .on_mouse_down(gui::MouseButton::left, stop);
  window.child(header(state, fc, update));
  // The reference alone decides. While it is present the form and footer are not built, so leaving
  // the sent page takes a change to the state, as through the buttons there.
  if (state.sent_reference) {
    window.child(sent_page(state, fc, update));
  } else {
    window.child(form(state, in, fc, update));
    window.child(footer(state, fc, update));
  }
  // The layer's own dismissal goes through close_feedback, just as Cancel, Done and the header's
  // cross do, so every way out of the modal shown here shares one path.
  return render_modal_layer("feedback-overlay", std::move(window), [update](gui::Window &) {
    update([](shell::ShellState &s) {
      if (s.app)
        feedback::close_feedback(*s.app);
    });
  });
}

} // namespace selvor::ui
