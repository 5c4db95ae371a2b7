// The settings page's Environment Encryption sub-page: the key's card, and the forms of the
// key steps drawn inline; every press goes to the sync's operations.
#include "components/icon_button.h"
#include "components/spinner_icon.h"
#include "features/settings/settings.h"
#include "features/sync/env_dialog.h"
#include "features/sync/env_encryption_dialog.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::ui {
namespace {

using sync_panel::primary_button;
using sync_panel::secondary_button;

// Borrows the caller's inputs, colours and view by reference, so it holds no data of its own and
// is valid only while one view is being built. Code that runs later, such as a press listener,
// must copy what it needs out of it instead of keeping it.
struct Page {
  const EnvEncryptionInputs &in;
  const ShellColors &c;
  const SyncSettingsView &v;
};

// One row of a form. The pointers are not owned; the constants below point them at string
// literals, which live as long as the program, so rows can be copied freely.
struct SecretField {
  FieldKind kind;
  const char *label, *hint, *placeholder;
};

constexpr SecretField new_password{FieldKind::SyncEnvPassword, "New Password",
                                   "At least 8 characters. Other machines unlock the "
                                   "environments with it.",
                                   "new password"};
constexpr SecretField confirm_password{FieldKind::SyncEnvPasswordConfirm, "Confirm Password",
                                       "The same password again.", "confirm new password"};
// Shares its field kind with `current_password`, so both forms ask for the same input and differ
// only in their wording. No form may list the two together, since the row ids are built from the
// kind.
constexpr SecretField unlock_secret{FieldKind::SyncEnvUnlock, "Password or Recovery Key",
                                    "Either one opens the branch's key.",
                                    "password or recovery key"};
constexpr SecretField current_password{FieldKind::SyncEnvUnlock, "Current Password",
                                       "The password in use now, or the recovery key.",
                                       "current password or recovery key"};

// A null message means that no paragraph is drawn, and an empty list that no input is asked for.
// The fields appear in list order.
struct FormLook {
  const char *message;
  std::vector<SecretField> fields;
};

// Maps the sync state to the text and inputs of its form. State 7, for example, gives a message
// and two fields, state 10 a message alone, because the key shown there is added by
// `encryption_form`.
FormLook form_look(std::uint8_t state) {
  switch (state) {
  case 7:
    return {"Environments are encrypted before they leave this machine. A recovery key is shown "
            "next; it or the password unlocks them on another machine.",
            {new_password, confirm_password}};
  case 8:
    return {"This branch's environments were encrypted on another machine. Enter that password "
            "or the recovery key to unlock them here.",
            {unlock_secret}};
  case 10:
    return {"Keep it somewhere safe: with it, or your password, the environments can be unlocked "
            "on another machine. Environment Encryption can show it again.",
            {}};
  case 11:
    return {"The key stays the same, so nothing on the repo is re-encrypted and the recovery key "
            "keeps working.",
            {current_password, new_password, confirm_password}};
  case 12:
    return {"Reset makes a new key and recovery key under a new password. The next sync replaces "
            "the environments on the repo, and other machines will need the new password or "
            "recovery key to unlock them.",
            {new_password, confirm_password}};
  // Reached by the working step 9 as well as by the states that have no form, so during the work
  // the form body stays empty and only the footer shows progress.
  default:
    return {nullptr, {}};
  }
}

// A left-press listener that stops the press there and hands `fn` to the update.
template <class F> gui::Div::Listener<gui::MouseDownEvent> press(const Page &p, F fn) {
  // `update` is copied and `fn` moved into the listener because the `Page` is gone by the time a
  // press arrives. The listener is not mutable, so `fn` is called as const and a handler declared
  // mutable would not compile.
  return [update = p.in.update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    // The inner callback refers to `fn` by reference, so it is good only for the duration of this
    // call and must not be stored for later.
    update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx); });
    w.refresh();
  };
}

gui::Div muted(std::string text, float size, const ShellColors &c) {
  return gui::div().text_size(size).text_color(c.text_muted).child(gui::text(std::move(text)));
}

