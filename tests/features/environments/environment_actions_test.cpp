// The two environment tiers, the switcher and the variable scope of the active tab.
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "domain/records/library_tree.h"
#include "domain/template/template.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "features/environments/env_switcher.h"
#include "features/environments/environment_actions.h"
#include "features/request/send/send_scope.h"

#include <gtest/gtest.h>

#include <array>

namespace selvor::sidebar {
namespace {

using K = EnvSwitchEntry::Kind;

struct Envs : ::testing::Test {
  Envs() {
    app.services.storage = storage;
    LibraryCollection c;
    c.id = "col";
    c.name = "Shop";
    app.library->push_back(c);
  }
  // Makes the collection the active tab's.
  void activate() {
    shell::RequestTab tab;
    tab.id = "request-tab-1";
    tab.collection_id = "col";
    app.shell.tabs.request_tabs = {tab};
    app.shell.tabs.active_request_tab_id = "request-tab-1";
  }
  LibraryCollection &col() { return collections_mut(app)[0]; }
  void workspace_env(const std::string &id, const std::string &name) {
    app.environments.push_back({id, name, {}, 0});
  }
  void collection_env(const std::string &id, const std::string &name) {
    col().environments.push_back({id, name, {}, 0});
  }
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
};

TEST_F(Envs, SelectingByNameSetsBothTiersAndTheLabel) {
  activate();
  workspace_env("w-dev", "dev");
  collection_env("c-dev", "Dev");
  collection_env("c-prod", "Prod");
  EXPECT_EQ(environment_status_label(app), "No environment");
  select_environment_by_name(app, "DEV");
  EXPECT_EQ(col().selected_environment_id, "c-dev");
  EXPECT_EQ(app.active_environment_id, "w-dev");
  EXPECT_EQ(environment_status_label(app), "Dev \u00b7 dev");
  EXPECT_EQ(app.status_message, "Environment: DEV");
  EXPECT_EQ(active_environment_name(app), "Dev");
  select_environment_by_name(app, "Prod");
  EXPECT_EQ(app.active_environment_id, std::nullopt);
  EXPECT_EQ(environment_status_label(app), "Prod");
  // A name no tier has clears both, and the status says so.
  select_environment_by_name(app, "Nope");
  EXPECT_EQ(col().selected_environment_id, std::nullopt);
  EXPECT_EQ(app.status_message, "No environment named Nope");
  EXPECT_FALSE(app.status_is_error);
  select_environment_by_name(app, std::nullopt);
  EXPECT_EQ(app.status_message, "No environment");
  EXPECT_EQ(storage->saves(), 4);
}

TEST_F(Envs, WithoutAnActiveCollectionOnlyTheWorkspaceChanges) {
  workspace_env("w-dev", "Dev");
  collection_env("c-dev", "Dev");
  select_environment_by_name(app, "Dev");
  EXPECT_EQ(app.active_environment_id, "w-dev");
  EXPECT_EQ(col().selected_environment_id, std::nullopt);
  create_environment(app, "  Staging  ");
  EXPECT_EQ(app.environments.back().name, "Staging");
  EXPECT_EQ(app.environments.back().id.size(), 36u);
  EXPECT_EQ(col().environments.size(), 1u);
  EXPECT_EQ(app.status_message, "Created environment Staging");
  create_environment(app, "   ");
  EXPECT_EQ(app.environments.size(), 2u);
}

// The status line's word on a choice stays while the label agrees with it, and goes once a
// request of a collection without that environment comes to the front; coming back does not
// bring it back, and any later message is left alone.
TEST_F(Envs, TheWordOnAChoiceGoesWhenTheLabelNoLongerAgrees) {
  activate();
  collection_env("c-local", "Local");
  LibraryCollection other;
  other.id = "bare";
  other.name = "Bare";
  app.library->push_back(other);
  shell::RequestTab second;
  second.id = "request-tab-2";
  second.collection_id = "bare";
  app.shell.tabs.request_tabs.push_back(second);
  select_environment_by_name(app, "local");
  withdraw_outdated_environment_report(app);
  EXPECT_EQ(app.status_message, "Environment: local");
  app.shell.tabs.active_request_tab_id = "request-tab-2";
  withdraw_outdated_environment_report(app);
  EXPECT_EQ(app.status_message, "");
  app.shell.tabs.active_request_tab_id = "request-tab-1";
  withdraw_outdated_environment_report(app);
  EXPECT_EQ(app.status_message, "");
  // "No environment" is a word on a choice too; another report is not.
  select_environment_by_name(app, std::nullopt);
  set_status(app, "Copied generated code");
  app.shell.tabs.active_request_tab_id = "request-tab-2";
  col().selected_environment_id = "c-local";
  app.shell.tabs.active_request_tab_id = "request-tab-1";
  withdraw_outdated_environment_report(app);
  EXPECT_EQ(app.status_message, "Copied generated code");
  select_environment_by_name(app, std::nullopt);
  col().selected_environment_id = "c-local";
  withdraw_outdated_environment_report(app);
  EXPECT_EQ(app.status_message, "");
}

// One Create makes one environment, in the tier the switcher's create row names: the active
// request's collection, else the workspace. A name the tier holds is chosen, not made again.
TEST_F(Envs, CreatingMakesOneEnvironmentInTheNamedTier) {
  activate();
  collection_env("c-dev", "Dev");
  workspace_env("w-qa", "QA");
  EXPECT_EQ(environment_create_tier(app), "Collection");
  create_environment(app, " Staging ");
  ASSERT_EQ(col().environments.size(), 2u);
  EXPECT_EQ(col().environments[1].name, "Staging");
  EXPECT_EQ(col().selected_environment_id, col().environments[1].id);
  ASSERT_EQ(app.environments.size(), 1u);
  EXPECT_EQ(app.active_environment_id, std::nullopt);
  EXPECT_EQ(app.status_message, "Created environment Staging");

  create_environment(app, "dev");
  EXPECT_EQ(col().environments.size(), 2u);
  EXPECT_EQ(col().selected_environment_id, "c-dev");
  EXPECT_EQ(app.status_message, "Environment: dev");

  app.shell.tabs.request_tabs.clear();
  EXPECT_EQ(environment_create_tier(app), "Global");
  create_environment(app, "Night");
  ASSERT_EQ(app.environments.size(), 2u);
  EXPECT_EQ(app.active_environment_id, app.environments[1].id);
  EXPECT_EQ(col().environments.size(), 2u);
}

TEST_F(Envs, LinkedCollectionsGetFileIdsThatStayApart) {
  activate();
  col().linked_path = "/tmp/shop";
  create_environment(app, "Прод");
  create_environment(app, "Тест");
  ASSERT_EQ(col().environments.size(), 2u);
  // Both names slug to dashes; the second id gets a suffix.
  EXPECT_TRUE(col().environments[0].id.starts_with("col/oc-env-"));
  EXPECT_EQ(col().environments[1].id, col().environments[0].id + "-2");
  EXPECT_NE(col().environments[0].id, col().environments[1].id);
}

TEST_F(Envs, DeletingMovesTheEditorAndClearsSelections) {
  activate();
  workspace_env("w-only", "Only");
  app.active_environment_id = "w-only";
  set_env_editing_id(app, "w-only");
  app.shell.focus.focused_field = field(FieldKind::EnvVarKey, 0);
  delete_environment(app, "w-only");
  EXPECT_EQ(env_editing_id(app), std::nullopt);
  EXPECT_EQ(app.active_environment_id, std::nullopt);
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());
  EXPECT_EQ(app.status_message, "Deleted environment");

