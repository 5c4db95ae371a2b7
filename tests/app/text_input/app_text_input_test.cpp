/*
 * Drives the AppTextInput service through edits, blurs, completions and script popups, and checks
 * the state that is left in the shell and in the inputs. A test puts a field in app.shell.focus
 * and then calls edit, which acts on that focused field: on a hosted input when one is stored for
 * the active tab, and otherwise on the text the shell or the request holds. Tests that want the
 * first path call test_input_of before they type. Tests that need a request push a tab under the
 * id the fixture has already made active, so that lookups by the active id find it.
 */
#include "app/text_input/app_text_input.h"

#include "app/selvor_app.h"
#include "app/text_input/script_diagnostics.h"
#include "gui/testing/test_app.h"
#include "shell/focus.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace selvor;

// The field's input, made on first use and stored as the window stores the inputs it makes
// (here with no window to route its events to).
std::optional<gui::Entity<input::TextInput>>
test_input_of(SelvorApp &app, gui::App &cx, const FieldId &field, input::TextInputOptions options) {
  // Without the service there is nowhere to store an input, so the caller gets nullopt. An input
  // already stored for the field is returned as it is, and then the options passed in go unused.
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return std::nullopt;
  if (auto in = ti->hosted.find(field, field_owners(app)))
    return in;
  input::HostedInput entry;
  entry.input = input::new_text_input(cx, std::move(options));
  // The entry records the text the new input starts with, so the input and its last synced text
  // agree before the first edit.
  entry.synced_text = entry.input.read().text;
  // The owner is worked out from the app's present state, so the same field gets a separate input
  // after the active tab changes.
  const std::string owner = input::owner_key(field, field_owners(app));
  return ti->hosted.put({owner, field}, std::move(entry)).input;
}

// The fixture and app.services share one AppTextInput, so a test can call it directly while
// test_input_of finds the same object through the app. An active tab id is set but no tab is
// pushed. Tests that need a request add a tab with this id themselves.
struct Fixture {
  gui::TestApp t;
  SelvorApp app;
  std::shared_ptr<AppTextInput> text = std::make_shared<AppTextInput>();
  Fixture() {
    app.services.text_input = text;
    app.shell.tabs.active_request_tab_id = "request-tab-1";
  }
};

TEST(AppTextInput, HostedFieldsPerTabAndTheirTextLookup) {
  Fixture f;
  auto url = field(FieldKind::Url);
  auto in = test_input_of(f.app, f.t.app(), url, {});
  ASSERT_TRUE(in);
  f.app.shell.focus.focused_field = url;
  f.text->edit(f.app, FieldEdit::insert_text, "https://x");
  EXPECT_EQ(f.text->text_input_for_field(f.app, static_cast<uint64_t>(FieldKind::Url), 0),
            "https://x");
  f.app.shell.tabs.active_request_tab_id = "request-tab-2";
  auto other = test_input_of(f.app, f.t.app(), url, {});
  EXPECT_FALSE(*other == *in);
  EXPECT_EQ(f.text->text_input_for_field(f.app, static_cast<uint64_t>(FieldKind::Url), 0), "");
  f.app.shell.tabs.active_request_tab_id = "request-tab-1";
  // The focus was not touched by the switch, so select_all now reaches the first tab's input again
  // and finds its text still there.
  f.text->edit(f.app, FieldEdit::select_all);
  EXPECT_EQ(f.text->selected_text(f.app), "https://x");
}

