// The encryption dialog and the settings sub-page drawn from their inputs, no application behind
// them.
#include "features/sync/env_encryption_dialog.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace selvor::ui {
namespace {

struct Drawn {
  std::vector<std::string> built; // "kind@size" in the order the view asked for them
  int changes = 0;
};

struct HostView {
  std::function<gui::AnyElement()> build;
  gui::AnyElement render(gui::Window &, gui::Context<HostView> &) { return build(); }
};

// Draws the dialog (no subform) or the page at `subform` over `v`, then presses each of
// `presses` in turn.
Drawn draw(const SyncSettingsView &v, std::optional<std::uint8_t> subform,
           const std::vector<const char *> &presses) {
  Drawn d;
  const ShellColors &c = default_shell_colors();
  gui::TestApp test;
  auto view = test.app().create<HostView>(HostView{[&] {
    d.built.clear();
    EnvEncryptionInputs in{
        v, c, [&](const shell::AppChange &) { ++d.changes; }, false,
        [&](FieldKind kind, std::string_view, float size) {
          d.built.push_back(std::string(field_kind_name(kind)) + "@" + std::to_string(int(size)));
          return gui::div().id(gui::ElementId("test-secret", std::uint64_t(kind)));
        }};
    return subform ? env_encryption_form_view(in, *subform) : env_encryption_dialog_view(in);
  }});
  auto window = test.open(view, {1000, 700});
  window.draw();
  // Every field built is placed.
  EXPECT_EQ(window.find_all("test-secret").size(), d.built.size());
  for (const char *id : presses)
    EXPECT_TRUE(window.click(id)) << id;
  return d;
}

SyncSettingsView at(std::uint8_t state, bool key = false) {
  SyncSettingsView v;
  v.state = state;
  v.step_text = "ABCD-EFGH";
  v.remote_url = "git@host:me/notes.git";
  v.scope.environments = key;
  v.has_env_key = key;
  return v;
}

TEST(EnvEncryptionView, EachStepBuildsTheFieldsItPlacesAndPressesGoToTheUpdate) {
  struct Case {
    const char *name;
    SyncSettingsView v;
    std::optional<std::uint8_t> subform; // none: the dialog
    std::vector<std::string> built;
    std::vector<const char *> presses;
    int changes;
  };
  using S = std::vector<std::string>;
  const Case cases[] = {
      {"dialog, not a key step", at(4), std::nullopt, {}, {}, 0},
      {"dialog, set up",
       at(7),
       std::nullopt,
       S{"SyncEnvPassword@12", "SyncEnvPasswordConfirm@12"},
       {"sync-env-encrypt", "sync-cancel"},
       2},
      {"dialog, change password",
       at(11),
       std::nullopt,
       S{"SyncEnvUnlock@12", "SyncEnvPassword@12", "SyncEnvPasswordConfirm@12"},
       {"sync-env-change-password"},
       1},
      {"dialog, recovery key",
       at(10),
       std::nullopt,
       {},
       {"sync-env-copy-key", "sync-env-key-done"},
       2},
      // The card stops a press from reaching the backdrop, which dismisses; the close button
      // dismisses on release.
      {"dialog, inside the card and the close button",
       at(13),
       std::nullopt,
       {},
       {"sync-env-modal-title", "sync-env-modal-dismiss"},
       1},
      {"page card, idle",
       at(0, true),
       0,
       {},
       {"settings-sync-show-key", "settings-sync-change-password"},
       2},
      // A card button is disabled while a step runs.
      {"page card, working", at(9, true), 0, {}, {"settings-sync-show-key"}, 0},
      {"page set-up form",
       at(7),
       1,
       S{"SyncEnvPassword@14", "SyncEnvPasswordConfirm@14"},
       {"sync-env-encrypt", "settings-sync-encryption-back"},
       2},
      {"page unlock form", at(8), 1, S{"SyncEnvUnlock@14"}, {"sync-env-unlock-reset"}, 1},
      {"page reset form, working", at(9), 3, {}, {"settings-sync-encryption-cancel"}, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const Drawn d = draw(k.v, k.subform, k.presses);
    EXPECT_EQ(d.built, k.built);
    EXPECT_EQ(d.changes, k.changes);
  }
}

} // namespace
} // namespace selvor::ui