  collection_env("c-a", "A");
  col().selected_environment_id = "c-a";
  set_env_editing_id(app, "c-a");
  delete_environment(app, "c-a");
  EXPECT_EQ(env_editing_id(app), "col");
  EXPECT_EQ(col().selected_environment_id, std::nullopt);

  int saves = storage->saves();
  app.status_message = "before";
  delete_environment(app, "nothing");
  EXPECT_EQ(app.status_message, "before");
  EXPECT_EQ(storage->saves(), saves);
}

TEST_F(Envs, SwitcherEntries) {
  activate();
  auto entries = [&](const std::string &query) {
    app.shell.field_texts[FieldKind::EnvironmentSearch] = query;
    return environment_switch_entries(app);
  };
  EXPECT_EQ(entries(""), (std::vector<EnvSwitchEntry>{{K::none, {}}, {K::create, {}}}));
  collection_env("c-dev", "dev");
  workspace_env("w-dev", "DEV");
  workspace_env("w-prod", "Production");
  EXPECT_EQ(entries(""),
            (std::vector<EnvSwitchEntry>{
                {K::none, {}}, {K::name, "dev"}, {K::name, "Production"}, {K::create, {}}}));
  EXPECT_EQ(entries("Dev"), (std::vector<EnvSwitchEntry>{{K::name, "dev"}}));
  EXPECT_EQ(entries("De"), (std::vector<EnvSwitchEntry>{{K::name, "dev"}, {K::create, {}}}));
  EXPECT_EQ(entries(" prod "),
            (std::vector<EnvSwitchEntry>{{K::name, "Production"}, {K::create, {}}}));

  // Moving wraps round.
  entries("");
  app.sidebar.env_highlight = 0;
  move_environment_highlight(app, -1);
  EXPECT_EQ(app.sidebar.env_highlight, 3u);
  move_environment_highlight(app, 1);
  EXPECT_EQ(app.sidebar.env_highlight, 0u);
}

TEST_F(Envs, SwitcherCreatesInTwoStepsWhenNothingIsTyped) {
  activate();
  open_environment_switcher(app);
  EXPECT_TRUE(app.shell.overlays.env_switcher_open);
  EXPECT_EQ(app.sidebar.env_highlight, 0u);
  EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::EnvironmentSearch);
  move_environment_highlight(app, 1); // "Create"
  confirm_environment_switch(app);
  EXPECT_TRUE(app.shell.overlays.env_switcher_creating);
  EXPECT_EQ(app.status_message, "Type a name for the new environment");
  EXPECT_TRUE(environment_switch_entries(app).empty());
  confirm_environment_switch(app); // still no name
  EXPECT_TRUE(app.shell.overlays.env_switcher_open);
  app.shell.field_texts[FieldKind::EnvironmentSearch] = "Local";
  confirm_environment_switch(app);
  EXPECT_FALSE(app.shell.overlays.env_switcher_open);
  EXPECT_EQ(app.status_message, "Created environment Local");
  // One environment, in the active collection.
  EXPECT_EQ(environment_status_label(app), "Local");
  EXPECT_TRUE(app.environments.empty());
  // Opening again highlights the active one.
  open_environment_switcher(app);
  EXPECT_EQ(environment_switch_entries(app)[app.sidebar.env_highlight],
            (EnvSwitchEntry{K::name, "Local"}));
  app.sidebar.env_highlight = 0;
  confirm_environment_switch(app);
  EXPECT_EQ(environment_status_label(app), "No environment");
}