TEST(AppTextInput, FieldsWithoutAnInputAreEditedInTheShellsText) {
  Fixture f;
  f.app.shell.field_texts[FieldKind::NewCollection] = "ab";
  f.app.shell.focus.focused_field = field(FieldKind::NewCollection);
  // The caret starts after "ab". Inserting "c" gives "abc" with the caret at 3, move_left puts it
  // at 2, and delete_back removes the "b" before it, which leaves "ac".
  f.app.shell.focus.focused_input_cursor = 2;
  f.text->edit(f.app, FieldEdit::insert_text, "c");
  f.text->edit(f.app, FieldEdit::move_left);
  f.text->edit(f.app, FieldEdit::delete_back);
  EXPECT_EQ(f.app.shell.field_texts[FieldKind::NewCollection], "ac");
  f.text->edit(f.app, FieldEdit::select_all);
  EXPECT_EQ(f.text->selected_text(f.app), "ac");
  EXPECT_TRUE(f.text->blur_focused_input(f.app));
  EXPECT_TRUE(f.app.shell.focus.focused_field.is_none());
  EXPECT_FALSE(f.text->blur_focused_input(f.app)) << "nothing had the focus the second time";
}

TEST(AppTextInput, ArrowsStepFromTheCaretAndDropTheSelection) {
  Fixture f;
  f.app.shell.field_texts[FieldKind::NewCollection] = "abcdef";
  f.app.shell.focus.focused_field = field(FieldKind::NewCollection);
  // Both cases select "cde", from opposite ends. Going right from 2 leaves the caret at 5, so
  // move_left ends at 4. Going left from 5 leaves it at 2, so move_right ends at 3. A move that
  // collapsed to the edge of the selection would give 2 and 5 instead.
  const struct {
    size_t from;
    FieldEdit select, move;
    size_t caret;
  } cases[] = {{2, FieldEdit::select_right, FieldEdit::move_left, 4},
               {5, FieldEdit::select_left, FieldEdit::move_right, 3}};
  for (const auto &c : cases) {
    // Caret and selection are both reset, because the second case runs on the same fixture and
    // would otherwise start from the state the first one left.
    f.app.shell.focus.focused_input_cursor = c.from;
    f.app.shell.focus.focused_input_selection = {};
    for (int i = 0; i < 3; ++i)
      f.text->edit(f.app, c.select);
    ASSERT_EQ(f.text->selected_text(f.app), "cde");
    f.text->edit(f.app, c.move);
    EXPECT_EQ(f.app.shell.focus.focused_input_cursor, c.caret);
    EXPECT_FALSE(f.text->selected_text(f.app));
  }
}

TEST(AppTextInput, BlurDropsTheFieldsPromptAndSaysWhetherItDidAnything) {
  Fixture f;
  const FieldId url = field(FieldKind::Url);
  f.app.shell.focus.focused_field = url;
  // The suggestion is tied to the URL field, the one that is about to lose the focus, so the blur
  // has a prompt to drop.
  f.app.panels.variable_suggestion = panels::VariableSuggestionState{"host", url, true};
  EXPECT_TRUE(f.text->blur_focused_input(f.app));
  EXPECT_TRUE(f.app.shell.focus.focused_field.is_none());
  EXPECT_FALSE(f.app.panels.variable_suggestion);
  EXPECT_FALSE(f.text->blur_focused_input(f.app));
}

TEST(AppTextInput, TheChangesListKeepsNoTypedText) {
  Fixture f;
  f.app.shell.focus.focused_field = field(FieldKind::GitChanges);
  f.text->edit(f.app, FieldEdit::insert_text, "x");
  // The lookup has to return no value at all. An empty string would mean a text field with nothing
  // typed in it, as for the fresh URL input in the first test.
  EXPECT_FALSE(
      f.text->text_input_for_field(f.app, static_cast<uint64_t>(FieldKind::GitChanges), 0));
}

TEST(AppTextInput, AnEditOutsideTheSearchesForgetsTheLastProjectEntry) {
  Fixture f;
  const struct {
    FieldKind kind;
    bool kept;
  } cases[] = {{FieldKind::ResponseSearch, true}, {FieldKind::NewCollection, false}};
  for (const auto &c : cases) {
    // The id is set again in each pass, since an edit that clears it would leave nothing for a
    // later case to lose.
    f.app.sends.last_project_request_id = "project-request-1";
    f.app.shell.focus.focused_field = field(c.kind);
    f.text->edit(f.app, FieldEdit::insert_text, "x");
    EXPECT_EQ(f.app.sends.last_project_request_id.has_value(), c.kept) << field_kind_name(c.kind);
  }
}

