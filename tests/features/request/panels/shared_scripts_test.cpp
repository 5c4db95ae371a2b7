// The Shared sub-tab of the Script panel: the inherited scripts and their switches.
#include "tests/shell/shell_app.h"

#include "features/request/panels/script_warnings.h"
#include "features/request/panels/shared_scripts.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// A preview keeps at most six lines and drops the rest without a marker, so "1" to "7" stops at
// "6". A carriage return goes only where it ends a line before "\n"; the one inside "a\rb" stays.
// A final newline opens no extra empty line, while an empty line in the middle is kept.
TEST(ScriptPreviewLines, FirstSixWithoutCarriageReturns) {
  using V = std::vector<std::string_view>;
  struct Case {
    std::string_view code;
    V lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\rb", {"a\rb"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(panels::script_preview_lines(c.code), c.lines) << c.code;
}

TEST(ScriptWarnings, ListTheLinesAForeignScriptCannotCarry) {
  RequestState r;
  r.runtime.scripts = {{ScriptKind::tests, "a();\nb();\ndebugger;", ScriptSyntax::bruno}};
  const auto lines = panels::script_warning_lines(r, ScriptKind::tests, ScriptSyntax::scrivel);
  ASSERT_GE(lines.size(), 2u);
  // The first entry is a heading and each later one a warning, so the number in the heading is one
  // less than the size of the list.
  EXPECT_EQ(lines[0],
            std::to_string(lines.size() - 1) + " line(s) won't run as written in Scrivel:");
  EXPECT_TRUE(lines[1].starts_with("• Line 3: ")) << lines[1];
  // Asked again for the same text, the kept answer comes back.
  EXPECT_EQ(panels::script_warning_lines(r, ScriptKind::tests, ScriptSyntax::scrivel), lines);
  // Scrivel scripts and kinds without a script warn of nothing.
  r.runtime.scripts[0].syntax = ScriptSyntax::scrivel;
  // The script's own syntax decides here, not the one passed in: the third argument is a default
  // for a kind that has no script with text.
  EXPECT_TRUE(panels::script_warning_lines(r, ScriptKind::tests, ScriptSyntax::bruno).empty());
  EXPECT_TRUE(
      panels::script_warning_lines(r, ScriptKind::before_request, ScriptSyntax::bruno).empty());
  // A blank script takes the default syntax.
  r.runtime.scripts[0].code = "  ";
  EXPECT_EQ(panels::script_kind_syntax(r, ScriptKind::tests, ScriptSyntax::postman),
            ScriptSyntax::postman);
  // Nor is a blank script the one read: the first of the kind with text is.
  r.runtime.scripts = {{ScriptKind::tests, "", ScriptSyntax::scrivel},
                       {ScriptKind::tests, "a();\ndebugger;", ScriptSyntax::bruno}};
  const auto second = panels::script_warning_lines(r, ScriptKind::tests, ScriptSyntax::scrivel);
  ASSERT_GE(second.size(), 2u);
  EXPECT_TRUE(second[1].starts_with("• Line 2: ")) << second[1];
}

// The tree is Shop > Orders > Refunds > Blank > Refund, with the request innermost. Three
// inherited scripts have text, and the element ids number them from the outside in: 0 is Shop's
// tests script, 1 is Orders' and 2 is Refunds', both before-request.
struct SharedScriptsTest : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    app().settings.onboarding_done = true;
    LibraryCollection coll;
    coll.id = "c1";
    coll.name = "Shop";
    coll.runtime.scripts = {{ScriptKind::tests, "test(\"ok\", true);\n", ScriptSyntax::scrivel},
                            {ScriptKind::before_request, "   \n", ScriptSyntax::scrivel}};
    FolderNode outer;
    outer.id = "f-outer";
    outer.name = "Orders";
    outer.runtime.scripts = {{ScriptKind::before_request, "log(1)", ScriptSyntax::scrivel}};
    FolderNode blank;
    blank.id = "f-blank";
    blank.name = "Blank";
    blank.runtime.scripts = {{ScriptKind::after_response, "\n", ScriptSyntax::scrivel}};
    FolderNode inner;
    inner.id = "f-inner";
    inner.name = "Refunds";
    inner.runtime.scripts = {{ScriptKind::before_request, "a\nb", ScriptSyntax::scrivel}};
    RequestItem item;
    item.id = "r1";
    item.name = "Refund";
    // Nodes are joined from the inside out, since each push copies or moves the child into its
    // parent. A child must be complete by then: a later change to the local variable would not
    // reach the tree.
    blank.children.push_back(item);
    inner.children.push_back(std::move(blank));
    outer.children.push_back(std::move(inner));
    coll.items.push_back(std::move(outer));
    collections_mut(app()).push_back(std::move(coll));
    auto *tab = shell::active_request_tab_mut(app().shell);
    tab->collection_id = "c1";
    tab->saved_request_id = "r1";
    // This key names a scope that is not in the tree. It lets the tests see that switching other
    // scripts leaves unrelated entries in place.
    request().runtime.skip_inherited = {"other|tests"};
    app().shell.menus.request_panel = shell::request_panel_script;
    app().shell.menus.script_tab = 4;
    f.window.platform_window().resize({1280, 1600});
    redraw();
  }
  SelvorApp &app() { return f.app(); }
  RequestState &request() { return shell::active_request_tab_mut(app().shell)->request; }
  // Tests that change state directly must call this before they look at the window, because
  // lookups read what was last drawn.
  void redraw() {
    f.window.window().refresh();
    f.window.draw();
  }
  // Whether the sub-tab `tab` shows its content dot.
  bool has_dot(const std::string &tab) {
    // The slash after the tab's id ends the match there, so "script-tab-4" would not also match a
    // path holding "script-tab-40/".
    for (const auto &r : f.window.window().elements())
      if (r.id == "tab-dot" && r.id_path.find(tab + "/") != std::string::npos)
        return true;
    return false;
  }
  // A failed assertion here leaves only this helper; the calling test carries on with its next
  // line. Pending work runs before the redraw so that the new frame shows its results.
  void click(const std::string &id) {
    ASSERT_TRUE(f.window.click(id)) << id;
    f.test.run_until_parked();
    redraw();
  }
};