EnvVar row(std::string key, std::string value, bool enabled = true, bool local = false) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.enabled = enabled;
  v.local = local;
  return v;
}

TEST_F(Envs, TemplateScopeLayersTheActiveTab) {
  activate();
  FolderNode outer, inner;
  outer.id = "outer";
  outer.variables = {row("token", "outer-local", true, true), row("host", "outer")};
  inner.id = "inner";
  inner.variables = {row("token", "inner"), row("host", "server")};
  RequestItem req;
  req.id = "r1";
  inner.children.push_back(req);
  outer.children.push_back(inner);
  col().items.push_back(outer);
  col().variables = {row("only_collection", "c"), row("both", "from-collection")};
  col().environments.push_back({"c-dev", "Dev", {row("both", "from-env")}, 0});
  col().selected_environment_id = "c-dev";
  app.globals = {row("greeting", "hi")};
  auto &tab = app.shell.tabs.request_tabs[0];
  tab.saved_request_id = "r1";
  tab.request.vars.pre_request = {row("base", "{{host}}/api"), row("greeting", "off", false)};

  auto chain = active_request_folder_chain(app);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].second->id, "inner");
  VariableContext ctx = send::request_expansion_context(app, tab);
  struct Case {
    const char *name;
    std::optional<std::string> value;
  } cases[] = {
      {"base", "server/api"},   // request rows expand against the folder layer
      {"host", "server"},       // the nearest folder
      {"token", "outer-local"}, // an outer folder's local row beats a nearer committed one
      {"both", "from-env"},     // the selected environment before the collection's variables
      {"only_collection", "c"},  {"greeting", "hi"}, // a disabled request row hides nothing
      {"missing", std::nullopt},
  };
  for (const auto &c : cases) {
    auto v = lookup_variable(ctx, c.name);
    EXPECT_EQ(v ? std::optional<std::string>(std::string(*v)) : std::nullopt, c.value) << c.name;
  }
  // An unsaved tab of the collection has no folder layer but the collection layer.
  tab.saved_request_id.reset();
  ctx = send::request_expansion_context(app, tab);
  EXPECT_TRUE(ctx.folder_variables.empty());
  EXPECT_EQ(lookup_variable(ctx, "both"), "from-env");
}

