#include "app/layout/code_languages.h"
#include "app/layout/generated_code.h"
#include "app/services/unbuilt_services.h"
#include "app/shell/shell_window_services.h"
#include "app/shell/tabs.h"
#include "app/text_input/app_text_input.h"
#include "layout_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

using namespace std::chrono_literals;

// The snippet generator as a test answers it, with the calls it got.
struct RecordingSnippets : UnbuiltOnboarding {
  std::vector<std::pair<std::string, std::string>> calls;
  // Starts as a failure, so a test that wants generated text must set its own answer first.
  std::expected<std::string, Error> answer = std::unexpected(Error("no writer"));
  std::expected<std::string, Error> generate_code_snippet(std::string_view curl,
                                                          std::string_view language) override {
    calls.emplace_back(curl, language);
    // The answer is copied, not consumed, so repeated calls during redraws all get the same
    // result.
    return answer;
  }
};

// The id fills both the id and the name, and host is the only variable.
Environment environment(const std::string &id, std::string value) {
  EnvVar v;
  v.key = "host";
  v.value = std::move(value);
  return Environment{id, id, {v}, 0};
}

// An unknown key yields index 0, the first language, rather than an error.
std::size_t language_index(std::string_view key) {
  for (std::size_t i = 0; i < layout::code_languages.size(); ++i)
    if (layout::code_languages[i].key == key)
      return i;
  return 0;
}

struct CodePanel : LayoutWindow {
  std::shared_ptr<RecordingSnippets> snippets = std::make_shared<RecordingSnippets>();
  // The services go in before the toggle is clicked, so the panel finds them from its first use.
  // The request and environment follow, and the last redraw brings the panel up to date with both.
  CodePanel() {
    app().services.window_shell = std::make_shared<ShellWindowServices>();
    app().services.onboarding = snippets;
    app().services.text_input = std::make_shared<AppTextInput>();
    auto clicked = win().click("code-panel-toggle-button");
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(clicked) << (clicked ? "" : clicked.error().message);
    language("curl");
    tab().request.url = "{{host}}/items";
    app().environments = {environment("env-a", "http://a.test")};
    app().active_environment_id = "env-a";
    redraw();
  }
  shell::RequestTab &tab() { return *shell::active_request_tab_mut(app().shell); }
  void language(std::string_view key) {
    layout::select_code_language(app(), language_index(key));
    redraw();
  }
  std::string shown() { return layout::code_panel_text(app()); }
};

