/*
 * Draws the sync panel with settings views built by hand and checks the environment encryption
 * dialog by what is on screen. Each test puts a view from at_step into w.panel->settings, redraws
 * so that the dialog follows it, presses something, and reads the calls the press recorded. A
 * lookup or press counts only after redraw(), because setting the view alone draws nothing.
 * take_calls() is compared as a whole list, so an extra call fails a test just as a missing one
 * does.
 */
#include "tests/features/sync/sync_panel_window.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::connected_view;
using testing::SyncPanelWindow;

SyncSettingsView at_step(std::uint8_t step, std::optional<std::string> text = std::nullopt,
                         std::optional<std::string> message = std::nullopt) {
  // Arguments left out stay empty optionals, which differs from an empty string: at_step(8) has no
  // step text at all.
  SyncSettingsView v;
  v.state = step;
  v.step_text = std::move(text);
  v.message = std::move(message);
  v.remote_url = "git@host:me/notes.git";
  return v;
}

TEST(EnvEncryptionDialog, EachStepItsTitleFieldsAndButtons) {
  struct Case {
    std::uint8_t step;
    const char *title;
    std::vector<const char *> fields;  // field frames by kind
    std::vector<const char *> buttons; // in footer order
    const char *primary;               // pressed: the step's confirm
  };
  const Case cases[] = {
      {7,
       "Encrypt Environments",
       {"SyncEnvPassword", "SyncEnvPasswordConfirm"},
       {"sync-cancel", "sync-env-encrypt"},
       "sync-env-encrypt"},
      {8,
       "Unlock Environments",
       {"SyncEnvUnlock"},
       {"sync-env-unlock-reset", "sync-cancel", "sync-env-unlock"},
       "sync-env-unlock"},
      {9, "Environment Encryption", {}, {"sync-cancel"}, nullptr},
      {10, "Recovery Key", {}, {"sync-env-copy-key", "sync-env-key-done"}, "sync-env-key-done"},
      {11,
       "Change Password",
       {"SyncEnvUnlock", "SyncEnvPassword", "SyncEnvPasswordConfirm"},
       {"sync-cancel", "sync-env-change-password"},
       "sync-env-change-password"},
      {12,
       "Reset Encryption",
       {"SyncEnvPassword", "SyncEnvPasswordConfirm"},
       {"sync-cancel", "sync-env-reset"},
       "sync-env-reset"},
      {13,
       "Stop Syncing Environments?",
       {},
       {"sync-cancel", "sync-env-disable"},
       "sync-env-disable"},
  };
  for (const auto &c : cases) {
    // A new window for each row, so no focus, field text or recorded call of one step reaches the
    // next.
    SyncPanelWindow w(connected_view());
    w.panel->settings = at_step(c.step, c.step == 9 ? "Encrypting…" : "ABCD-EFGH");
    w.redraw();
    ASSERT_TRUE(w.has("sync-env-modal-card")) << int(c.step);
    EXPECT_EQ(w.text("sync-env-modal-title"), c.title) << int(c.step);
    EXPECT_EQ(w.has("sync-env-modal-step-message"), c.step != 9) << int(c.step);
    EXPECT_EQ(w.win().find_all("field-frame").size(), c.fields.size()) << int(c.step);
    // Starting below zero lets a first button at x 0 pass. Each later one must begin strictly to
    // the right of the one before, so the list order is checked as the order on screen.
    float x = -1;
    for (const char *b : c.buttons) {
      auto at = w.win().find(b);
      ASSERT_TRUE(at) << int(c.step) << " " << b;
      EXPECT_GT(at->origin.x, x) << int(c.step) << " " << b;
      x = at->origin.x;
    }
    // TurnOff without a message has no body at all.
    EXPECT_EQ(w.has("sync-env-modal-body"), c.step != 13) << int(c.step);
    // Step 9 has no primary button, as the work is already running and can only be cancelled.
    if (c.primary) {
      w.press(c.primary);
      EXPECT_EQ(w.take_calls(), std::vector<std::string>{c.step == 10 ? "dismiss key" : "confirm"})
          << int(c.step);
    }
  }
}