TEST(AppTextInput, BlurDropsTheFieldsUnfinishedEditsWithTheFocus) {
  Fixture f;
  f.app.shell.focus.focused_field = field(FieldKind::Url);
  f.app.shell.focus.focused_input_selection = {true, 0, 3};
  // One filled buffer is enough to show the reset, as the loop below checks the whole array and
  // not just this slot.
  f.app.shell.focus.pending_edit_texts[2] = "half typed";
  f.app.shell.focus.unsaved_edit = true;
  EXPECT_TRUE(f.text->blur_focused_input(f.app));
  EXPECT_TRUE(f.app.shell.focus.focused_field.is_none());
  EXPECT_FALSE(f.app.shell.focus.focused_input_selection.has_selection);
  for (const auto &buffer : f.app.shell.focus.pending_edit_texts)
    EXPECT_FALSE(buffer.has_value());
  EXPECT_FALSE(f.app.shell.focus.unsaved_edit) << "typed edits are saved as the focus goes";
  EXPECT_FALSE(shell::dismiss_overlays(f.app.shell)) << "nothing was left open to dismiss";

  // A mouse selection under way in the field ends with the focus.
  auto url = test_input_of(f.app, f.t.app(), field(FieldKind::Url), {});
  (void)url->update([](input::TextInput &t, input::TextInput::Cx &) { t.mouse_selecting = true; });
  // The first blur removed the focus, and a blur without a focused field returns false and does
  // nothing. The field must be focused again before the second blur can reach its input.
  f.app.shell.focus.focused_field = field(FieldKind::Url);
  EXPECT_TRUE(f.text->blur_focused_input(f.app));
  EXPECT_FALSE(url->read().mouse_selecting) << "the next move would extend a blurred selection";
}

TEST(AppTextInput, TypingTwoBracesOpensThePlaceholderListAndAcceptInserts) {
  Fixture f;
  auto url = field(FieldKind::Url);
  auto in = test_input_of(f.app, f.t.app(), url, {});
  f.app.shell.focus.focused_field = url;
  // The text ends inside an open placeholder, so the list opens with "$tod" as the prefix.
  // Accepting replaces that prefix with "$today" and adds the closing braces, while the "a/" in
  // front stays.
  f.text->edit(f.app, FieldEdit::insert_text, "a/{{$tod");
  ASSERT_TRUE(f.text->completion_open(f.app, 0));
  EXPECT_TRUE(in->read().showing_completions);
  f.text->accept_completion(f.app, 0);
  EXPECT_EQ(in->read().text, "a/{{$today}}");
  // The refresh works from the text as it now stands. The placeholder is closed, so the list and
  // the flag on the input must both go off.
  f.text->refresh_template_completions(f.app);
  EXPECT_FALSE(f.text->completion_open(f.app, 0));
  EXPECT_FALSE(in->read().showing_completions);
}

TEST(AppTextInput, ScriptFieldsCompleteNamesWithACall) {
  Fixture f;
  auto script = field(FieldKind::ScriptPreRequest);
  auto in = test_input_of(f.app, f.t.app(), script, {});
  f.app.shell.focus.focused_field = script;
  f.text->edit(f.app, FieldEdit::insert_text, "set_h");
  ASSERT_TRUE(f.text->completion_open(f.app, 1));
  f.text->accept_completion(f.app, 1);
  EXPECT_EQ(in->read().text, "set_header(\"x\", \"x\")");
  // The inserted call is 20 characters long, so a head of 19 puts the caret just before the
  // closing parenthesis.
  EXPECT_EQ(in->read().head(), 19u);
}

