/*
 * Draws five git dialogs: the commit message, the stash message, the remote output, the credential
 * question and the confirmation. Each draw function reads a prepared view, builds a card and puts
 * it in a layer; the stash, credential and confirmation ones return an empty element when the view
 * holds nothing for them. No dialog state is kept here: a button press carries only an operation,
 * which the shell's update runs on the app if one is open, and the next frame draws the result.
 * Text fields go through one helper that copies the model into the hosted input at every draw, so
 * the model wins over whatever the input holds.
 */
#include "features/git/panel/git_modals_view.h"

#include "components/button.h"
#include "features/git/git_modals.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/git_panel_parts.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/panel/panel_view_actions.h"
#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/modal_layer.h"

namespace selvor::ui {
namespace {

using AppOp = void (*)(SelvorApp &);

// A press that runs `op` on the app and stops there.
auto pressed(const ShellUpdate &update, AppOp op) {
  // Both values are captured by copy because the handler runs long after this call has returned,
  // when a reference to the caller's `update` could be gone.
  return [update, op](const gui::MouseDownEvent &, gui::Window &w) {
    // Handlers of the enclosing elements must not see the same press. Otherwise a press on a
    // button could also run what its card or layer does on a press.
    w.stop_propagation();
    // With no app open the operation is skipped, yet the press is still consumed and the window
    // refreshed.
    update([&](shell::ShellState &s) {
      if (s.app)
        op(*s.app);
    });
    // The refresh comes after the update, so that the frame it asks for shows the state the
    // operation left behind.
    w.refresh();
  };
}

// This only shows words. The key that a hint such as "esc Cancel" names is not bound here.
gui::Div hint(const char *text, const ShellColors &c) {
  return gui::div().text_size(11).text_color(c.text_placeholder).child(gui::text(text));
}

// The git pieces act on the app; the shell's update hands it over while it is open.
git::GitUpdate app_update(const ShellUpdate &update) {
  // `update` is copied into the adapter, but the inner closure holds `fn` by reference, so it
  // relies on `update` calling it before returning. Unlike `pressed`, the adapter neither stops a
  // press nor refreshes a window.
  return [update](const std::function<void(SelvorApp &)> &fn) {
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app);
    });
  };
}

// The modal's own layer: no scrim, the card near the top, a press beside it runs `outside`.
gui::Div top_layer(const char *id, AppOp outside, const ShellUpdate &update) {
  // The layer covers its whole parent and centres its children across. It leaves the distance from
  // the top to the caller, which adds a spacer or padding. `occlude` keeps the pointer from the
  // elements below. The handler sees each press that no child has stopped, so a card placed here
  // has to stop its own presses or a press on it would run `outside` too.
  return gui::div()
      .id(id)
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .flex_col()
      .items_center()
      .occlude()
      .on_mouse_down(gui::MouseButton::left, pressed(update, outside));
}

// The commit and credential cards use this as their press handler. Without it, a press on an empty
// part of the card would go on to `top_layer` and run the operation meant for presses beside the
// card.
void stop(const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); }

// The panel's commit button with its options menu: what a commit does, or why it cannot.
gui::AnyElement modal_commit_button(const GitModalsInputs &in, RootFrame &f) {
  // Without an app there is no panel state to draw from. An empty element takes the button's
  // place, and the dereferences of `app` below depend on this return.
  if (!f.shell.app)
    return gui::div();
  const GitModalsView &v = in.view;
  git::CommitButtonLook look{v.commit_label, v.commit_tooltip, v.commit_enabled};
  // The callback stays empty while committing is disabled, so the button gets nothing to run. The
  // app is looked up again at the press instead of being captured, because it may have closed
  // since this frame was drawn.
  std::function<void(gui::Window &)> on_commit;
  if (look.enabled)
    on_commit = [update = f.update](gui::Window &w) {
      update([](shell::ShellState &s) {
        if (s.app)
          collection_git::commit_from_modal(*s.app);
      });
      w.refresh();
    };
  // The button reads the same panel state as the git panel does, so the options menu it draws
  // reflects the panel's own settings. The separate id keeps this button distinct from others made
  // by `commit_button`.
  return git::commit_button(collection_git::panel(*f.shell.app), "git-modal-commit", look,
                            in.colors, git::GitUpdate(f.app_update), std::move(on_commit));
}

} // namespace

