// Choosing one tier's environment by id, against the real storage: the status each choice
// shows, the choices that name nothing, and what a restart finds.
#include "app/services/collection_storage_services.h"
#include "features/environments/environment_selection.h"
#include "features/environments/environments.h"
#include "features/request/panels/variable_suggestions.h"
#include "features/sidebar/tree_edits.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace selvor::sidebar {
namespace {

using selvor::testing::StartedWindow;

// Puts two workspace environments and one collection with a single environment into a started app,
// then saves the tree so the storage holds them as well. The order matters to the callers: the
// suggestion test reaches "Prod" as `environments[1]` and "Staging" as the first environment of
// collection 0.
void add_environments(SelvorApp &app) {
  app.environments.push_back({"w-dev", "Dev", {}, 0});
  app.environments.push_back({"w-prod", "Prod", {}, 0});
  LibraryCollection c;
  c.id = "col";
  c.name = "Shop";
  c.environments.push_back({"c-stage", "Staging", {}, 0});
  collections_mut(app).push_back(c);
  app.services.storage->save_profile_tree(app);
}

// Finds the collection by id, not by position, and returns a reference into the app's own list.
// The tests call it afresh after each change instead of keeping the result. A missing collection
// throws, so no check can run against the wrong one.
const LibraryCollection &shop(SelvorApp &app) {
  for (const auto &c : app.collections())
    if (c.id == "col")
      return c;
  throw std::runtime_error("no collection col");
}

// The rows run in order on one app, so each row's expected ids include what earlier rows left
// behind. "unknown workspace env" expects "w-prod" only because the row before chose it; moving a
// row means working out the expectations again.
TEST(EnvironmentSelection, EachTierChoosesByIdAndSaysWhatItChose) {
  StartedWindow w;
  auto &app = w.app();
  add_environments(app);
  struct Case {
    const char *name;
    std::function<void(SelvorApp &)> choose;
    std::optional<std::string> workspace, collection;
    const char *status; // null: nothing said
  } cases[] = {
      {"workspace env", [](SelvorApp &a) { select_workspace_environment(a, "w-prod"); }, "w-prod",
       std::nullopt, "Workspace environment: Prod"},
      {"unknown workspace env", [](SelvorApp &a) { select_workspace_environment(a, "nope"); },
       "w-prod", std::nullopt, nullptr},
      {"collection env",
       [](SelvorApp &a) { select_collection_environment(a, "col", std::string("c-stage")); },
       "w-prod", "c-stage", "Shop: Staging"},
      {"another collection's id",
       [](SelvorApp &a) { select_collection_environment(a, "col", std::string("w-dev")); },
       "w-prod", "c-stage", nullptr},
      {"unknown collection",
       [](SelvorApp &a) { select_collection_environment(a, "gone", std::nullopt); }, "w-prod",
       "c-stage", nullptr},
      {"no workspace env", [](SelvorApp &a) { select_workspace_environment(a, std::nullopt); },
       std::nullopt, "c-stage", "No workspace environment selected"},
      {"no collection env",
       [](SelvorApp &a) { select_collection_environment(a, "col", std::nullopt); }, std::nullopt,
       std::nullopt, "Shop: no environment selected"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A marker text and a raised error flag show whether the choice touched the status at all: a
    // choice that takes effect must replace the text and lower the flag, a refused one must leave
    // both.
    app.status_message = "before";
    app.status_is_error = true;
    c.choose(app);
    EXPECT_EQ(app.active_environment_id, c.workspace);
    EXPECT_EQ(shop(app).selected_environment_id, c.collection);
    EXPECT_EQ(app.status_message, c.status ? c.status : "before");
    // With a null status the flag must still be raised. For "nope" the text stays "before" and the
    // flag stays true; for "w-prod" the text changes and the flag is false.
    EXPECT_EQ(app.status_is_error, !c.status);
  }

  // Both tiers told apart, and kept by a restart.
  select_workspace_environment(app, "w-dev");
  // The last two rows cleared both tiers, so each is chosen again here to give the restart
  // something to bring back.
  select_collection_environment(app, "col", std::string("c-stage"));
  w.stop();
  w.start();
  EXPECT_EQ(w.app().active_environment_id, "w-dev");
  // The collection's environment comes back from its file, under the file's id.
  const auto &back = shop(w.app());
  // These two checks stop the test on failure, because the lines below dereference the optional
  // and index the list.
  ASSERT_TRUE(back.selected_environment_id);
  ASSERT_EQ(back.environments.size(), 1u);
  EXPECT_EQ(back.environments[0].name, "Staging");
  EXPECT_EQ(*back.selected_environment_id, back.environments[0].id);
}

// Adding a missing variable to an environment chooses that environment in its own tier only.
TEST(EnvironmentSelection, AddingAVariableToAnEnvironmentChoosesIt) {
  StartedWindow w;
  auto &app = w.app();
  add_environments(app);
  select_workspace_environment(app, "w-dev");
  // The target is named by environment id alone, and the test gives the active tab no collection.
  // "Dev" was chosen beforehand so that a change to the workspace tier would show.
  panels::apply_variable_suggestion(
      app, {panels::SuggestionKind::environment, std::string("c-stage"), "Shop · Staging"}, "host");
  EXPECT_EQ(shop(app).selected_environment_id, "c-stage");
  EXPECT_EQ(app.active_environment_id, "w-dev");
  EXPECT_EQ(app.status_message, "Activated Staging");
  EXPECT_EQ(env_editing_id(app), "c-stage");
}

// The places offered for a missing name: environments that define it (not the chosen ones),
// the collection's first; then the tiers and every environment by name; no folder.
TEST(EnvironmentSelection, TheSuggestionListOffersTiersAndEnvironmentsButNoFolder) {
  StartedWindow w;
  auto &app = w.app();
  add_environments(app);
  EnvVar host;
  host.key = "host";
  host.enabled = true;
  app.environments[1].variables = {host};
  // "host" is defined in "Prod" and "Staging" but not in "Dev", the one chosen next, so neither
  // defining environment is left out as already chosen.
  collections_mut(app)[0].environments[0].variables = {host};
  select_workspace_environment(app, "w-dev");
  // Ties the active tab to the collection, whose tier and environments the expected list includes.
  // The pointer is used unchecked, so the started window must have an active tab.
  shell::active_request_tab_mut(app.shell)->collection_id = "col";
  std::vector<std::pair<panels::SuggestionKind, std::string>> got;
  for (const auto &t : panels::variable_suggestion_targets(app, "host", true))
    got.emplace_back(t.kind, t.label);
  using K = panels::SuggestionKind;
  // Order and repeats both count in this comparison. "Staging" and "Prod" each appear twice: first
  // as places that already define the name, then among all environments, where the collection's
  // one carries the "Shop" prefix.
  const std::vector<std::pair<K, std::string>> want = {{K::defining_environment, "Staging"},
                                                       {K::defining_environment, "Prod"},
                                                       {K::globals, "Globals"},
                                                       {K::collection, "Collection \u00b7 Shop"},
                                                       {K::environment, "Shop \u00b7 Staging"},
                                                       {K::environment, "Dev"},
                                                       {K::environment, "Prod"},
                                                       {K::new_environment, "New environment"}};
  EXPECT_EQ(got, want);
}

// The menu of a collection removed meanwhile opens the panel without an error.
TEST(EnvironmentSelection, TheVariablesOfAGoneCollectionAreNoError) {
  StartedWindow w;
  auto &app = w.app();
  add_environments(app);
  edit_collection_variables(app, "gone");
  EXPECT_TRUE(app.layout.env_panel_open);
  EXPECT_FALSE(app.status_is_error);
  EXPECT_EQ(app.status_message, "Collection variables");
  // The same call with a collection that exists, made while the panel is already open: the status
  // now adds the name, and the editing id is the collection's own id, which stands for its
  // variables and not for one of its environments.
  edit_collection_variables(app, "col");
  EXPECT_EQ(app.status_message, "Collection variables: Shop");
  EXPECT_EQ(env_editing_id(app), "col");
}

} // namespace
} // namespace selvor::sidebar
