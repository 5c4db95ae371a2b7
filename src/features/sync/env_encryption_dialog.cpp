// The environment encryption dialog: one small card per key step, drawn from the sync's step
// and handing every press to the sync's operations.
#include "features/sync/env_encryption_dialog.h"

#include "components/icon_button.h"
#include "components/spinner_icon.h"
#include "features/sync/env_dialog.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <vector>

namespace selvor::ui {
namespace {

using sync_panel::primary_button;
using sync_panel::secondary_button;

// A left-press listener that stops the press there and hands `fn` to the update.
template <class F>
gui::Div::Listener<gui::MouseDownEvent> dialog_press(const shell::ViewUpdate &update, F fn) {
  // The press is stopped first so that a button on the card does not also trigger the backdrop's
  // listener, which closes the dialog. The listener keeps its own copies of `update` and `fn`,
  // because it runs after the inputs it was built from may be gone. The refresh comes last, once
  // the state has changed.
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx); });
    w.refresh();
  };
}

namespace step {
// These must match the numbers AppGitSync sets and the ones dismiss_env_dialog compares with. They
// run without a gap from 7 to 13, which lets the view use a simple range test.
constexpr std::uint8_t set_up = 7, unlock = 8, working = 9, recovery_key = 10, change_password = 11,
                       reset = 12, turn_off = 13;
}

// One secret input of a step; the text itself lives in the app's field for `kind`, not here.
struct FieldLine {
  FieldKind kind;
  const char *placeholder;
};

// The fixed content of a step's card. A null `message` or `primary_id` means that the part is not
// drawn.
struct StepLook {
  const char *title;
  const char *message; // none at Working
  std::vector<FieldLine> fields;
  const char *primary_id, *primary_label;
};

// Maps a step to its fixed texts, fields and main button. The default is the turn-off card, so a
// number outside the known steps would get that one too; env_encryption_dialog_view filters such
// numbers out first.
StepLook look_of(std::uint8_t s) {
  using K = FieldKind;
  switch (s) {
  case step::set_up:
    return {"Encrypt Environments",
            "Environments are encrypted before they leave this machine. Pick a password; a "
            "recovery key is shown next. Either one unlocks them on another machine.",
            {{K::SyncEnvPassword, "password"}, {K::SyncEnvPasswordConfirm, "confirm password"}},
            "sync-env-encrypt",
            "Encrypt"};
  case step::unlock:
    return {"Unlock Environments",
            "This branch's environments were encrypted on another machine. Enter that password "
            "or the recovery key to unlock them.",
            {{K::SyncEnvUnlock, "password or recovery key"}},
            "sync-env-unlock",
            "Unlock"};
  case step::working:
    // While work runs there is nothing to fill in or confirm, so step_parts adds a spinner and the
    // footer keeps only Cancel.
    return {"Environment Encryption", nullptr, {}, nullptr, nullptr};
  case step::recovery_key:
    return {"Recovery Key",
            "Keep it somewhere safe: with it, or your password, the environments can be unlocked "
            "on another machine. Settings → Sync can show it again.",
            {},
            "sync-env-key-done",
            "Done"};
  case step::change_password:
    return {"Change Password",
            "Enter the current password or the recovery key, then the new password. The recovery "
            "key stays the same.",
            {{K::SyncEnvUnlock, "current password or recovery key"},
             {K::SyncEnvPassword, "new password"},
             {K::SyncEnvPasswordConfirm, "confirm new password"}},
            "sync-env-change-password",
            "Change Password"};
  case step::reset:
    return {
        "Reset Encryption",
        "Reset makes a new key and recovery key under a new password. The next sync replaces "
        "the environments on the repo, and other machines will need the new password or "
        "recovery key to unlock them.",
        {{K::SyncEnvPassword, "new password"}, {K::SyncEnvPasswordConfirm, "confirm new password"}},
        "sync-env-reset",
        "Reset Encryption"};
  default:
    return {"Stop Syncing Environments?",
            "The next sync removes the encrypted environments from the repo. They stay on this "
            "machine, and this machine forgets its key.",
            {},
            "sync-env-disable",
            "Turn Off"};
  }
}

// `message` and `body` stay empty when there is nothing to draw, so the caller can leave out their
// boxes and spacing.
struct Parts {
  gui::Div title;
  std::optional<gui::Div> message;
  std::optional<gui::Div> body;
  gui::Div footer;
};

