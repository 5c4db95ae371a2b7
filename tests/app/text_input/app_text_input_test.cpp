#include "app/text_input/app_text_input.h"

#include "app/selvor_app.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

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
  auto in = hosted_input(f.app, f.t.app(), url, {});
  ASSERT_TRUE(in);
  f.app.shell.focus.focused_field = url;
  f.text->edit(f.app, FieldEdit::insert_text, "https://x");
  EXPECT_EQ(f.text->text_input_for_field(f.app, static_cast<uint64_t>(FieldKind::Url), 0),
            "https://x");
  f.app.shell.tabs.active_request_tab_id = "request-tab-2";
  auto other = hosted_input(f.app, f.t.app(), url, {});
  EXPECT_FALSE(*other == *in);
  EXPECT_EQ(f.text->text_input_for_field(f.app, static_cast<uint64_t>(FieldKind::Url), 0), "");
  f.app.shell.tabs.active_request_tab_id = "request-tab-1";
  f.text->edit(f.app, FieldEdit::select_all);
  EXPECT_EQ(f.text->selected_text(f.app), "https://x");
}

TEST(AppTextInput, FieldsWithoutAnInputAreEditedInTheShellsText) {
  Fixture f;
  f.app.shell.field_texts[FieldKind::NewCollection] = "ab";
  f.app.shell.focus.focused_field = field(FieldKind::NewCollection);
  f.app.shell.focus.focused_input_cursor = 2;
  f.text->edit(f.app, FieldEdit::insert_text, "c");
  f.text->edit(f.app, FieldEdit::move_left);
  f.text->edit(f.app, FieldEdit::delete_back);
  EXPECT_EQ(f.app.shell.field_texts[FieldKind::NewCollection], "ac");
  f.text->edit(f.app, FieldEdit::select_all);
  EXPECT_EQ(f.text->selected_text(f.app), "ac");
  f.text->blur_focused_input(f.app);
  EXPECT_TRUE(f.app.shell.focus.focused_field.is_none());
}

TEST(AppTextInput, TypingTwoBracesOpensThePlaceholderListAndAcceptInserts) {
  Fixture f;
  auto url = field(FieldKind::Url);
  auto in = hosted_input(f.app, f.t.app(), url, {});
  f.app.shell.focus.focused_field = url;
  f.text->edit(f.app, FieldEdit::insert_text, "a/{{$tod");
  ASSERT_TRUE(f.text->completion_open(f.app, 0));
  EXPECT_TRUE(in->read().showing_completions);
  f.text->accept_completion(f.app, 0);
  EXPECT_EQ(in->read().text, "a/{{$today}}");
  f.text->refresh_template_completions(f.app);
  EXPECT_FALSE(f.text->completion_open(f.app, 0));
  EXPECT_FALSE(in->read().showing_completions);
}

TEST(AppTextInput, ScriptFieldsCompleteNamesWithACall) {
  Fixture f;
  auto script = field(FieldKind::ScriptPreRequest);
  auto in = hosted_input(f.app, f.t.app(), script, {});
  f.app.shell.focus.focused_field = script;
  f.text->edit(f.app, FieldEdit::insert_text, "set_h");
  ASSERT_TRUE(f.text->completion_open(f.app, 1));
  f.text->accept_completion(f.app, 1);
  EXPECT_EQ(in->read().text, "set_header()");
  EXPECT_EQ(in->read().head(), 11u);
}

TEST(AppTextInput, BodySearchStepsThroughMatches) {
  Fixture f;
  auto body = hosted_input(f.app, f.t.app(), field(FieldKind::Body), {});
  (void)body->update(
      [](input::TextInput &t, input::TextInput::Cx &cx) { t.set_text("ab AB ab", cx); });
  hosted_input(f.app, f.t.app(), field(FieldKind::BodySearch), {});
  f.text->focus_body_search(f.app);
  f.text->edit(f.app, FieldEdit::insert_text, "ab");
  f.text->search_request_body(f.app, false);
  EXPECT_EQ(f.app.status_message, "Body match 1/3");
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
  f.app.library->push_back(coll);
  shell::RequestTab tab;
  tab.id = "request-tab-1";
  tab.collection_id = "c1";
  f.app.shell.tabs.request_tabs.push_back(tab);
  auto url = field(FieldKind::Url);
  auto in = hosted_input(f.app, f.t.app(), url, {});
  f.app.shell.focus.focused_field = url;
  f.text->edit(f.app, FieldEdit::insert_text, "?p={{pa");
  ASSERT_TRUE(f.text->completion_open(f.app, 0));
  f.text->accept_completion(f.app, 0);
  EXPECT_EQ(in->read().text, "?p={{page}}");
}

} // namespace