// A 22 px card button; a disabled one shows its label in the placeholder colour and ignores
// presses.
template <class F>
gui::Div card_button(const Page &p, const char *id, std::string label, bool enabled, F fn) {
  auto b = secondary_button(id, std::move(label), p.c).h(22).flex_none();
  // Returns before the listener is attached. As the listener is also what stops the press, a press
  // on a disabled button is not stopped here.
  if (!enabled)
    return b.text_color(p.c.text_placeholder).cursor(gui::CursorStyle::arrow);
  // The settings views act when the button goes down, these buttons as every control there.
  return b.on_mouse_down(gui::MouseButton::left, press(p, std::move(fn)));
}

gui::Div icon_heading(const char *icon, const char *label, const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(6)
      .mt(16)
      .child(gui::svg(icon).size(16).flex_none().color(c.text_muted))
      .child(muted(label, 12, c));
}

// Title and description share the row with the controls, each side limited to half the width. The
// controls are laid out here as a right-aligned row with a gap of 6, so callers pass a plain div
// holding one or more buttons.
gui::Div card_row(const char *title, const char *description, gui::Div controls,
                  const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .justify_between()
      .gap(16)
      .mt(10)
      .child(gui::div()
                 .flex_col()
                 .max_w(gui::layout::Length::percent(50))
                 .min_w(0)
                 .child(gui::div().text_size(14).text_color(c.text).child(gui::text(title)))
                 .child(muted(description, 12, c)))
      .child(std::move(controls).flex_row().items_center().justify_end().gap(6).max_w(
          gui::layout::Length::percent(50)));
}

// The id is fixed, so only one box may be drawn at a time. That holds because the page builds
// either the card or a form, and each of them adds the box at most once.
gui::Div recovery_key_box(const std::string &key, const ShellColors &c) {
  return gui::div()
      .id("sync-env-recovery-key")
      .p(6)
      .rounded(8)
      .border(1)
      .border_color(c.border)
      .font_family("JetBrains Mono")
      .text_size(12)
      .line_height(gui::LineHeight::px(18))
      .text_color(c.text)
      .child(gui::text(key));
}

// The listener keeps its own copy of the key, since the string passed in may be a local of the
// view that is finished before the press comes.
gui::Div copy_key_button(const Page &p, const std::string &key) {
  return card_button(p, "sync-env-copy-key", "Copy", true,
                     [key](SelvorApp &a, auto &cx) { sync::copy_recovery_key(a, cx, key); });
}

// Serves the footers of steps 7, 8, 9, 11 and 12 and the turn-off row of step 13. Step 10 has
// nothing to cancel and is left through its own Done or Hide button.
gui::Div cancel_button(const Page &p) {
  return card_button(p, "settings-sync-encryption-cancel", "Cancel", true,
                     [](SelvorApp &a, auto &) { shell::cancel_env_key_step(a); });
}

// Label, its mark and the hint on the left; the field, masked, on the right.
gui::Div secret_field_row(const Page &p, const SecretField &f) {
  const ShellColors &c = p.c;
  // The kind's number is part of the row's id, which keeps the password and confirm rows of one
  // form apart. The input is built inside this chain, so that it is created only when it is also
  // placed.
  return gui::div()
      .id(gui::ElementId("settings-sync-encryption-field", std::uint64_t(f.kind)))
      .flex_row()
      .items_center()
      .justify_between()
      .gap(16)
      .child(gui::div()
                 .flex_col()
                 .min_w(0)
                 .child(gui::div()
                            .flex_row()
                            .items_center()
                            .child(gui::div().text_size(14).text_color(c.text).child(
                                gui::text(f.label)))
                            .child(gui::div().ml(8).text_size(12).text_color(c.error).child(
                                gui::text("*"))))
                 .child(muted(f.hint, 12, c)))
      .child(gui::div().w(260).flex_none().child(p.in.secret_field(f.kind, f.placeholder, 14)));
}