TEST(AppTextInput, BodySearchStepsThroughMatches) {
  Fixture f;
  // The body holds three matches for "ab", at 0, 3 and 6, if case is ignored. A search that
  // respected case would count two and fail on "1/3".
  auto body = test_input_of(f.app, f.t.app(), field(FieldKind::Body), {});
  (void)body->update(
      [](input::TextInput &t, input::TextInput::Cx &cx) { t.set_text("ab AB ab", cx); });
  // The search field needs its own input before it gets the focus, so that the "ab" typed next
  // lands there and not in the body.
  test_input_of(f.app, f.t.app(), field(FieldKind::BodySearch), {});
  f.text->focus_body_search(f.app);
  f.text->edit(f.app, FieldEdit::insert_text, "ab");
  f.text->search_request_body(f.app, false);
  EXPECT_EQ(f.app.status_message, "Body match 1/3");
  // Passing true steps backwards. From the first match there is nothing earlier, so the search
  // wraps around to 3/3.
  f.text->search_request_body(f.app, true);
  EXPECT_EQ(f.app.status_message, "Body match 3/3");
}

TEST(AppTextInput, ThePlaceholderListOffersTheTabsCollectionVariables) {
  Fixture f;
  LibraryCollection coll;
  coll.id = "c1";
  coll.name = "Shop";
  EnvVar v;
  v.key = "page";
  v.value = "2";
  coll.variables = {v};
  // The variable is reached in two steps: the active id leads to the tab, and the tab's
  // collection_id "c1" leads to this collection. If either id differed, "page" would not be
  // offered for "pa".
  f.app.library->push_back(coll);
  shell::RequestTab tab;
  tab.id = "request-tab-1";
  tab.collection_id = "c1";
  f.app.shell.tabs.request_tabs.push_back(tab);
  auto url = field(FieldKind::Url);
  auto in = test_input_of(f.app, f.t.app(), url, {});
  f.app.shell.focus.focused_field = url;
  f.text->edit(f.app, FieldEdit::insert_text, "?p={{pa");
  ASSERT_TRUE(f.text->completion_open(f.app, 0));
  f.text->accept_completion(f.app, 0);
  EXPECT_EQ(in->read().text, "?p={{page}}");
}

// Rows of the open script popup after typing `typed` into `f`, keyed by name.
std::map<std::string, input::ScriptCompletionRow> typed_rows(Fixture &fx, FieldId f,
                                                             std::string_view typed) {
  // The input is created first so that the typed text goes into a hosted input, the one the popup
  // rows are then built for.
  auto in = test_input_of(fx.app, fx.t.app(), f, {});
  fx.app.shell.focus.focused_field = f;
  fx.text->edit(fx.app, FieldEdit::insert_text, typed);
  std::map<std::string, input::ScriptCompletionRow> rows;
  // emplace keeps the first row when two share a name, so a later duplicate does not show up in
  // the map.
  for (auto &r : fx.text->script_rows(fx.app))
    rows.emplace(r.item.entry.name, r);
  return rows;
}

shell::RequestTab tab_with_scripts(std::vector<RuntimeScript> scripts) {
  shell::RequestTab tab;
  // This must equal the id the fixture makes active, or the pushed tab is not found and its
  // scripts have no effect.
  tab.id = "request-tab-1";
  tab.request.runtime.scripts = std::move(scripts);
  return tab;
}

TEST(AppTextInput, ScriptPopupsFollowTheSyntaxOfTheScript) {
  struct Case {
    ScriptSyntax syntax;
    const char *typed, *listed, *absent;
  };
  // Each case names a row that must be listed for what was typed and one that must not be. The
  // absent names guard against mixing: "pm.test" must not appear for scrivel, nor the bare "test"
  // for postman.
  const Case cases[] = {
      {ScriptSyntax::scrivel, "set_v", "set_var", "pm.test"},
      {ScriptSyntax::postman, "pm.te", "pm.test", "test"},
      {ScriptSyntax::bruno, "bru.getE", "bru.getEnvVar", "pm.environment.get"},
  };
  for (const Case &c : cases) {
    // A new fixture for each case keeps the typed text and the tab of one syntax out of the next.
    Fixture f;
    f.app.shell.tabs.request_tabs.push_back(
        tab_with_scripts({{ScriptKind::tests, "// kept", c.syntax}}));
    auto rows = typed_rows(f, field(FieldKind::ScriptTests), c.typed);
    EXPECT_TRUE(rows.contains(c.listed)) << c.typed;
    EXPECT_FALSE(rows.contains(c.absent)) << c.typed;
  }
  // Without a script of its own, a field takes the default syntax.
  Fixture f;
  f.app.settings.script_syntax = ScriptSyntax::postman;
  EXPECT_TRUE(
      typed_rows(f, field(FieldKind::ScriptPreRequest), "pm.env").contains("pm.environment.get"));
}

