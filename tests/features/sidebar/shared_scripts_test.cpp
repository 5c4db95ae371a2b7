// The scripts of collections and folders: which scopes apply to the active request, the side
// panel's scope and kind, editing a shared script, and the per-request skips.
#include "app/services/collection_storage_services.h"
#include "app/startup/recording_storage.h"
#include "domain/records/library_tree.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "shell/tabs.h"
#include "support/run_command.h"
#include "tests/app/storage/linked_lookup.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

namespace fs = std::filesystem;

FolderNode folder(std::string id, std::string name, std::vector<CollectionNode> children = {}) {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}

RuntimeScript script(ScriptKind kind, std::string code,
                     ScriptSyntax syntax = ScriptSyntax::scrivel) {
  return {kind, std::move(code), syntax};
}

// Shop (a tests script): Outer (a blank pre-request script) > Inner > the request "r1";
// Outer > Deep1 > Deep2 > Deep3; Second. Billing: no folders.
struct Library {
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();

  Library() {
    app.services.storage = storage;
    LibraryCollection shop;
    shop.id = "c1";
    shop.name = "Shop";
    shop.runtime.scripts = {script(ScriptKind::tests, "assert_eq(res.status, 200);")};
    RequestItem r;
    r.id = "r1";
    auto inner = folder("d2", "Inner", {r});
    inner.runtime.scripts = {script(ScriptKind::after_response, "set_var(\"a\", 1);"),
                             script(ScriptKind::before_request, "log(1);"),
                             script(ScriptKind::after_response, "log(2);")};
    auto outer =
        folder("d1", "Outer",
               {inner, folder("e1", "Deep1", {folder("e2", "Deep2", {folder("e3", "Deep3")})})});
    outer.runtime.scripts = {script(ScriptKind::before_request, "  \n ")};
    shop.items = {outer, folder("d3", "Second")};
    LibraryCollection billing;
    billing.id = "c2";
    billing.name = "Billing";
    app.library->push_back(shop);
    app.library->push_back(billing);
  }
  void open_saved_request() {
    shell::new_request_tab(app.shell);
    auto *tab = shell::active_request_tab_mut(app.shell);
    tab->collection_id = "c1";
    tab->saved_request_id = "r1";
  }
};

TEST(SharedScripts, TheScopesOfTheActiveRequest) {
  Library l;
  // A request not saved in any collection has none.
  shell::new_request_tab(l.app.shell);
  EXPECT_TRUE(script_scope_choices(l.app).empty());
  EXPECT_TRUE(shared_script_scopes(l.app).empty());

  l.open_saved_request();
  auto choices = script_scope_choices(l.app);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].ref, (ScriptScopeRef{"c1", std::nullopt}));
  EXPECT_EQ(choices[0].label, "Collection");
  EXPECT_EQ(choices[1].ref, (ScriptScopeRef{"c1", "d1"}));
  EXPECT_EQ(choices[2].name, "Inner");
  EXPECT_EQ(choices[2].label, "Folder");

  // Outer's only script is blank: it is a choice, not a scope that applies.
  auto scopes = shared_script_scopes(l.app);
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes[0].name, "Shop");
  EXPECT_EQ(scopes[1].ref, (ScriptScopeRef{"c1", "d2"}));
  EXPECT_EQ(script_kinds_label(scopes[1]), "Post-response, Pre-request");
  EXPECT_EQ(script_kinds_label(scopes[0]), "Tests");

  EXPECT_TRUE(scope_has_script(l.app, {"c1", std::nullopt}, ScriptKind::tests));
  EXPECT_FALSE(scope_has_script(l.app, {"c1", "d1"}, ScriptKind::before_request));
  EXPECT_FALSE(scope_has_script(l.app, {"c1", "gone"}, ScriptKind::tests));
  EXPECT_FALSE(scope_has_script(l.app, {"gone", std::nullopt}, ScriptKind::tests));
}