TEST_F(Envs, EditorFollowsTheSelection) {
  activate();
  collection_env("c-dev", "Dev");
  workspace_env("w-dev", "Dev");
  app.env_panel_tab = EnvPanelTab::collection;
  select_environment_by_name(app, "Dev");
  EXPECT_EQ(env_editing_id(app), "c-dev");
  app.env_panel_tab = EnvPanelTab::global;
  select_environment_by_name(app, std::nullopt);
  EXPECT_EQ(env_editing_id(app), "__globals__");
  EXPECT_EQ(scope_kind_of_editing_id(app, "__folder__:nocolon"), EnvPanelTab::collection);
  EXPECT_EQ(scope_kind_of_editing_id(app, "__folder__:col:f"), EnvPanelTab::folder);
  EXPECT_EQ(scope_kind_of_editing_id(app, "w-dev"), EnvPanelTab::global);
  // Opening the panel on a deleted target falls back to the environment in force.
  col().selected_environment_id = "c-dev";
  set_env_editing_id(app, "gone");
  EXPECT_EQ(env_editing_id(app), std::nullopt);
  toggle_environment_panel(app);
  EXPECT_TRUE(app.layout.env_panel_open);
  EXPECT_EQ(env_editing_id(app), "c-dev");
  EXPECT_EQ(app.env_panel_tab, EnvPanelTab::collection);
}

// A folder scope's id names what the editor shows only while its collection holds the folder.
TEST_F(Envs, AFolderIdIsTakenOnlyWhileItsFolderExists) {
  FolderNode outer, inner;
  outer.id = "outer";
  inner.id = "inner";
  outer.children.push_back(inner);
  col().items.push_back(outer);
  const std::pair<const char *, bool> cases[] = {
      {"__folder__:col:outer", true}, {"__folder__:col:inner", true},
      {"__folder__:col:gone", false}, {"__folder__:other:outer", false},
      {"__folder__:col:", false},
  };
  for (const auto &[id, taken] : cases) {
    set_env_editing_id(app, id);
    EXPECT_EQ(env_editing_id(app), taken ? std::optional<std::string>(id) : std::nullopt) << id;
  }
}

// Opening the panel closes the other right-hand panels, the sync panel too, and takes the focus
// off a sync field: two of them beside each other ran past the window's edge.
TEST_F(Envs, OpeningThePanelClosesTheSyncPanel) {
  activate();
  app.layout.sync_panel_open = true;
  app.shell.focus.focused_field.kind = FieldKind::SyncSecret;
  toggle_environment_panel(app);
  EXPECT_TRUE(app.layout.env_panel_open);
  EXPECT_FALSE(app.layout.sync_panel_open);
  EXPECT_NE(app.shell.focus.focused_field.kind, FieldKind::SyncSecret);
}