// Finds the shared input for `id`, brings its text, placeholder and mask in line with the
// arguments, and wraps it in a box that fills the row. It runs on each draw. If the frame has no
// input provider, or the provider has no input for this id, the bare box is returned, so the
// dialog keeps its layout without an editable field.
gui::AnyElement hosted_modal_field(RootFrame &f, FieldId id, const std::string &model,
                                   const std::string &placeholder, bool masked) {
  auto box = gui::div().grow().shrink().basis(0).min_w(0).h_full().flex_row().items_center();
  if (!f.field_input)
    return box;
  auto input = f.field_input(id);
  if (!input)
    return box;
  (void)input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
    // The model is the truth: an answer taken out by its operation leaves the field empty.
    if (t.text != model)
      t.set_text(model, icx);
    // The text is replaced only when it differs from the model, while the placeholder is handed
    // over on every draw.
    t.set_placeholder(placeholder, icx);
    // `masked` is a plain member, so changing it tells nobody and the notification has to follow
    // by hand. It is sent only on a real change, as this code runs during drawing and would
    // otherwise report a change on every frame.
    if (t.masked != masked) {
      t.masked = masked;
      icx.notify();
    }
  });
  // A press puts the app's focus on the field; the input then places its caret.
  box.on_mouse_down(gui::MouseButton::left,
                    [update = f.update, id](const gui::MouseDownEvent &, gui::Window &w) {
                      // A press in the field that already has the focus does not focus it again.
                      // The press is not stopped here, so it can still reach the enclosing
                      // handlers.
                      update([&](shell::ShellState &s) {
                        if (s.focus.focused_field != id)
                          shell::focus_field(s, id);
                      });
                      w.refresh();
                    });
  box.child(gui::child_view(*input));
  return box;
}

// Builds from the inside out: the branch button goes into the footer, the footer and message field
// into the editor, the editor into the card. Each part is moved into the next, so it must be
// complete before that and must not be used afterwards. There is no test for an open modal here;
// calling this draws it.
gui::AnyElement draw_git_commit_modal(const GitModalsInputs &in, RootFrame &f) {
  const ShellColors &c = f.colors;
  const GitModalsView &v = in.view;
  const std::string &message = in.commit_message;
  // An overlong title only changes the editor's border to the warning colour. Whether a commit is
  // possible comes separately from `commit_enabled`.
  const bool too_long = shell::commit_title_too_long(message, v.commit_title_limit);
  const gui::Hsla hover = c.element_hover, active = c.element_active;

  // The zero minimum width on both the button and its label lets them shrink below the length of
  // the text. A long branch name then ends in an ellipsis instead of pushing the commit button out
  // of the footer.
  auto branch = components::button("git-modal-branch",
                                   gui::div()
                                       .id("git-modal-branch-name")
                                       .min_w(0)
                                       .text_size(12)
                                       .text_color(c.text)
                                       .whitespace_nowrap()
                                       .text_ellipsis()
                                       .overflow_hidden()
                                       .child(gui::text(shell::commit_branch_label(v))),
                                   {.height = 22,
                                    .padding_x = 4,
                                    .gap = 6,
                                    .icon = "icons/git-branch.svg",
                                    .icon_size = 14,
                                    .icon_color = c.text_placeholder,
                                    .fixed = false,
                                    .hover_fill = hover,
                                    .active_fill = active})
                    .min_w(0)
                    .shrink()
                    .tooltip(git::text_tooltip(in.colors, "Switch Branch"))
                    .on_mouse_down(gui::MouseButton::left,
                                   pressed(f.update, shell::toggle_commit_branch_picker));
  // The footer neither grows nor shrinks, so the message field above it takes up any change in
  // height.
  auto footer =
      gui::div().w_full().flex_none().flex_row().items_center().justify_between().gap(4).child(
          std::move(branch));
  // The popover belongs to this footer only when the picker is open and not shown as a modal of
  // its own. The slot may be unset, and a slot that is set may still return nothing, so both are
  // tested.
  if (v.picker_open && !v.picker_as_modal && f.slots.git_picker_popover)
    if (auto popover = f.slots.git_picker_popover())
      footer.child(std::move(popover));
  footer.child(gui::div()
                   .flex_row()
                   .items_center()
                   .gap(16)
                   .child(hint("esc Cancel", c))
                   .child(modal_commit_button(in, f)));
  // The minimum height of 438 is the card's 448 less its padding of 5 above and 5 below. Inside,
  // the message field starts from a basis of zero and grows, so it gets whatever height the footer
  // leaves.
  auto editor =
      gui::div()
          .id("git-commit-modal-editor")
          .size_full()
          .min_h(438)
          .flex_col()
          .justify_between()
          .p(6)
          .gap(6)
          .rounded(8)
          .border(1)
          .border_color(too_long ? c.warning : c.border_variant)
          .bg(c.background)
          .overflow_hidden()
          .child(gui::div()
                     .id("git-commit-modal-message")
                     .grow()
                     .shrink()
                     .basis(0)
                     .min_h(0)
                     .flex_col()
                     .text_size(13)
                     .child(hosted_modal_field(f, field(FieldKind::GitCommitMessage), message,
                                               shell::commit_message_placeholder(v))))
          .child(std::move(footer));
  // The card is 460 wide until 92 percent of the layer is less than that, which happens below a
  // width of 500. In a layer 400 wide it shrinks to 368.
  auto card = gui::div()
                  .id("git-commit-modal-card")
                  .w(460)
                  .min_h(448)
                  .max_w(gui::layout::Length::percent(92))
                  .p(5)
                  .rounded(12)
                  .border(1)
                  .border_color(c.border)
                  .bg(c.elevated_surface_background)
                  .shadow({{0, 10}, 30, 0, c.shadow})
                  .overflow_hidden()
                  .on_mouse_down(gui::MouseButton::left, stop)
                  .child(std::move(editor));
  // The empty first child pushes the card down by 15 percent of the layer's height, 120 px in a
  // layer 800 high. It has no press handler, so a press on it counts as a press beside the card
  // and closes the modal.
  return top_layer("git-commit-modal", shell::close_commit_modal_by_press, f.update)
      .child(gui::div().flex_none().h(gui::layout::Length::percent(15)))
      .child(std::move(card));
}

