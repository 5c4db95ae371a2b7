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
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  EXPECT_EQ(sidebar::env_editing_id(app), cid);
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
  // Entered, a secret is still obscured while it is typed.
  w.click(fmt::format("env-var-masked-{}", row));
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::EnvVarValue, row));
  w.window().type_text("s3cret");
  w.settle();
  EXPECT_EQ(app.collections()[0].variables[row].value, "s3cret");
  const std::string shown = text_of(w, fmt::format("env-var-row-{}", row));
  EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
  EXPECT_NE(shown.find("******"), std::string::npos) << shown;
  // The collection's own variables live in no environment: nothing to keep local.
  EXPECT_FALSE(on_screen(w, fmt::format("env-var-local-{}", row)));

  saves = w.storage->saves();
  w.click(fmt::format("env-var-delete-{}", row));
  EXPECT_EQ(app.collections()[0].variables.size(), before);
  EXPECT_GT(w.storage->saves(), saves);
  EXPECT_EQ(w.storage->saved_libraries.back(), app.collections());
}

// Empty cells say what goes in them: "key", and "value" also for a secret at rest.
TEST(EnvPanel, EmptyCellsShowWhatGoesInThem) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  const std::string cid = app.collections()[0].id;
  w.window().draw();
  EXPECT_TRUE(w.window().click("collection-header-" + cid, gui::MouseButton::right));
  w.settle();
  w.click("collection-menu-variables");
  const std::size_t row = app.collections()[0].variables.size();
  // The second new row takes the focus, so the first is drawn at rest.
  w.click("env-add-variable");
  w.click("env-add-variable");
  ASSERT_EQ(app.shell.focus.focused_field, field(FieldKind::EnvVarKey, row + 1));
  for (std::size_t i : {row, row + 1}) {
    const std::string shown = text_of(w, fmt::format("env-var-row-{}", i));
    EXPECT_EQ(shown.find("key"), 0u) << i << ": " << shown;
    EXPECT_NE(shown.find("value"), std::string::npos) << i << ": " << shown;
  }
  w.click(fmt::format("env-var-secret-{}", row));
  ASSERT_TRUE(app.collections()[0].variables[row].secret);
  EXPECT_EQ(text_of(w, fmt::format("env-var-masked-{}", row)), "value");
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

// A value is a template field as the request's cells are: a press on a placeholder that
// resolves nowhere offers the places to add it.
TEST(EnvPanel, APressOnAnUndefinedPlaceholderInAValueOffersPlacesToAddIt) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  const std::string cid = app.collections()[0].id;
  EnvVar row;
  row.key = "base";
  row.value = "{{missing}}/x";
  auto &rows = collections_mut(app)[0].variables;
  rows.push_back(row);
  const std::size_t i = rows.size() - 1;
  sidebar::edit_collection_variables(app, cid);
  sidebar::set_env_editing_id(app, cid);
  w.window().window().refresh();
  w.settle();
  ASSERT_TRUE(app.layout.env_panel_open);
  const gui::ElementId id = field_element_id(field(FieldKind::EnvVarValue, i));
  auto b = w.window().find(fmt::format("{}-{}", id.name, id.index.value_or(0)));
  ASSERT_TRUE(b) << b.error().message;
  const gui::Point p{b->origin.x + 30, b->origin.y + b->size.height / 2};
  w.window().mouse_down(p);
  w.window().mouse_up(p);
  w.settle();
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::EnvVarValue, i));
  ASSERT_TRUE(app.panels.variable_suggestion);
  EXPECT_EQ(app.panels.variable_suggestion->name, "missing");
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