// The step's title, message, body and buttons, shared by the dialog and the settings form.
Parts step_parts(const EnvEncryptionInputs &in) {
  // `c` and `v` only borrow from `in` while the parts are built; what a listener needs later is
  // copied into it.
  const ShellColors &c = in.c;
  const SyncSettingsView &v = in.v;
  const StepLook look = look_of(v.state);
  Parts p{gui::div()
              .id("sync-env-modal-title")
              .font_family("Inter")
              .text_size(16)
              .line_height(gui::LineHeight::px(25.6f))
              .text_color(c.text)
              .child(gui::text(look.title)),
          std::nullopt, std::nullopt,
          gui::div()
              .id("sync-env-modal-footer")
              .w_full()
              .flex_row()
              .items_center()
              .justify_end()
              .gap(4)
              .p(8)
              .border(gui::layout::Edges{1, 0, 0, 0})
              .border_color(c.border_variant)};
  if (look.message)
    p.message = gui::div()
                    .id("sync-env-modal-step-message")
                    .text_size(14)
                    .line_height(gui::LineHeight::px(20))
                    .text_color(c.text_muted)
                    .mb(8)
                    .child(gui::text(look.message));
  auto content = gui::div().id("sync-env-modal-body").flex_col().gap(4).pr(12).pb(8).pl(12);
  // Tracks whether `content` received anything, since the container exists either way.
  bool has_body = false;
  // Fields appear in the order look_of lists them: for a password change that is the current
  // secret, the new password and its confirmation.
  for (const auto &fl : look.fields) {
    content.child(in.secret_field(fl.kind, fl.placeholder, 12));
    has_body = true;
  }
  if (v.state == step::working) {
    content.child(gui::div()
                      .flex_row()
                      .items_center()
                      .gap(8)
                      .child(components::spinner_icon("sync-env-spinner", in.animations, c))
                      .child(gui::div()
                                 .id("sync-env-working")
                                 .text_size(14)
                                 .line_height(gui::LineHeight::px(20))
                                 .text_color(c.text_muted)
                                 .child(gui::text(v.step_text.value_or(std::string())))));
    has_body = true;
  }
  // A copy of its own, as the Copy listener captures it and runs after this function has returned.
  // In the other steps it is empty and not used.
  const std::string key =
      v.state == step::recovery_key ? v.step_text.value_or(std::string()) : std::string();
  if (v.state == step::recovery_key) {
    content.child(gui::div()
                      .id("sync-env-recovery-key")
                      .p(6)
                      .rounded(6)
                      .border(1)
                      .border_color(c.border)
                      .bg(c.background)
                      .font_family("JetBrains Mono")
                      .text_size(11.5f)
                      .line_height(gui::LineHeight::px(16))
                      .text_color(c.text)
                      .child(gui::text(key)));
    has_body = true;
  }
  // A notice, such as a wrong password, goes below whatever the step shows. It can also be the
  // only content: the turn-off card has no fields and gets a body just for this.
  if (v.message) {
    content.child(gui::div()
                      .id("sync-env-modal-message")
                      .text_size(12)
                      .line_height(gui::LineHeight::px(17))
                      .text_color(c.text_muted)
                      .child(gui::text(*v.message)));
    has_body = true;
  }
  // Without content the body stays unset. The turn-off card with no notice is such a case, and an
  // empty padded box would otherwise sit between its text and its buttons.
  if (has_body)
    p.body = std::move(content);

  // Builds the Cancel button on demand, because the recovery key step puts Copy in its place.
  auto cancel = [&] {
    return secondary_button("sync-cancel", "Cancel", c)
        .on_mouse_down(gui::MouseButton::left, dialog_press(in.update, [](SelvorApp &a, auto &) {
                         sync_panel::sync(a).cancel_sync_operation(a);
                       }));
  };
  // The automatic right margin takes up the free space in the row, which pushes this button to the
  // left edge while Cancel and Unlock stay at the right.
  if (v.state == step::unlock)
    p.footer.child(
        secondary_button("sync-env-unlock-reset", "Reset Encryption…", c)
            .style([](gui::Style &s) { s.layout.margin.right = gui::layout::Length::automatic(); })
            .on_mouse_down(gui::MouseButton::left,
                           dialog_press(in.update, [](SelvorApp &a, auto &) {
                             // Cancelling has to come first: open_reset_encryption_dialog returns
                             // without doing anything unless the step is 0, and here it is still
                             // the unlock step.
                             sync_panel::sync(a).cancel_sync_operation(a);
                             sync_panel::sync(a).open_reset_encryption_dialog(a);
                           })));
  // At this step the key has already been made, so there is no operation to cancel and the footer
  // offers Copy and Done.
  if (v.state == step::recovery_key)
    p.footer.child(secondary_button("sync-env-copy-key", "Copy", c)
                       .on_mouse_down(gui::MouseButton::left,
                                      dialog_press(in.update, [key](SelvorApp &a, auto &cx) {
                                        sync::copy_recovery_key(a, cx, key);
                                      })));
  else
    p.footer.child(cancel());
  // Done puts the key away; every other primary button is the step's Enter.
  const bool done = v.state == step::recovery_key;
  // Skipped at the working step, whose look has no primary button, so nothing can be confirmed
  // twice while a job runs.
  if (look.primary_id)
    p.footer.child(primary_button(look.primary_id, look.primary_label, c)
                       .on_mouse_down(gui::MouseButton::left,
                                      dialog_press(in.update, [done](SelvorApp &a, auto &) {
                                        if (done)
                                          sync_panel::sync(a).dismiss_recovery_key(a);
                                        else
                                          sync_panel::sync(a).confirm_sync_dialog(a);
                                      })));
  return p;
}

} // namespace