// The panel's name field renames the edited environment within its tier; refusals keep the
// name and say why, as an error. A linked collection's environment takes its new file's id, the
// choice and the editor following it; other ids stay.
TEST_F(Envs, RenamingTheEditedEnvironment) {
  // Typed into the name field, then committed (Enter, or the field left).
  auto rename_edited_environment = [&](const char *typed) {
    focus_env_panel_field(app, field(FieldKind::EnvName));
    app.shell.field_texts[FieldKind::EnvName] = typed;
    note_environment_name_typed(app);
    return commit_environment_name(app);
  };
  activate();
  workspace_env("w-dev", "Dev");
  workspace_env("w-qa", "QA");
  collection_env("c-dev", "Dev");
  collection_env("c-prod", "Prod");
  set_env_editing_id(app, "__globals__");
  EXPECT_EQ(renamable_environment_name(app), std::nullopt);
  EXPECT_FALSE(rename_edited_environment("Other"));
  set_env_editing_id(app, "col"); // the collection's own variables have no name to change
  EXPECT_EQ(renamable_environment_name(app), std::nullopt);

  set_env_editing_id(app, "w-dev");
  struct Case {
    const char *typed;
    const char *status; // empty: renamed
  } cases[] = {
      {" \t", "An environment needs a name \u2014 it stays \"Dev\""},
      {"qa", "Another workspace environment is named \"qa\" \u2014 it stays \"Dev\""},
      {"a:b", "An environment name can't hold / \\ : * ? \" < > | or control characters "
              "\u2014 it stays \"Dev\""},
      {"tab\there", "An environment name can't hold / \\ : * ? \" < > | or control characters "
                    "\u2014 it stays \"Dev\""},
      {"..", "An environment name can't hold / \\ : * ? \" < > | or control characters "
             "\u2014 it stays \"Dev\""},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(rename_edited_environment(c.typed)) << c.typed;
    EXPECT_EQ(app.status_message, c.status) << c.typed;
    EXPECT_TRUE(app.status_is_error) << c.typed;
    EXPECT_EQ(app.environments[0].name, "Dev") << c.typed;
  }
  // The collection's "Prod" is of another tier; a change of case is the same environment's.
  EXPECT_TRUE(rename_edited_environment("  Prod "));
  EXPECT_EQ(app.environments[0].name, "Prod");
  EXPECT_EQ(app.status_message, "Renamed environment: Prod");
  EXPECT_FALSE(app.status_is_error);
  EXPECT_TRUE(rename_edited_environment("prod"));
  EXPECT_EQ(env_editing_id(app), "w-dev");

  set_env_editing_id(app, "c-dev");
  EXPECT_FALSE(rename_edited_environment("PROD"));
  EXPECT_EQ(app.status_message,
            "Another environment of Shop is named \"PROD\" \u2014 it stays \"Dev\"");
  EXPECT_TRUE(rename_edited_environment("Stage"));
  EXPECT_EQ(col().environments[0].id, "c-dev");

  col().linked_path = "/somewhere";
  col().environments = {{"col/oc-env-dev", "Dev", {}, 0}, {"col/oc-env-qa-1", "QA 1", {}, 0}};
  col().selected_environment_id = "col/oc-env-dev";
  set_env_editing_id(app, "col/oc-env-dev");
  EXPECT_FALSE(rename_edited_environment("QA-1"));
  EXPECT_EQ(app.status_message, "\"QA-1\" would share a file with the environment \"QA 1\" "
                                "\u2014 it stays \"Dev\"");
  EXPECT_TRUE(rename_edited_environment("Staging"));
  EXPECT_EQ(col().environments[0].id, "col/oc-env-staging");
  EXPECT_EQ(col().selected_environment_id, "col/oc-env-staging");
  EXPECT_EQ(env_editing_id(app), "col/oc-env-staging");
  EXPECT_TRUE(rename_edited_environment("staging"));
  EXPECT_EQ(col().environments[0].name, "staging");
  EXPECT_EQ(col().environments[0].id, "col/oc-env-staging");

  // Nothing is renamed while the name is typed; the commit renames the environment it was
  // typed for, even when the editor moved on to another before the field was left.
  focus_env_panel_field(app, field(FieldKind::EnvName));
  app.shell.field_texts[FieldKind::EnvName] = "Stag";
  note_environment_name_typed(app);
  EXPECT_EQ(col().environments[0].name, "staging");
  app.shell.field_texts[FieldKind::EnvName] = "Live";
  set_env_editing_id(app, "col/oc-env-qa-1");
  EXPECT_TRUE(commit_environment_name(app));
  EXPECT_EQ(col().environments[0].name, "Live");
  EXPECT_EQ(col().environments[1].name, "QA 1");
  EXPECT_EQ(env_editing_id(app), "col/oc-env-qa-1");
  EXPECT_FALSE(commit_environment_name(app));
}