TEST_F(SharedScriptsTest, ListsTheScopesWithScriptsAndSwitchesThemPerRequest) {
  const auto scopes = sidebar::shared_script_scopes(app());
  // Four nodes carry scripts, but Blank's holds just a newline, so it yields no scope.
  ASSERT_EQ(scopes.size(), 3u);
  EXPECT_FALSE(scopes[0].ref.folder_id);
  EXPECT_EQ(scopes[0].scripts.size(), 1u); // the blank one is left out
  EXPECT_EQ(scopes[1].ref.folder_id, std::optional<std::string>("f-outer"));
  EXPECT_EQ(scopes[2].ref.folder_id, std::optional<std::string>("f-inner"));

  // The collection's block has no heading; folders are headed; numbers run across blocks.
  EXPECT_EQ(f.window.text_of("shared-scope-0").value_or(""), "Teststest(\"ok\", true);");
  EXPECT_TRUE(f.window.text_of("shared-scope-1").value_or("").starts_with("Folder · Orders"));
  EXPECT_TRUE(f.window.find("shared-script-enabled-2"));
  // The text of an element joins its lines with nothing between them, so the preview of "a\nb"
  // reads "ab".
  EXPECT_EQ(f.window.text_of("shared-script-preview-2").value_or(""), "ab");

  const int before = f.storage->saves();
  click("shared-script-enabled-0");
  // Switching a script off appends "scope|kind" to the list, with "collection" standing for the
  // collection itself and the folder's id for a folder.
  EXPECT_EQ(request().runtime.skip_inherited,
            (std::vector<std::string>{"other|tests", "collection|tests"}));
  EXPECT_TRUE(
      f.window.text_of("shared-scope-0").value_or("").starts_with("Tests · off for this request"));
  click("shared-script-enabled-2");
  // A second click on the same switch removes its key again. The list goes from other, collection
  // to other, collection, f-inner and then to other, f-inner, with one save for each of the three
  // clicks.
  click("shared-script-enabled-0");
  EXPECT_EQ(request().runtime.skip_inherited,
            (std::vector<std::string>{"other|tests", "f-inner|before-request"}));
  EXPECT_EQ(f.storage->saves(), before + 3);
}