gui::AnyElement encryption_card(const Page &p) {
  const ShellColors &c = p.c;
  const SyncSettingsView &v = p.v;
  // Only state 0 lets a new operation start from the card; the buttons that take `idle` are greyed
  // out while a sync or another step is under way.
  const bool idle = v.state == 0;
  // All three are needed: a connected repository, environments ticked in the scope and the key on
  // this machine. With the key present but environments unticked, the card still offers Set Up.
  const bool encrypted = v.remote_url && v.scope.environments && v.has_env_key;
  auto col = gui::div().flex_col();
  if (v.message)
    col.child(gui::div()
                  .id("settings-sync-encryption-message")
                  .text_size(12)
                  .line_height(gui::LineHeight::px(18))
                  .text_color(c.text_muted)
                  .child(gui::text(*v.message)));
  col.child(icon_heading("icons/stock/file_lock.svg", "Encryption Key", c));
  if (!encrypted) {
    auto set_up = card_button(p, "settings-sync-encryption-set-up", "Set Up", idle,
                              [](SelvorApp &a, auto &) { shell::open_setup_form(a); });
    // The chevron is added after the button is built, so it does not pick up the disabled colour
    // by itself and has to repeat the choice made from `idle`.
    set_up.gap(4).child(
        gui::svg("icons/chevron-right.svg").size(12).color(idle ? c.text : c.text_placeholder));
    col.child(card_row("Encrypt Environments",
                       "Environments don't sync yet. Set a password to encrypt them before they "
                       "leave this machine; if the repo already has encrypted environments, "
                       "unlock them instead.",
                       gui::div().child(std::move(set_up)), c));
    // The recovery key, password and turn-off rows below need an existing key, so the card ends
    // here without one.
    return col;
  }
  col.child(gui::div()
                .id("settings-sync-encryption-card")
                .mt(10)
                .p(10)
                .flex_row()
                .items_center()
                .gap(8)
                .rounded(6)
                .border(1)
                .border_color(c.border)
                .child(gui::svg("icons/check.svg").size(14).flex_none().color(c.text_accent))
                .child(gui::div().grow().text_size(14).text_color(c.text).child(
                    gui::text("Environments Encrypted")))
                .child(card_button(p, "settings-sync-reset-encryption", "Reset Key", true,
                                   [](SelvorApp &a, auto &) { shell::open_reset_form(a); })));

  col.child(icon_heading("icons/eye.svg", "Recovery Key", c));
  // The key is revealed inside the card at state 10. `idle` is false then, so the Hide button is
  // passed as enabled outright; tied to `idle` it could never be pressed.
  const bool shown = v.state == 10;
  auto key_button =
      shown ? card_button(p, "sync-env-key-done", "Hide", true,
                          [](SelvorApp &a, auto &) { sync_panel::sync(a).dismiss_recovery_key(a); })
            : card_button(p, "settings-sync-show-key", "Show", idle, [](SelvorApp &a, auto &) {
                sync_panel::sync(a).show_env_recovery_key(a);
              });
  col.child(card_row("Recovery Key",
                     "With it, or your password, the environments unlock on another machine. "
                     "Keep it somewhere safe.",
                     gui::div().child(std::move(key_button)), c));
  if (shown) {
    // `step_text` means different things in different states and is the recovery key only at state
    // 10, so it must not be read as one outside this branch. A missing text gives an empty box.
    const std::string key = v.step_text.value_or(std::string());
    col.child(gui::div().mt(8).child(recovery_key_box(key, c)));
    col.child(gui::div().mt(6).flex_row().child(copy_key_button(p, key)));
  }

  col.child(icon_heading("icons/stock/lock.svg", "Password", c));
  col.child(card_row(
      "Change Password",
      "Enter the current password or the recovery key, then the new one. The recovery key stays "
      "the same.",
      gui::div().child(
          card_button(p, "settings-sync-change-password", "Change", idle,
                      [](SelvorApp &a, auto &) { shell::open_change_password_form(a); })),
      c));

  col.child(icon_heading("icons/stock/lock_off.svg", "Turn Off", c));
  auto off = gui::div();
  // Turning off takes two presses in the same row: the button below opens the step from idle, and
  // at state 13 it is replaced by Cancel and a primary button that confirms.
  if (v.state == 13) {
    off.child(cancel_button(p));
    // `card_button` makes only secondary buttons, so the height and the press listener are set by
    // hand to match its neighbours.
    off.child(primary_button("sync-env-disable", "Turn Off", c)
                  .h(22)
                  .on_mouse_down(gui::MouseButton::left, press(p, [](SelvorApp &a, auto &) {
                                   // No step is passed along; the confirmation is the same call
                                   // that the form footers make, whatever step they show.
                                   sync_panel::sync(a).confirm_sync_dialog(a);
                                 })));
  } else {
    off.child(card_button(
        p, "settings-sync-disable-encryption", "Turn Off", idle,
        [](SelvorApp &a, auto &) { sync_panel::sync(a).open_turn_off_encryption_dialog(a); }));
  }
  col.child(card_row("Stop Syncing Environments",
                     "The next sync removes the encrypted environments from the repo. They stay "
                     "on this machine, and this machine forgets its key.",
                     std::move(off), c));
  return col;
}