// The panel on the collection tier shows the active request's collection; a list picked in
// the panel holds while that request and the selections stay, and a field open on a list the
// panel no longer shows closes. The global tier does not follow the request.
TEST_F(Envs, ThePanelFollowsTheActiveRequest) {
  activate();
  LibraryCollection other;
  other.id = "other";
  other.name = "Other";
  other.environments.push_back({"o-local", "Local", {}, 0});
  other.selected_environment_id = "o-local";
  app.library->push_back(other);
  collection_env("c-dev", "Dev");
  col().environments[0].variables.push_back({"host", "dev.test"});
  col().selected_environment_id = "c-dev";
  app.layout.env_panel_open = true;
  app.env_panel_tab = EnvPanelTab::collection;
  EXPECT_EQ(env_editing_id(app), "c-dev");
  // Picked in the panel: another collection's variables stay while the request is the same.
  set_env_editing_id(app, "other");
  env_panel_upkeep(app);
  EXPECT_EQ(env_editing_id(app), "other");
  EXPECT_EQ(editing_collection(app)->name, "Other");

  shell::RequestTab tab;
  tab.id = "request-tab-2";
  tab.collection_id = "other";
  app.shell.tabs.request_tabs.push_back(tab);
  app.shell.tabs.active_request_tab_id = "request-tab-2";
  env_panel_upkeep(app);
  EXPECT_EQ(env_editing_id(app), "o-local");
  EXPECT_EQ(target_names(app, *env_panel_target(app)),
            (std::pair<std::string, std::string>{"Local", "Other"}));

  // Back on the first collection's request: its chosen environment. A value field open there
  // closes once another request shows another list.
  app.shell.tabs.active_request_tab_id = "request-tab-1";
  EXPECT_EQ(env_editing_id(app), "c-dev");
  focus_env_panel_field(app, field(FieldKind::EnvVarValue, 0));
  env_panel_upkeep(app);
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::EnvVarValue, 0));
  app.shell.tabs.active_request_tab_id = "request-tab-2";
  env_panel_upkeep(app);
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());

  app.env_panel_tab = EnvPanelTab::global;
  EXPECT_EQ(env_editing_id(app), "__globals__");
  app.shell.tabs.active_request_tab_id = "request-tab-1";
  EXPECT_EQ(env_editing_id(app), "__globals__");
}

// A tier is in use through a selected environment that exists, whatever its variables, else
// through an enabled variable of its own.
TEST_F(Envs, TierTabsAreInUseBySelectionElseByAnEnabledVariable) {
  activate();
  auto off = [] {
    EnvVar v;
    v.key = "k";
    v.enabled = false;
    return v;
  };
  RequestItem r;
  r.id = "r1";
  FolderNode folder;
  folder.id = "f1";
  folder.children = {r};
  folder.variables = {off()};
  col().items = {folder};
  app.shell.tabs.request_tabs[0].saved_request_id = "r1";
  auto in_use = [&] {
    return std::array{env_tier_in_use(app, EnvPanelTab::folder),
                      env_tier_in_use(app, EnvPanelTab::collection),
                      env_tier_in_use(app, EnvPanelTab::global)};
  };
  col().variables = {off()};
  app.globals = {off()};
  EXPECT_EQ(in_use(), (std::array{false, false, false}));
  collection_env("c-dev", "Dev"); // its variables all off
  col().environments[0].variables = {off()};
  col().selected_environment_id = "c-dev";
  workspace_env("w-dev", "dev");
  app.active_environment_id = "w-dev";
  EXPECT_EQ(in_use(), (std::array{false, true, true}));
  // A selection naming no environment counts for nothing.
  col().selected_environment_id = "gone";
  app.active_environment_id = "gone";
  EXPECT_EQ(in_use(), (std::array{false, false, false}));
  std::get<FolderNode>(col().items[0]).variables[0].enabled = true;
  col().variables[0].enabled = true;
  app.globals[0].enabled = true;
  EXPECT_EQ(in_use(), (std::array{true, true, true}));
  // Without an active collection neither the folder nor the collection tier is in use.
  app.shell.tabs.request_tabs[0].collection_id.reset();
  EXPECT_EQ(in_use(), (std::array{false, false, true}));
}

} // namespace
} // namespace selvor::sidebar