// The open button takes the side panel to that script's scope and kind, and keeps the choice.
TEST_F(SharedScriptsTest, TheOpenButtonShowsTheScriptInTheScriptsPanel) {
  const int before = f.storage->saves();
  click("shared-script-open-2");
  EXPECT_TRUE(app().layout.shared_scripts_panel_open);
  EXPECT_EQ(app().sidebar.scripts_scope, (sidebar::ScriptScopeRef{"c1", std::string("f-inner")}));
  EXPECT_EQ(app().sidebar.scripts_kind, ScriptKind::before_request);
  click("shared-script-open-0");
  // An empty folder id means the collection's own scripts.
  EXPECT_EQ(app().sidebar.scripts_scope, (sidebar::ScriptScopeRef{"c1", std::nullopt}));
  EXPECT_EQ(app().sidebar.scripts_kind, ScriptKind::tests);
  EXPECT_GT(f.storage->saves(), before);
}

TEST_F(SharedScriptsTest, TheTestsEditorShowsTheSyntaxWarnings) {
  // These are the request's own scripts, which the editor sub-tab shows, not the inherited ones
  // the fixture sets up.
  request().runtime.scripts = {{ScriptKind::tests, "a();\ndebugger;", ScriptSyntax::bruno}};
  app().shell.menus.script_tab = 3;
  redraw();
  EXPECT_TRUE(f.window.text_of("script-syntax-warnings").value_or("").find("• Line 2: ") !=
              std::string::npos)
      << f.window.text_of("script-syntax-warnings").value_or("(none)");
}

// The editor edits a kind's first script; further ones of that kind are counted under it.
TEST_F(SharedScriptsTest, TheEditorCountsTheKindsFurtherScripts) {
  // Only later scripts of the same kind that have text count. In the second case the
  // before-request script and the blank one are passed over, leaving "c()", so 1. In the third the
  // blank first script is still the one being edited, so both others count, unlike the warnings,
  // which skip to the first script with text.
  struct Case {
    std::vector<RuntimeScript> scripts;
    const char *note; // empty: none
  } cases[] = {
      {{{ScriptKind::tests, "a()", ScriptSyntax::scrivel}}, ""},
      {{{ScriptKind::tests, "a()", ScriptSyntax::scrivel},
        {ScriptKind::before_request, "b()", ScriptSyntax::scrivel},
        {ScriptKind::tests, "  ", ScriptSyntax::scrivel},
        {ScriptKind::tests, "c()", ScriptSyntax::scrivel}},
       "This request has 1 more Tests script, not shown here; it runs after this one."},
      {{{ScriptKind::tests, "", ScriptSyntax::scrivel},
        {ScriptKind::tests, "b()", ScriptSyntax::scrivel},
        {ScriptKind::tests, "c()", ScriptSyntax::scrivel}},
       "This request has 2 more Tests scripts, not shown here; they run after this one."},
  };
  app().shell.menus.script_tab = 3;
  for (const Case &k : cases) {
    request().runtime.scripts = k.scripts;
    redraw();
    // A missing note reads as the empty string, which is what the first case expects.
    EXPECT_EQ(f.window.text_of("script-more-note").value_or(""), k.note);
  }
}

TEST_F(SharedScriptsTest, ARequestOfNoCollectionShowsTheEmptyText) {
  EXPECT_TRUE(has_dot("script-tab-4"));
  // The saved request's id stays set; without a collection there is nothing to inherit from, so
  // the dot goes and the scope list is empty.
  shell::active_request_tab_mut(app().shell)->collection_id.reset();
  redraw();
  EXPECT_FALSE(has_dot("script-tab-4"));
  EXPECT_TRUE(sidebar::shared_script_scopes(app()).empty());
  EXPECT_TRUE(f.window.find("shared-scripts-empty"));
}

} // namespace
} // namespace selvor