// Its content depends on the sync state alone, not on which sub-form was opened. At state 0 there
// is no message, field or key to draw, and the form comes out empty.
gui::AnyElement encryption_form(const Page &p) {
  const FormLook look = form_look(p.v.state);
  auto col = gui::div().id("settings-sync-encryption-form").flex_col().gap(12);
  if (look.message)
    col.child(gui::div()
                  .text_size(14)
                  .line_height(gui::LineHeight::px(20))
                  .text_color(p.c.text_muted)
                  .child(gui::text(look.message)));
  for (const SecretField &f : look.fields)
    col.child(secret_field_row(p, f));
  if (p.v.state == 10) {
    col.child(gui::div().text_size(14).text_color(p.c.text).child(gui::text("Recovery Key")));
    col.child(recovery_key_box(p.v.step_text.value_or(std::string()), p.c));
  }
  return col;
}

std::optional<gui::Div> encryption_footer(const Page &p) {
  const SyncSettingsView &v = p.v;
  const ShellColors &c = p.c;
  // Steps 7 to 12 have a footer. Step 13 is excluded because its buttons sit in the card's
  // turn-off row.
  if (v.state < 7 || v.state > 12)
    return std::nullopt;
  auto footer = gui::div()
                    .id("settings-sync-encryption-footer")
                    .flex_col()
                    .gap(8)
                    .mt(16)
                    .pt(12)
                    .border(gui::layout::Edges{1, 0, 0, 0})
                    .border_color(c.border_variant);
  if (v.message) {
    auto line = gui::div()
                    .id("settings-sync-encryption-message")
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .text_size(12)
                    .line_height(gui::LineHeight::px(18));
    // At state 10 the message accompanies a key that is being shown, so it is drawn as plain
    // information. In the other steps it is drawn as an error, with the icon added first so that
    // it stands left of the text.
    if (v.state == 10)
      line.text_color(c.text_muted);
    else
      line.text_color(c.error).child(
          gui::svg("icons/stock/x_circle.svg").size(14).flex_none().color(c.error));
    footer.child(line.child(gui::text(*v.message)));
  }
  auto buttons = gui::div().flex_row().items_center().justify_end().gap(6);
  // Builds the confirming button of a step. The lambda borrows the page and colours and is used
  // only within this function, while the listener it creates holds the state by value.
  auto primary = [&](const char *id, const char *label) {
    return primary_button(id, label, c)
        .h(22)
        .on_mouse_down(gui::MouseButton::left, press(p, [state = v.state](SelvorApp &a, auto &) {
                         // Compares the state the button was drawn for, not the one at the time of
                         // the press. Drawn at 10 it dismisses the recovery key; drawn at 7, 8, 11
                         // or 12 it confirms the step.
                         if (state == 10)
                           sync_panel::sync(a).dismiss_recovery_key(a);
                         else
                           sync_panel::sync(a).confirm_sync_dialog(a);
                       }));
  };
  switch (v.state) {
  case 7:
    buttons.child(cancel_button(p)).child(primary("sync-env-encrypt", "Encrypt"));
    break;
  case 8:
    buttons
        .child(card_button(p, "sync-env-unlock-reset", "Reset Encryption\u2026", true,
                           [](SelvorApp &a, auto &) { shell::open_reset_form(a); })
                   .style([](gui::Style &s) {
                     // The automatic right margin takes up the free space of the row, which pushes
                     // the reset button to the left edge and leaves Cancel and Unlock at the
                     // right.
                     s.layout.margin.right = gui::layout::Length::automatic();
                   }))
        .child(cancel_button(p))
        .child(primary("sync-env-unlock", "Unlock"));
    break;
  // There is no primary button while the work runs, so the step cannot be confirmed a second time
  // from here; it can only be cancelled. `step_text` holds the progress text in this state.
  case 9:
    buttons
        .child(gui::div()
                   .flex_row()
                   .items_center()
                   .gap(8)
                   .style([](gui::Style &s) {
                     s.layout.margin.right = gui::layout::Length::automatic();
                   })
                   .child(components::spinner_icon("sync-env-spinner", p.in.animations, c))
                   .child(gui::div()
                              .id("sync-env-working")
                              .text_size(12)
                              .text_color(c.text_muted)
                              .child(gui::text(v.step_text.value_or(std::string())))))
        .child(cancel_button(p));
    break;
  case 10:
    buttons.child(copy_key_button(p, v.step_text.value_or(std::string())))
        .child(primary("sync-env-key-done", "Done"));
    break;
  case 11:
    buttons.child(cancel_button(p)).child(primary("sync-env-change-password", "Change Password"));
    break;
  // Only step 12 gets here: the range check at the top turns away everything outside 7 to 12, and
  // 7 to 11 have their own cases.
  default:
    buttons.child(cancel_button(p)).child(primary("sync-env-reset", "Reset Encryption"));
    break;
  }
  return footer.child(std::move(buttons));
}