TEST(AppTextInput, BrunoRowsTellWhetherTheCallTranslates) {
  Fixture f;
  f.app.shell.tabs.request_tabs.push_back(
      tab_with_scripts({{ScriptKind::before_request, "bru.setVar('a', 1);", ScriptSyntax::bruno}}));
  auto rows = typed_rows(f, field(FieldKind::ScriptPreRequest), "bru.");
  // Its signature gives the probe: bru.getEnvVar("x") translates.
  ASSERT_TRUE(rows.contains("bru.getEnvVar"));
  EXPECT_TRUE(rows.at("bru.getEnvVar").available);
  // The translation has nothing for the cookie jar yet.
  ASSERT_TRUE(rows.contains("bru.cookies.jar"));
  EXPECT_FALSE(rows.at("bru.cookies.jar").available);
}

TEST(AppTextInput, CheckExpressionsListThePathsOfTheLastResponse) {
  Fixture f;
  shell::RequestTab tab;
  tab.id = "request-tab-1";
  ResponseRecord response;
  response.status = 200;
  // The body is parsed as JSON to get its paths. The field "id" becomes the row "res.body.id",
  // with its value 7 as the description, while "res.body" itself is listed as a plain value.
  response.body = R"({"id": 7, "name": "x"})";
  tab.last_response = response;
  f.app.shell.tabs.request_tabs.push_back(tab);
  auto rows = typed_rows(f, field(FieldKind::AssertExpression, 0), "res.body");
  ASSERT_TRUE(rows.contains("res.body"));
  EXPECT_EQ(rows.at("res.body").item.entry.kind, input::HelpKind::Value);
  ASSERT_TRUE(rows.contains("res.body.id"));
  EXPECT_EQ(rows.at("res.body.id").item.entry.kind, input::HelpKind::ResponsePath);
  EXPECT_EQ(rows.at("res.body.id").item.entry.description, "7");
}

TEST(ScriptInputDiagnostics, TheFirstScriptOfThePhaseWithText) {
  Fixture f;
  f.app.settings.script_syntax = ScriptSyntax::bruno;
  // A field that holds no script gives no result at all. A script field without a script still
  // gives one, with the default syntax, as the next check shows.
  EXPECT_FALSE(script_input_diagnostics(f.app, field(FieldKind::Url)));
  // No tab: the blank request, so the default syntax.
  EXPECT_EQ(script_input_diagnostics(f.app, field(FieldKind::ScriptTests))->syntax,
            ScriptSyntax::bruno);
  // The first tests script is blank and must be skipped, so the second one decides: postman
  // syntax, and diagnostics because "pm.test(" is never closed. The before_request script must not
  // be picked for the tests field, although it has text too.
  f.app.shell.tabs.request_tabs.push_back(
      tab_with_scripts({{ScriptKind::tests, "  ", ScriptSyntax::scrivel},
                        {ScriptKind::tests, "pm.test(", ScriptSyntax::postman},
                        {ScriptKind::before_request, "let a = 1;", ScriptSyntax::scrivel}}));
  auto tests = script_input_diagnostics(f.app, field(FieldKind::ScriptTests));
  ASSERT_TRUE(tests);
  EXPECT_EQ(tests->syntax, ScriptSyntax::postman);
  EXPECT_FALSE(tests->diagnostics.empty());
  auto before = script_input_diagnostics(f.app, field(FieldKind::ScriptPreRequest));
  EXPECT_EQ(before->syntax, ScriptSyntax::scrivel);
  EXPECT_TRUE(before->diagnostics.empty());
  // The tab has no script for this phase, so the syntax falls back to the bruno default from the
  // settings.
  EXPECT_EQ(script_input_diagnostics(f.app, field(FieldKind::ScriptAfterResponse))->syntax,
            ScriptSyntax::bruno);
  // A scope script with no scope chosen.
  EXPECT_EQ(script_input_diagnostics(f.app, FieldId::scope_script(ScriptPhase::Tests))->syntax,
            ScriptSyntax::bruno);
}