// Drawn from plain inputs with no application behind them. Each tier's picker names what it edits
// and lists its options, the one edited marked; a Global tier has no picker; a chosen list
// shows its rows, a secret value as dots at rest and the keep-local button only in a linked
// collection; no list says what to choose. A press on an option hands one change to the update.
TEST(EnvPanel, TheScopePanelDrawnFromItsInputsShowsTheTiersPickerAndRows) {
  const auto &c = ui::default_shell_colors();
  auto var = [](std::string key, std::string value, bool secret) {
    EnvVar v;
    v.key = std::move(key);
    v.value = std::move(value);
    v.secret = secret;
    return v;
  };
  auto row = [](EnvVar v) {
    ui::EnvVariableRowInputs r;
    r.key.text = v.key;
    r.value.text = v.value;
    r.var = std::move(v);
    return r;
  };
  struct Case {
    const char *name;
    EnvPanelTab tab;
    ui::EnvPickerInputs picker;
    std::optional<std::vector<ui::EnvVariableRowInputs>> rows;
    bool linked;
    std::vector<std::pair<std::string, std::string>> texts; // element, its text
    std::vector<std::string> absent;
  };
  ui::EnvPickerInputs collections{true, "Shop", false, {}};
  collections.options = {{"c1", "env-col-opt-0", "Shop", 3, 0, true},
                         {"c2", "env-col-opt-1", "Blog", 0, 0, false}};
  ui::EnvPickerInputs folders{true, std::nullopt, true, {}};
  folders.options = {{"__folder__:c1:f1", "env-folder-menu-f1", "Orders", 2, 0, false},
                     {"__folder__:c1:f2", "env-folder-menu-f2", "Refunds", 0, 1, true}};
  const Case cases[] = {
      {"collection tier, picker open",
       EnvPanelTab::collection,
       collections,
       std::vector{row(var("host", "example.test", false)), row(var("token", "abc", true))},
       false,
       {{"env-collection-picker", "Shop"},
        {"env-col-opt-0", "Shop3"},
        {"env-col-opt-1", "Blog0"},
        {"env-var-masked-1", "********"}},
       {"env-folder-picker", "env-var-masked-0", "env-var-local-0", "env-variables-empty"}},
      {"folder tier, no collection",
       EnvPanelTab::folder,
       {true, std::nullopt, false, {}},
       std::nullopt,
       false,
       {{"env-folder-picker", "Select folder"},
        {"env-folder-menu-card", "Open a request from a collection to see its folders."},
        {"env-variables-empty", "Select a folder to edit its variables"}},
       {"env-collection-picker", "env-variables"}},
      {"folder tier, its folders",
       EnvPanelTab::folder,
       folders,
       std::vector<ui::EnvVariableRowInputs>{},
       false,
       {{"env-folder-menu-f1", "Orders2"},
        {"env-folder-menu-f2", "Refunds0"},
        {"env-add-variable", "Add variable"}},
       {"env-variables-empty"}},
      {"global tier of a linked collection",
       EnvPanelTab::global,
       {},
       std::vector{row(var("empty", "", true)), row(var("plain", "x", false))},
       true,
       {{"env-var-masked-0", "value"}},
       {"env-collection-picker", "env-folder-picker", "env-var-masked-1"}},
      {"collection tier, nothing chosen",
       EnvPanelTab::collection,
       {false, std::nullopt, false, {}},
       std::nullopt,
       false,
       {{"env-collection-picker", "Select collection"},
        {"env-variables-empty", "Select or create an environment to edit its variables"}},
       {"env-collection-menu-card"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ui::EnvScopePanelInputs in;
    in.tab = k.tab;
    in.picker = k.picker;
    in.rows = k.rows;
    in.linked = k.linked;
    int changes = 0;
    shell::ViewUpdate update = [&](const shell::AppChange &) { ++changes; };
    testing::ComponentWindow w(
        [&] {
          return gui::div().w(360).h(560).flex_col().child(ui::env_scope_panel_view(in, c, update));
        },
        {400, 600});
    for (const auto &[id, text] : k.texts) {
      auto shown = w.window().text_of(id);
      ASSERT_TRUE(shown) << id;
      EXPECT_EQ(*shown, text) << id;
    }
    for (const auto &id : k.absent)
      EXPECT_FALSE(w.window().find(id).has_value()) << id;
    if (in.rows) {
      for (std::size_t i = 0; i < in.rows->size(); ++i) {
        EXPECT_EQ(w.window().find("env-var-local-" + std::to_string(i)).has_value(), k.linked);
      }
    }
    // The edited folder is lit.
    if (k.tab == EnvPanelTab::folder && !k.picker.options.empty()) {
      EXPECT_EQ(w.fill("env-folder-menu-f2"), c.element_hover);
      EXPECT_FALSE(w.fill("env-folder-menu-f1").has_value());
    }
    // Rows record their widths through the update as they are painted: pressed only without.
    if ((!in.rows || in.rows->empty()) && !k.picker.options.empty()) {
      ASSERT_TRUE(w.window().click(k.picker.options.front().element_id));
      EXPECT_EQ(changes, 1);
    }
  }
}

} // namespace
} // namespace selvor