// Sub-form 1 serves two steps, so the state picks its last part: 8 gives "Sync/Environment
// Encryption/Unlock Environments", while 7 ends in "/Encrypt Environments". Sub-form 0 adds
// nothing to the base path.
std::string breadcrumb(std::uint8_t subform, std::uint8_t state) {
  std::string out = "Sync/Environment Encryption";
  if (subform == 1)
    out += state == 8 ? "/Unlock Environments" : "/Encrypt Environments";
  else if (subform == 2)
    out += "/Change Password";
  else if (subform == 3)
    out += "/Reset Encryption";
  return out;
}

} // namespace

// `subform` chooses between the card and a form and names the breadcrumb, while the state in the
// view decides what the form and footer contain. The two arrive separately and nothing here
// reconciles them.
gui::AnyElement env_encryption_form_view(const EnvEncryptionInputs &in, std::uint8_t subform) {
  const ShellColors &c = in.c;
  const SyncSettingsView &v = in.v;
  const Page p{in, c, v};
  auto back =
      components::icon_button("settings-sync-encryption-back", "icons/stock/arrow_left.svg",
                              c.text_muted, c.element_hover, {24, 14, 5})
          .on_mouse_down(gui::MouseButton::left,
                         press(p, [](SelvorApp &a, auto &) { shell::settings_navigate_back(a); }));
  auto page = gui::div().id("settings-sync-encryption-page").flex_col().ml(32).mr(32).mb(64);
  // Exactly one of the two is built. They reuse some element ids, such as those of the message,
  // the recovery key box and the button that dismisses it, so drawing both on one page would make
  // ids clash.
  if (subform == 0)
    page.child(encryption_card(p));
  else
    page.child(encryption_form(p));
  // The footer belongs to the three known forms. The card is left out because it carries its own
  // buttons, and even a known form goes without a footer when the state is outside 7 to 12.
  if (subform >= 1 && subform <= 3)
    if (auto footer = encryption_footer(p))
      page.child(std::move(*footer));
  return gui::div()
      .id("settings-sync-encryption-subpage")
      .flex_col()
      .gap(12)
      .py(16)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .ml(24)
                 .mr(32)
                 .child(std::move(back))
                 .child(gui::div()
                            .id("settings-sync-encryption-breadcrumb")
                            .text_size(14)
                            .text_color(c.text_muted)
                            .child(gui::text(breadcrumb(subform, v.state)))))
      .child(std::move(page));
}

} // namespace selvor::ui