TEST(CodePanel, ShowsTheActiveRequestExpandedAndFollowsTheVariables) {
  CodePanel f;
  ASSERT_TRUE(f.app().layout.code_panel_open);
  EXPECT_EQ(f.shown(), R"(curl -X GET "http://a.test/items")");
  EXPECT_NE(f.win().text_of("code-viewer").value_or("").find("http://a.test/items"),
            std::string::npos);

  f.app().environments[0].variables[0].value = "http://b.test";
  f.redraw();
  EXPECT_EQ(f.shown(), R"(curl -X GET "http://b.test/items")");

  f.app().environments.push_back(environment("env-c", "c.test"));
  f.app().active_environment_id = "env-c";
  f.redraw();
  // The value is inserted as it stands: c.test has no scheme, and none is added.
  EXPECT_EQ(f.shown(), R"(curl -X GET "c.test/items")");

  f.language("python");
  EXPECT_NE(f.shown().find("c.test/items\"\n"), std::string::npos) << f.shown();
}

TEST(CodePanel, OtherLanguagesGoThroughTheSnippetGenerator) {
  CodePanel f;
  // Set before language(), which selects and redraws at once and so may already ask the generator.
  f.snippets->answer = std::string("fetch(\"http://a.test/items\")");
  f.language("javascript");
  EXPECT_EQ(f.shown(), "fetch(\"http://a.test/items\")");
  // Asked for the stored request (to notice changes) and for the expanded one (to show).
  const std::pair<std::string, std::string> shown{R"(curl -X GET "http://a.test/items")",
                                                  "javascript"};
  // The whole list is searched because the generator is also asked about the unexpanded request,
  // so the position of this call is not fixed.
  EXPECT_NE(std::find(f.snippets->calls.begin(), f.snippets->calls.end(), shown),
            f.snippets->calls.end());
  f.snippets->answer = std::unexpected(std::string("Unsupported target language: go"));
  f.language("go");
  // A generator error becomes the panel text, written as a line comment.
  EXPECT_EQ(f.shown(), "// Unsupported target language: go");
}

TEST(CodePanel, AHandEditLastsUntilTheRequestOrTheLanguageChanges) {
  CodePanel f;
  // The edit session must be open before the edit text is fetched, since the pointer is
  // dereferenced directly.
  layout::begin_code_edit(f.app());
  EXPECT_EQ(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  *layout::code_edit_text_mut(f.app()) = "my own code";
  f.redraw();
  EXPECT_EQ(f.shown(), "my own code");
  // A variable change is no change of the request: the edit stays.
  f.app().environments[0].variables[0].value = "http://b.test";
  f.redraw();
  EXPECT_EQ(f.shown(), "my own code");

  f.tab().request.url = "http://other.test/";
  f.redraw();
  // A changed request ends the session, takes focus off the editor and brings the generated text
  // back.
  EXPECT_FALSE(f.app().layout.code_edit_session);
  EXPECT_NE(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  EXPECT_EQ(f.shown(), R"(curl -X GET "http://other.test/")");

  layout::begin_code_edit(f.app());
  *layout::code_edit_text_mut(f.app()) = "again";
  // Choosing a language discards the edit even when the choice stays the same.
  f.language("curl"); // the language already chosen
  EXPECT_FALSE(f.app().layout.code_edit_session);
  EXPECT_EQ(f.shown(), R"(curl -X GET "http://other.test/")");
}

TEST(CodePanel, CopyTakesTheTextShownAndSaysCopiedForTwoSeconds) {
  CodePanel f;
  layout::begin_code_edit(f.app());
  *layout::code_edit_text_mut(f.app()) = "edited by hand";
  f.redraw();
  f.win().click("copy-code-button");
  f.redraw();
  EXPECT_EQ(f.w.test().platform().clipboard->text(), "edited by hand");
  EXPECT_EQ(f.app().status_message, "Copied generated code");
  EXPECT_EQ(f.win().text_of("copy-code-button").value_or(""), "Copied");
  // The second click restarts the two seconds. After 1500ms more, 2.5s have passed since the first
  // click but only 1.5s since the second, so the label stays; another 600ms makes 2.1s and it
  // reverts.
  f.w.advance(1s);
  f.win().click("copy-code-button");
  f.w.advance(1500ms);
  f.redraw();
  EXPECT_EQ(f.win().text_of("copy-code-button").value_or(""), "Copied");
  f.w.advance(600ms);
  f.redraw();
  EXPECT_EQ(f.win().text_of("copy-code-button").value_or(""), "Copy");
}

TEST(CodePanel, TogglingClosesTheOtherPanelsAndLeavesTheEditor) {
  CodePanel f;
  // The fixture left the panel open, so this click closes it. The other two panels are flagged
  // open only afterwards, so that the next click has something to close.
  f.win().click("code-panel-toggle-button");
  f.redraw();
  EXPECT_FALSE(f.app().layout.code_panel_open);
  f.app().layout.env_panel_open = true;
  f.app().layout.sync_panel_open = true;
  f.win().click("code-panel-toggle-button");
  f.redraw();
  EXPECT_TRUE(f.app().layout.code_panel_open);
  EXPECT_FALSE(f.app().layout.env_panel_open);
  EXPECT_FALSE(f.app().layout.sync_panel_open);
  layout::begin_code_edit(f.app());
  f.win().click("code-panel-toggle-button");
  EXPECT_NE(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  // Closing in the middle of an edit drops the panel state as well as the focus.
  EXPECT_FALSE(f.app().layout.code_panel_state);
}

} // namespace
} // namespace selvor::testing