TEST(SharedScripts, ThePanelChoosesItsScopeAndTab) {
  {
    // No collection: no scope.
    SelvorApp empty;
    empty.services.storage = std::make_shared<testing::RecordingStorage>();
    open_scripts_panel(empty);
    EXPECT_TRUE(empty.layout.shared_scripts_panel_open);
    EXPECT_FALSE(empty.sidebar.scripts_scope);
  }
  Library l;
  l.app.layout.env_panel_open = true;
  l.app.layout.code_panel_open = true;
  // Without a saved request: the first collection.
  open_scripts_panel(l.app);
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", std::nullopt}));
  EXPECT_FALSE(l.app.layout.env_panel_open);
  EXPECT_FALSE(l.app.layout.code_panel_open);
  EXPECT_GE(l.storage->saves(), 1);

  // The Folder tab takes the folder that holds the active request, the Collection tab the
  // collection alone.
  l.open_saved_request();
  set_scripts_scope_is_folder(l.app, true);
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", "d2"}));
  set_scripts_scope_is_folder(l.app, false);
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", std::nullopt}));

  // Without the request: the collection's first folder; a collection without folders: none.
  l.app.shell.tabs.request_tabs.clear();
  set_scripts_scope_is_folder(l.app, true);
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", "d1"}));
  set_scripts_scope_is_folder(l.app, false);
  set_scripts_panel_scope(l.app, {"c2", std::nullopt});
  set_scripts_scope_is_folder(l.app, true);
  EXPECT_FALSE(l.app.sidebar.scripts_scope);

  // A scope that resolves wins when opening; a stale one gives way.
  close_scripts_panel(l.app);
  open_scripts_panel(l.app, ScriptScopeRef{"c1", "d3"}, ScriptKind::tests);
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", "d3"}));
  EXPECT_TRUE(l.app.sidebar.scripts_scope_is_folder);
  EXPECT_EQ(l.app.sidebar.scripts_kind, ScriptKind::tests);
  close_scripts_panel(l.app);
  open_scripts_panel(l.app, ScriptScopeRef{"c1", "gone"});
  EXPECT_EQ(l.app.sidebar.scripts_scope, (ScriptScopeRef{"c1", "d3"}));
}

TEST(SharedScripts, ThePickerListsFoldersDepthFirstUnderHeadings) {
  Library l;
  l.app.sidebar.scripts_scope_is_folder = true;
  std::vector<std::string> rows;
  for (const auto &o : scope_options(l.app))
    rows.push_back(std::string(o.depth, '.') + o.label + (o.scope ? "" : " (heading)") + " " +
                   std::to_string(o.script_count));
  EXPECT_EQ(rows, (std::vector<std::string>{"Shop (heading) 1", ".Outer 0", "..Inner 2",
                                            "..Deep1 0", "...Deep2 0", "....Deep3 0", ".Second 0",
                                            "Billing (heading) 0"}));
  l.app.sidebar.scripts_scope_is_folder = false;
  auto collections = scope_options(l.app);
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[1].element_id, "scripts-menu-col-c2");
  EXPECT_EQ(collections[1].scope, (ScriptScopeRef{"c2", std::nullopt}));
}