// Cancel and Stash pass on only an operation, not the message or the mode, so what gets stashed
// depends on what the app holds at the moment of the press.
gui::AnyElement draw_git_stash_modal(const GitModalsInputs &in, RootFrame &f) {
  const GitModalsView &v = in.view;
  // An unset mode means there is no stash question. The title below dereferences the mode and
  // needs this check first.
  if (!v.stash_mode)
    return {};
  const ShellColors &c = f.colors;
  const git::GitColors &gc = in.colors;
  // The border follows the app's own focus record, not the input's. A press in the field changes
  // that record through `hosted_modal_field`, and the refresh then redraws the border in the
  // focused colour.
  const bool focused = f.shell.focus.focused_field.kind == FieldKind::GitStashMessage;
  auto card =
      git::modal_card(gc, 400)
          .id("git-stash-modal-card")
          .child(git::modal_message_text(std::string(shell::stash_modal_title(*v.stash_mode)), gc)
                     .id("git-stash-modal-title"))
          .child(
              gui::div()
                  .id("git-stash-modal-field")
                  .w_full()
                  .min_w(0)
                  .h(28)
                  // The input has no padding of its own: the text keeps off the border.
                  .px(8)
                  .flex_row()
                  .items_center()
                  .rounded(6)
                  .border(1)
                  .border_color(focused ? c.border_focused : c.border)
                  .bg(c.background)
                  .font_family("JetBrains Mono")
                  .text_size(12)
                  .child(hosted_modal_field(f, field(FieldKind::GitStashMessage), in.stash_message,
                                            "Optionally provide a stash message")))
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .justify_end()
                     .gap(8)
                     .child(hint("esc Cancel", c))
                     .child(components::button("git-stash-modal-cancel", "Cancel",
                                               components::small_framed_look(c))
                                .on_mouse_down(gui::MouseButton::left,
                                               pressed(f.update, shell::cancel_stash_modal)))
                     .child(components::button("git-stash-modal-confirm", "Stash",
                                               components::small_framed_look(c))
                                .on_mouse_down(gui::MouseButton::left,
                                               pressed(f.update, shell::confirm_stash_modal))));
  return git::modal_backdrop("git-stash-modal", app_update(f.update)).child(std::move(card));
}

