// Connect… and Change URL on the settings page lead to the repository form there, with the sync
// panel hidden as it is by default.
#include "app/services/app_services.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/sync/sync_panel_services.h"
#include "shell/app_menu_rows.h"

#include "support/git_peers.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

using selvor::testing::StartedWindow;

// How many elements of the window carry `id`.
std::size_t count_of(StartedWindow &w, std::string_view id) {
  w.window().draw();
  std::size_t n = 0;
  for (const auto &r : w.window().window().elements())
    if (r.id_path.ends_with(id))
      ++n;
  return n;
}

TEST(SettingsSyncConnect, ConnectOpensTheFormOnThePageAndConnects) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  ASSERT_FALSE(w.app().settings.show_advanced_sync_panel);
  shell::toggle_settings(w.app().shell);
  shell::select_settings_section(w.app(), shell::sync_settings_section);
  w.settle();
  EXPECT_FALSE(w.shown("sync-url-field"));
  auto &state = w.app().services.sync_panel->sync_panel_state(w.app());
  state.connect_mode = SyncConnectMode::create;

  w.click("settings-sync-change-url");
  ASSERT_TRUE(w.shown("settings-sync-connect"));
  // The Connect side of the form, its field focused and asking for the URL; no close button
  // while nothing is connected.
  EXPECT_EQ(state.connect_mode, SyncConnectMode::connect);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::SyncRemoteUrl));
  EXPECT_TRUE(w.shown("sync-add-remote"));
  EXPECT_FALSE(w.shown("sync-form-close"));

  // The sync panel open under the page leaves the form to it: one field takes the typing.
  w.app().layout.sync_panel_open = true;
  EXPECT_EQ(count_of(w, "sync-url-field"), 1u);

  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  w.type(peer->url());
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncRemoteUrl], peer->url());
  w.click("sync-add-remote");
  auto v = testing::settle_sync(w);
  EXPECT_EQ(v.remote_url, peer->url()) << v.message.value_or("");
  EXPECT_FALSE(w.shown("settings-sync-connect"));
  w.app().layout.sync_panel_open = false;

  // Change URL: the stored URL in the field, and a close button.
  w.click("settings-sync-change-url");
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncRemoteUrl], peer->url());
  ASSERT_TRUE(w.shown("sync-form-close"));
  w.click("sync-form-close");
  EXPECT_FALSE(w.shown("settings-sync-connect"));
}

} // namespace
} // namespace selvor::sync