TEST(SharedScripts, EditingAScriptMakesItWithTheCurrentSyntax) {
  Library l;
  l.app.sidebar.scripts_scope = ScriptScopeRef{"c1", "d3"};
  EXPECT_EQ(scripts_panel_script_text(l.app, ScriptKind::after_response), "");
  l.app.settings.script_syntax = ScriptSyntax::postman;
  std::string *code = scripts_panel_script_mut(l.app, ScriptKind::after_response);
  ASSERT_NE(code, nullptr);
  const auto &made = find_folder(l.app.collections()[0].items, "d3")->runtime.scripts;
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].syntax, ScriptSyntax::postman);
  // Blank, it follows a changed setting; with text, it keeps its syntax.
  l.app.settings.script_syntax = ScriptSyntax::bruno;
  code = scripts_panel_script_mut(l.app, ScriptKind::after_response);
  EXPECT_EQ(find_folder(l.app.collections()[0].items, "d3")->runtime.scripts[0].syntax,
            ScriptSyntax::bruno);
  *code = "test(\"ok\", () => {});";
  l.app.settings.script_syntax = ScriptSyntax::scrivel;
  scripts_panel_script_mut(l.app, ScriptKind::after_response);
  EXPECT_EQ(find_folder(l.app.collections()[0].items, "d3")->runtime.scripts[0].syntax,
            ScriptSyntax::bruno);
  EXPECT_EQ(scripts_panel_script_text(l.app, ScriptKind::after_response),
            "test(\"ok\", () => {});");
  // A scope that went away edits nothing.
  l.app.sidebar.scripts_scope = ScriptScopeRef{"c1", "gone"};
  EXPECT_EQ(scripts_panel_script_mut(l.app, ScriptKind::tests), nullptr);
  EXPECT_FALSE(scripts_panel_script_text(l.app, ScriptKind::tests));
}

TEST(SharedScripts, ASkipTogglesAndIsSaved) {
  Library l;
  // No tab: one is opened for it.
  toggle_shared_script_skip(l.app, std::nullopt, ScriptKind::tests);
  ASSERT_EQ(l.app.shell.tabs.request_tabs.size(), 1u);
  auto &skip = shell::active_request_tab(l.app.shell).request.runtime.skip_inherited;
  EXPECT_EQ(skip, (std::vector<std::string>{"collection|tests"}));
  toggle_shared_script_skip(l.app, std::string("d2"), ScriptKind::before_request);
  EXPECT_EQ(skip, (std::vector<std::string>{"collection|tests", "d2|before-request"}));
  toggle_shared_script_skip(l.app, std::nullopt, ScriptKind::tests);
  EXPECT_EQ(skip, (std::vector<std::string>{"d2|before-request"}));
  EXPECT_EQ(l.storage->saves(), 3);
  // An active id that names no tab edits no tab.
  l.app.shell.tabs.active_request_tab_id = "gone";
  toggle_shared_script_skip(l.app, std::nullopt, ScriptKind::tests);
  EXPECT_EQ(l.app.shell.tabs.request_tabs.front().request.runtime.skip_inherited,
            (std::vector<std::string>{"d2|before-request"}));
}

// Through the window: a folder's script typed into the panel's editor lands in the folder's
// file of the linked collection.
TEST(SharedScripts, AScriptTypedInThePanelIsWrittenToTheFolder) {
  testing::StartedWindow w;
  const fs::path linked = w.copy_of_fixture("usebruno__bruno");
  w.open(linked);
  ASSERT_EQ(w.app().collections().size(), 1u);
  w.click("shared-scripts-chip");
  ASSERT_TRUE(w.shown("scripts-side-panel"));
  w.click("scripts-tab-1");
  w.click("scripts-scope-picker");
  ASSERT_TRUE(w.shown("scripts-menu-card"));
  w.click("scripts-menu-folder-oc-folder-response-time");
  EXPECT_FALSE(w.shown("scripts-menu-card"));
  w.click("scripts-kind-2");
  EXPECT_EQ(w.app().sidebar.scripts_kind, ScriptKind::tests);
  w.click(field_element_id(FieldId::scope_script(ScriptPhase::Tests)).to_string());
  w.type("assert_eq(res.status, 201);");
  w.flush();
  const std::string written = support::read_text_file(linked / "response-time/folder.yml");
  EXPECT_NE(written.find("assert_eq(res.status, 201);"), std::string::npos) << written;
  EXPECT_TRUE(w.shown("scripts-kind-2"));
}

} // namespace
} // namespace selvor::sidebar