// Shows the remote command's output as a scrolling list with one element per line. Lines do not
// wrap, so each keeps the fixed height of 16 px, and roughly twenty fit before the 320 px limit
// makes the list scroll.
gui::AnyElement draw_git_remote_log(const GitModalsInputs &in, RootFrame &f) {
  const ShellColors &c = f.colors;
  const git::GitColors &gc = in.colors;
  const GitModalsView &v = in.view;
  auto lines = gui::div()
                   .id("git-remote-log-lines")
                   .flex_col()
                   .p(6)
                   .max_h(320)
                   .overflow_y_scroll()
                   .rounded(6)
                   .bg(c.background)
                   .border(1)
                   .border_color(c.border_variant)
                   .font_family("JetBrains Mono")
                   .text_size(11.5f)
                   .line_height(gui::LineHeight::px(16))
                   .text_color(c.text);
  // A blank line is a space, so that it keeps its height.
  const auto texts = shell::remote_log_lines(v.remote_log_text.value_or(""));
  // The index in the id keeps the elements distinct even when the output repeats a line. If there
  // is no log text, the splitter is given an empty string and the card is still drawn with its
  // Close button.
  for (std::size_t i = 0; i < texts.size(); ++i)
    lines.child(gui::div()
                    .id("git-remote-log-line-" + std::to_string(i))
                    .whitespace_nowrap()
                    .child(gui::text(texts[i].empty() ? " " : texts[i])));
  auto card =
      git::modal_card(gc, 560)
          .id("git-remote-log-card")
          .child(git::modal_message_text("Git output", gc))
          .child(std::move(lines))
          .child(gui::div().flex_row().justify_end().child(
              components::button("git-remote-log-close", "Close", components::small_framed_look(c))
                  .on_mouse_down(gui::MouseButton::left,
                                 pressed(f.update, shell::close_remote_log))));
  return git::modal_backdrop("git-remote-log", app_update(f.update)).child(std::move(card));
}

// The prompt's label supplies everything that varies: the title, the question, the field that
// takes the answer and whether it is secret. One layout can therefore serve questions with visible
// and with masked answers.
gui::AnyElement draw_git_credential_modal(const GitModalsInputs &in, RootFrame &f) {
  // The label is computed once and kept for the whole draw. Without one there is no question to
  // ask and nothing is drawn; the dereferences below rely on that.
  const auto prompt = shell::git_prompt_label(in.view.prompt);
  if (!prompt)
    return {};
  const ShellColors &c = f.colors;
  auto header = gui::div()
                    .id("credential-modal-header")
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .w_full()
                    .pt(8)
                    .pr(12)
                    .pb(4)
                    .pl(12)
                    .rounded(gui::Corners<float>{4, 4, 0, 0})
                    .child(gui::svg("icons/git-branch.svg").size(12).flex_none().color(c.text))
                    .child(gui::div()
                               .id("credential-modal-title")
                               .font_family("Inter")
                               .text_size(14.08f)
                               .line_height(gui::LineHeight::px(25.6f))
                               .text_color(c.text)
                               .max_w(384)
                               .whitespace_nowrap()
                               .text_ellipsis()
                               .overflow_hidden()
                               .child(gui::text(prompt->title)));
  // The question stays on one line. The answer field is chosen by the prompt, and its `secret`
  // flag is passed on as the mask at every draw, so an input that was masked for an earlier
  // question is unmasked when the next one is not secret.
  auto body = gui::div()
                  .id("credential-modal-body")
                  .flex_col()
                  .w_full()
                  .py(8)
                  .px(12)
                  .bg(c.background)
                  .border(gui::layout::Edges{1, 0, 0, 0})
                  .border_color(c.border_variant)
                  .overflow_hidden()
                  .font_family("JetBrains Mono")
                  .text_size(15)
                  .line_height(gui::LineHeight::px(24))
                  .text_color(c.text)
                  .child(gui::div()
                             .id("credential-modal-question")
                             .whitespace_nowrap()
                             .child(gui::text(prompt->question)))
                  .child(gui::div()
                             .id("credential-modal-answer")
                             .w_full()
                             .h(22.652f)
                             .flex_row()
                             .font_family("Inter")
                             .text_size(14)
                             .child(hosted_modal_field(f, field(prompt->answer), in.answer, "",
                                                       prompt->secret)));
  // The card sets no width of its own. As a centred item of the layer it takes its width from its
  // content, so a longer question makes a wider card, while the title is cut off at 384.
  auto card = gui::div()
                  .id("credential-modal-card")
                  .flex_col()
                  .rounded(8)
                  .border(1)
                  .border_color(c.border_variant)
                  .bg(c.elevated_surface_background)
                  .overflow_hidden()
                  .shadow({{0, 2}, 3, 0, gui::hsla(0, 0, 0, 0.12f)})
                  .shadow({{0, 1}, 0, 0, gui::hsla(0, 0, 0, c.dark ? 0.06f : 0.03f)})
                  .on_mouse_down(gui::MouseButton::left, stop)
                  .child(std::move(header))
                  .child(std::move(body));
  // Git's sign-in questions for the GitHub host get a pointer to its setup page.
  const std::string &q = prompt->question;
  // The match is by plain, case-sensitive substring: the question needs one of the two capitalised
  // words and also the host name. A password question for another host gets no hint, nor does one
  // that names this host but asks for a passphrase.
  if ((q.find("Username") != std::string::npos || q.find("Password") != std::string::npos) &&
      q.find("github.com") != std::string::npos) {
    const gui::Hsla hover = c.element_hover;
    // The hint is added after the header and body are already in the card, which places it below
    // the answer field.
    card.child(
        gui::div()
            .id("credential-github-hint")
            .p(8)
            .bg(c.info_background)
            .border(gui::layout::Edges{1, 0, 0, 0})
            .border_color(c.text_accent.with_alpha(0.32f))
            .child(gui::div()
                       .flex_row()
                       .items_center()
                       .gap(8)
                       .child(gui::svg("icons/stock/github.svg").size(14).flex_none().color(c.text))
                       .child(gui::div().text_size(12).text_color(c.text).child(
                           gui::text("You may need to configure git for Github.")))
                       .child(components::button("credential-learn-more", "Learn more",
                                                 {.height = 22,
                                                  .padding_x = 4,
                                                  .text = c.text_accent,
                                                  .text_size = 12,
                                                  .fixed = false,
                                                  .hover_fill = hover})
                                  .on_mouse_down(gui::MouseButton::left,
                                                 [](const gui::MouseDownEvent &, gui::Window &w) {
                                                   // This handler does not use `pressed`, because it
                                                   // needs the window's platform and not the app. It
                                                   // leaves the prompt open, so the question can still
                                                   // be answered after the page has been opened.
                                                   w.stop_propagation();
                                                   w.app().platform().open_url(std::string(
                                                       shell::github_git_auth_docs_url));
                                                 }))));
  }
  // A fixed padding of 80 places this card, where the commit modal uses a share of the height. A
  // press beside the card cancels git's prompt instead of merely hiding the dialog.
  return top_layer("credential-modal", shell::cancel_git_prompt, f.update)
      .pt(80)
      .child(std::move(card));
}