TEST(AppTextInput, TheRootsOwnEditingKeepsUndoSteps) {
  Fixture f;
  f.app.shell.tabs.request_tabs.push_back(tab_with_scripts({}));
  f.app.shell.tabs.request_tabs.back().request.url = "https://a.test";
  // A request field without an input of its own edits the request itself.
  f.app.shell.focus.focused_field = field(FieldKind::Url);
  f.app.shell.focus.focused_input_cursor = 14;
  // The reference points into the request_tabs vector. It stays valid here because no tab is added
  // or removed after this line.
  std::string &url = f.app.shell.tabs.request_tabs.back().request.url;
  for (const char *c : {"/", "x", "y"})
    f.text->edit(f.app, FieldEdit::insert_text, c);
  // Changing from inserting to deleting ends the running step, so the three insertions form one
  // step and the two deletions another.
  f.text->edit(f.app, FieldEdit::delete_back);
  f.text->edit(f.app, FieldEdit::delete_back);
  EXPECT_EQ(url, "https://a.test/");
  EXPECT_TRUE(f.app.shell.focus.unsaved_edit);
  // Two steps: the deletions, then the insertions.
  f.text->edit(f.app, FieldEdit::undo);
  EXPECT_EQ(url, "https://a.test/xy");
  f.text->edit(f.app, FieldEdit::undo);
  EXPECT_EQ(url, "https://a.test");
  // The history is used up by now, so a further undo must leave the URL alone.
  f.text->edit(f.app, FieldEdit::undo);
  EXPECT_EQ(url, "https://a.test");
  f.text->edit(f.app, FieldEdit::redo);
  EXPECT_EQ(url, "https://a.test/xy");
  // Typing over a selection starts a step of its own.
  f.text->edit(f.app, FieldEdit::select_all);
  f.text->edit(f.app, FieldEdit::insert_text, "b");
  // "c" joins the step that "b" opened by replacing the selection. That is why the one undo below
  // brings back the whole earlier URL and does not stop at "b".
  f.text->edit(f.app, FieldEdit::insert_text, "c");
  EXPECT_EQ(url, "bc");
  f.text->edit(f.app, FieldEdit::undo);
  EXPECT_EQ(url, "https://a.test/xy");
}

TEST(AppTextInput, AnUndoStepOfAClosedTabIsDropped) {
  Fixture f;
  f.app.shell.tabs.request_tabs.push_back(tab_with_scripts({}));
  f.app.shell.focus.focused_field = field(FieldKind::HeaderValue, 0);
  f.app.shell.tabs.request_tabs.back().request.headers = {{"A", "", "", true}};
  f.text->edit(f.app, FieldEdit::insert_text, "1");
  // The recorded step still refers to the tab that is removed here. Undo then has no request to
  // apply it to, so it must discard the step and must not move it to the redo list either.
  f.app.shell.tabs.request_tabs.clear();
  f.app.shell.tabs.active_request_tab_id = "request-tab-2";
  f.text->edit(f.app, FieldEdit::undo);
  EXPECT_TRUE(f.text->model_undo.empty());
  EXPECT_TRUE(f.text->model_redo.empty());
}

} // namespace