// Builds the whole overlay: a backdrop over the full area with a card holding header, optional
// body and footer. It keeps no state; each drawing follows from the step and texts in `in`.
gui::AnyElement env_encryption_dialog_view(const EnvEncryptionInputs &in) {
  const ShellColors &c = in.c;
  // Other sync steps have no card here. An empty element is returned, so the caller can add the
  // result without checking the step.
  if (in.v.state < step::set_up || in.v.state > step::turn_off)
    return gui::div();
  Parts p = step_parts(in);
  // Picks stronger shadows for a dark theme: the first layer is 0.12 opaque there and 0.06 in a
  // light one.
  const bool dark = c.dark;
  // The close button answers the mouse release, so it cannot use dialog_press, which makes a
  // listener for the press. It repeats the same three steps: stop the event, update, refresh.
  auto title_row =
      gui::div()
          .flex_row()
          .items_center()
          .justify_between()
          .gap(8)
          .child(std::move(p.title))
          .child(components::icon_button("sync-env-modal-dismiss", "icons/stock/close.svg",
                                         c.text_muted, c.element_hover, {22, 14, 4})
                     .on_click([update = in.update](const gui::MouseUpEvent &, gui::Window &w) {
                       w.stop_propagation();
                       update([](SelvorApp &a, auto &) { sync::dismiss_env_dialog(a); });
                       w.refresh();
                     }));
  auto header =
      gui::div().w_full().flex_col().pt(8).pr(12).pb(4).pl(12).child(std::move(title_row));
  if (p.message)
    header.child(std::move(*p.message));
  // The card swallows left presses that no button took. Without that, a press on its text or
  // padding would reach the backdrop and close the dialog.
  auto card =
      gui::div()
          .id("sync-env-modal-card")
          .w(440)
          .max_w(gui::layout::Length::percent(92))
          .flex_col()
          .rounded(8)
          .border(1)
          .border_color(c.border_variant)
          .bg(c.elevated_surface_background)
          .overflow_hidden()
          .shadow({{0, 2}, 3, 0, gui::hsla(0, 0, 0, dark ? 0.12f : 0.06f)})
          .shadow({{0, 3}, 6, 0, gui::hsla(0, 0, 0, dark ? 0.08f : 0.06f)})
          .shadow({{0, 6}, 12, 0, gui::hsla(0, 0, 0, 0.04f)})
          .shadow({{0, 1}, 0, 0, gui::hsla(0, 0, 0, dark ? 0.12f : 0.04f)})
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
          .child(std::move(header));
  if (p.body)
    card.child(gui::div().flex_col().gap(8).child(std::move(*p.body)));
  // Added last and without a condition, since every step has at least one button.
  card.child(std::move(p.footer));
  // The backdrop fills the area, and a left press beside the card acts like the close button: the
  // recovery key is put away, and another step is cancelled unless the settings page shows it
  // inline.
  return gui::div()
      .id("sync-env-modal")
      .absolute()
      .top(0)
      .left(0)
      .w_full()
      .h_full()
      .flex_col()
      .items_center()
      .pt(80)
      .occlude()
      .on_mouse_down(
          gui::MouseButton::left,
          dialog_press(in.update, [](SelvorApp &a, auto &) { sync::dismiss_env_dialog(a); }))
      .child(std::move(card));
}

} // namespace selvor::ui