// The confirmation supplies the title, the message and the label of the confirming button, so one
// dialog serves different questions; only the Cancel label is fixed.
gui::AnyElement draw_git_confirm_modal(const GitModalsInputs &in, RootFrame &f) {
  const auto &confirmation = in.view.confirmation;
  // The fields are read through the optional below, so an absent confirmation has to return first.
  if (!confirmation)
    return {};
  const ShellColors &c = f.colors;
  const git::GitColors &gc = in.colors;
  // The confirming button has the danger look and Cancel the neutral one. Neither handler carries
  // the confirmation with it: the operations receive only the app, so they act on what it holds
  // when the button is pressed.
  auto card =
      git::modal_card(gc, 400)
          .id("git-confirm-modal-card")
          .child(git::modal_message_text(confirmation->title, gc).id("git-confirm-modal-title"))
          .child(gui::div()
                     .id("git-confirm-modal-message")
                     .text_size(13)
                     .line_height(gui::LineHeight::px(19))
                     .text_color(c.text_placeholder)
                     .child(gui::text(confirmation->message)))
          .child(
              gui::div()
                  .flex_row()
                  .justify_end()
                  .gap(8)
                  .child(components::button("git-confirm-modal-cancel", "Cancel",
                                            neutral_dialog_look(c))
                             .on_mouse_down(gui::MouseButton::left,
                                            pressed(f.update, shell::cancel_git_confirmation)))
                  .child(components::button("git-confirm-modal-confirm",
                                            confirmation->confirm_label, danger_dialog_look(c))
                             .on_mouse_down(gui::MouseButton::left,
                                            pressed(f.update, shell::confirm_git_confirmation))));
  // Beside the card a press changes nothing: the question waits for an answer.
  return render_modal_layer("git-confirm-modal", std::move(card), nullptr);
}

} // namespace selvor::ui
