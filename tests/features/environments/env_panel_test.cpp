// The environment side panel edits the chosen list of variables, through the window.
#include "features/environments/env_editing.h"
#include "features/environments/env_panel.h"
#include "features/environments/env_rows.h"
#include "features/sidebar/tree_edits.h"
#include "shell/shell_colors.h"
#include "tests/components/component_window.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <fmt/format.h>

#include <array>

namespace selvor {
namespace {

using testing::SidebarWindow;

bool on_screen(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  for (const auto &r : w.window().find_all(id))
    if (r.id == id && r.visible)
      return true;
  return false;
}

std::string text_of(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  auto t = w.window().text_of(id);
  return t ? *t : "<" + id + " missing>";
}

TEST(EnvPanel, CollectionVariablesAreAddedTypedToggledAndRemoved) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  const std::string cid = app.collections()[0].id;
  std::size_t before = app.collections()[0].variables.size();

  w.window().draw();
  EXPECT_TRUE(w.window().click("collection-header-" + cid, gui::MouseButton::right));
  w.settle();
  w.click("collection-menu-variables");
  EXPECT_TRUE(app.layout.env_panel_open);
  EXPECT_EQ(app.env_editing_id, cid);
  EXPECT_EQ(app.status_message, "Collection variables: bruno-yml-testbench");
  EXPECT_EQ(text_of(w, "env-collection-picker"), "bruno-yml-testbench");

  int saves = w.storage->saves();
  w.click("env-add-variable");
  ASSERT_EQ(app.collections()[0].variables.size(), before + 1);
  const std::size_t row = before;
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::EnvVarKey, row));
  EXPECT_GT(w.storage->saves(), saves);

  w.window().type_text("baseUrl");
  w.settle();
  EXPECT_EQ(app.collections()[0].variables[row].key, "baseUrl");
  w.click(fmt::format("env-var-enabled-{}", row));
  EXPECT_FALSE(app.collections()[0].variables[row].enabled);
  w.click(fmt::format("env-var-secret-{}", row));
  EXPECT_TRUE(app.collections()[0].variables[row].secret);
  EXPECT_TRUE(on_screen(w, fmt::format("env-var-masked-{}", row)));
  // The collection's own variables live in no environment: nothing to keep local.
  EXPECT_FALSE(on_screen(w, fmt::format("env-var-local-{}", row)));

  saves = w.storage->saves();
  w.click(fmt::format("env-var-delete-{}", row));
  EXPECT_EQ(app.collections()[0].variables.size(), before);
  EXPECT_GT(w.storage->saves(), saves);
  EXPECT_EQ(w.storage->saved_libraries.back(), app.collections());
}

TEST(EnvPanel, TiersShowTheirPickersAndEmptyStates) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  w.click("env-manager-button");
  ASSERT_TRUE(app.layout.env_panel_open);

  w.click("env-tab-0");
  EXPECT_EQ(app.env_panel_tab, EnvPanelTab::folder);
  EXPECT_TRUE(on_screen(w, "env-folder-picker"));
  EXPECT_EQ(text_of(w, "env-variables-empty"), "Select a folder to edit its variables");

  w.click("env-tab-2");
  EXPECT_EQ(app.env_panel_tab, EnvPanelTab::global);
  EXPECT_FALSE(on_screen(w, "env-folder-picker"));
  EXPECT_FALSE(on_screen(w, "env-collection-picker"));
  EXPECT_TRUE(on_screen(w, "env-variables"));

  // A folder's "Variables…" opens its list; the folder picker names it.
  w.click("env-tab-1");
  const auto &c = app.collections()[0];
  const FolderNode *folder = nullptr;
  for (const auto &n : c.items) {
    folder = std::get_if<FolderNode>(&n);
    if (folder)
      break;
  }
  ASSERT_NE(folder, nullptr);
  std::string name = folder->name;
  w.window().draw();
  EXPECT_TRUE(w.window().click("folder-header-" + folder->id, gui::MouseButton::right));
  w.settle();
  w.click("folder-menu-variables");
  EXPECT_EQ(app.env_panel_tab, EnvPanelTab::folder);
  EXPECT_EQ(text_of(w, "env-folder-picker"), name);
  EXPECT_EQ(app.status_message, "Folder variables: " + name);
}

// Drawn from plain inputs with no application behind them: the chosen tier tab is lit; each tier
// holding variables in force carries a dot, accent on the chosen tab, placeholder elsewhere; a
// press hands one change to the update.
TEST(EnvPanel, TheTierTabsLightTheChosenOneAndDotTiersInUse) {
  const auto &c = ui::default_shell_colors();
  struct Case {
    EnvPanelTab selected;
    std::array<bool, 3> in_use;
  };
  const Case cases[] = {
      {EnvPanelTab::collection, {false, false, false}},
      {EnvPanelTab::folder, {true, false, true}},
      {EnvPanelTab::global, {false, true, true}},
  };
  for (const Case &k : cases) {
    int changes = 0;
    ui::EnvTierTabsInputs in{k.selected, k.in_use};
    shell::ViewUpdate update = [&](const shell::AppChange &) { ++changes; };
    testing::ComponentWindow w(
        [&] { return gui::div().w(300).child(ui::env_tier_tabs_view(in, c, update)); }, {340, 80});
    for (std::size_t i = 0; i < 3; ++i) {
      const bool chosen = static_cast<std::size_t>(k.selected) == i;
      const std::string tab = "env-tab-" + std::to_string(i);
      const std::string dot = "env-tab-dot-" + std::to_string(i);
      EXPECT_EQ(w.window().find(dot).has_value(), k.in_use[i]) << dot;
      if (k.in_use[i]) {
        EXPECT_EQ(w.fill(dot), chosen ? c.text_accent : c.text_placeholder) << dot;
      }
      EXPECT_EQ(w.fill(tab).has_value(), chosen) << tab;
    }
    ASSERT_TRUE(w.window().click("env-tab-0"));
    EXPECT_EQ(changes, 1);
  }
}

} // namespace
} // namespace selvor