namespace selvor::sidebar {
namespace {

std::string git_status(const fs::path &folder) {
  return support::run_command("git -C '" + folder.string() + "' status --porcelain 2>&1").out;
}

fs::path committed_copy(testing::StartedWindow &w, const std::string &name) {
  fs::path folder = w.copy_of_fixture(name);
  const auto r = support::run_command("cd '" + folder.string() +
                                      "' && git init -q && git add -A && git -c user.name=t -c "
                                      "user.email=t@example.com commit -qm f 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  return folder;
}

// A press on the sidebar row of a request of the collection: one at its top, or else one of
// its first folder, opened first.
void open_first_request(testing::StartedWindow &w, const fs::path &folder) {
  const LibraryCollection *c = testing::linked_at(w.app(), folder);
  ASSERT_NE(c, nullptr);
  const std::string collection = c->id;
  const RequestItem *item = nullptr;
  const FolderNode *holder = nullptr;
  for (const auto &node : c->items)
    if (const auto *r = std::get_if<RequestItem>(&node); r && !item)
      item = r;
  for (const auto &node : c->items)
    if (const auto *f = std::get_if<FolderNode>(&node); f && !item && !holder)
      for (const auto &child : f->children)
        if (const auto *r = std::get_if<RequestItem>(&child); r && !item) {
          item = r;
          holder = f;
        }
  ASSERT_NE(item, nullptr);
  const std::string id = item->id;
  const std::string folder_id = holder ? holder->id : std::string();
  // The other collections folded, so that this one's rows are in sight.
  for (const auto &other : w.app().collections())
    if (other.id != collection && w.app().expanded_collections.contains(other.id))
      w.click("collection-header-" + other.id);
  if (!w.app().expanded_collections.contains(collection))
    w.click("collection-header-" + collection);
  if (!folder_id.empty() && !w.app().expanded_collections.contains(folder_id))
    w.click("folder-header-" + folder_id);
  bool pressed = false;
  for (const auto &row : w.window().find_all("collection-item-"))
    if (!pressed && row.id.ends_with(id)) {
      w.click(row.id);
      pressed = true;
    }
  ASSERT_TRUE(pressed) << "no row for " << id;
  ASSERT_EQ(shell::active_request_tab(w.app().shell).saved_request_id, id);
  ASSERT_EQ(shell::active_request_tab(w.app().shell).collection_id, collection);
}

// The panel used on one collection's request, closed, then opened again over another
// collection's request: it shows the collection of the request in front, and what is typed
// there goes into that collection's file alone.
TEST(SharedScripts, ThePanelOpensOnTheActiveRequestsCollection) {
  testing::StartedWindow w;
  const fs::path first = committed_copy(w, "DerfingTest__TestCollection");
  const fs::path second = committed_copy(w, "NaomiMiyake__restful-booker-bruno");
  w.open(first);
  w.open(second);
  ASSERT_EQ(w.app().collections().size(), 2u);
  open_first_request(w, first);
  w.click("shared-scripts-chip");
  ASSERT_TRUE(w.shown("scripts-side-panel"));
  EXPECT_EQ(w.app().sidebar.scripts_scope->collection_id, testing::linked_at(w.app(), first)->id);
  w.click("shared-scripts-chip");
  ASSERT_FALSE(w.shown("scripts-side-panel"));

  open_first_request(w, second);
  w.click("shared-scripts-chip");
  ASSERT_TRUE(w.shown("scripts-side-panel"));
  ASSERT_TRUE(w.app().sidebar.scripts_scope);
  EXPECT_EQ(w.app().sidebar.scripts_scope->collection_id, testing::linked_at(w.app(), second)->id);
  EXPECT_FALSE(w.app().sidebar.scripts_scope->folder_id);
  w.click("scripts-kind-2");
  w.click(field_element_id(FieldId::scope_script(ScriptPhase::Tests)).to_string());
  w.type("assert_eq(res.status, 201);");
  w.flush();
  EXPECT_EQ(git_status(first), "");
  EXPECT_EQ(git_status(second), " M opencollection.yml\n");
  EXPECT_NE(
      support::read_text_file(second / "opencollection.yml").find("assert_eq(res.status, 201);"),
      std::string::npos);
}

} // namespace
} // namespace selvor::sidebar