TEST(EnvEncryptionDialog, CancelCopyResetAndTheWaysOut) {
  SyncPanelWindow w(connected_view());
  w.panel->settings = at_step(10, "ABCD-EFGH-IJKL");
  w.redraw();
  EXPECT_EQ(w.text("sync-env-recovery-key"), "ABCD-EFGH-IJKL");
  w.press("sync-env-copy-key");
  EXPECT_EQ(w.clipboard(), "ABCD-EFGH-IJKL");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"message Copied the recovery key"});

  struct Way {
    const char *name;
    std::function<void(SyncPanelWindow &)> act;
  };
  const Way ways[] = {
      {"close button", [](SyncPanelWindow &f) { f.press("sync-env-modal-dismiss"); }},
      {"beside the card",
       [](SyncPanelWindow &f) {
         // 20 to the left of the card and 10 below its top edge: outside the card but still in the
         // dialog's backdrop.
         auto card = f.at("sync-env-modal-card");
         f.win().mouse_down({card.origin.x - 20, card.origin.y + 10});
         f.win().mouse_up({card.origin.x - 20, card.origin.y + 10});
       }},
      {"escape", [](SyncPanelWindow &f) { (void)f.w.press("escape"); }},
  };
  // Each way out is tried on two steps, because the step decides the call: the shown recovery key
  // is dismissed, the set-up step is cancelled.
  for (const auto &way : ways) {
    w.panel->settings = at_step(10, "K");
    w.redraw();
    way.act(w);
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{"dismiss key"}) << way.name;
    w.panel->settings = at_step(7);
    w.redraw();
    way.act(w);
    EXPECT_EQ(w.take_calls(), std::vector<std::string>{"cancel"}) << way.name;
  }
  // A press inside the card beside its buttons changes nothing.
  w.press("sync-env-modal-title");
  EXPECT_TRUE(w.take_calls().empty());
  // Enter is the step's primary button.
  (void)w.w.press("enter");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"confirm"});

  w.panel->settings = at_step(8);
  w.redraw();
  w.press("sync-env-unlock-reset");
  // Two calls in this order: the unlock step is cancelled before the reset step opens. The outer
  // parentheses keep the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(w.take_calls(), (std::vector<std::string>{"cancel", "open reset"}));
  w.press("sync-cancel");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"cancel"});

  // Not a key step: no dialog.
  w.panel->settings = at_step(4);
  w.redraw();
  EXPECT_FALSE(w.has("sync-env-modal"));
}

TEST(EnvEncryptionDialog, SecretFieldsShowOneStarPerCharacterNeverTheText) {
  SyncPanelWindow w(connected_view());
  // Step 11 is the one that has all three secret fields at once.
  w.panel->settings = at_step(11);
  const std::string password = "pässwörd12"; // ten characters, twelve bytes
  const std::string current = "hunter2-secret";
  w.app().shell.field_texts[FieldKind::SyncEnvPassword] = password;
  w.app().shell.field_texts[FieldKind::SyncEnvPasswordConfirm] = password;
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = current;
  w.redraw();
  // Searches every drawn element for just the start of each secret, so a text cut short would be
  // found as well.
  for (const auto &r : w.win().window().elements()) {
    EXPECT_EQ(r.text.find("pässw"), std::string::npos) << r.id_path;
    EXPECT_EQ(r.text.find("hunter2"), std::string::npos) << r.id_path;
  }
  const auto frame = [&](FieldKind k) {
    return w.text("field-frame-" + std::to_string(std::uint64_t(k)));
  };
  // Ten stars, not password.size(), which is 12 because each of the two umlauts takes two bytes.
  // The other secret is plain ASCII, so its size() of 14 is also its character count.
  EXPECT_EQ(frame(FieldKind::SyncEnvPassword), std::string(10, '*'));
  EXPECT_EQ(frame(FieldKind::SyncEnvUnlock), std::string(current.size(), '*'));
}

} // namespace
} // namespace selvor::ui
