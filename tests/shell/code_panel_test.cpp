/*
 * These tests check the side panel that shows the active request as code in a chosen language. The
 * fixture opens the panel with a URL that holds a variable, and each test then changes the
 * request, the environments, the cookies or the language and reads the text again. The text is
 * worked out from the current state, except while a hand edit is in progress, when the edited text
 * is shown instead. Changes made directly to the state need a redraw before the panel is read.
 */
#include "app/text_input/app_text_input.h"
#include "features/request/panels/code_languages.h"
#include "features/request/panels/generated_code.h"
#include "shell/shell_window_services.h"
#include "shell/tabs.h"
#include "tests/shell/layout_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

using namespace std::chrono_literals;

// The id serves as the display name too, and the single variable is named "host" to match the
// placeholder in the fixture's URL.
Environment environment(const std::string &id, std::string value, bool secret = false) {
  EnvVar v;
  v.key = "host";
  v.value = std::move(value);
  v.secret = secret;
  return Environment{id, id, {v}, 0};
}

std::size_t language_index(std::string_view key) {
  for (std::size_t i = 0; i < layout::code_languages.size(); ++i)
    if (layout::code_languages[i].key == key)
      return i;
  // An unknown key gives the first language instead of failing, so a misspelt key would show up
  // only in the text that is compared.
  return 0;
}

struct CodePanel : LayoutWindow {
  CodePanel() {
    // The services are put in place before the first press, because the presses and edits in these
    // tests go through them.
    app().services.window_shell = std::make_shared<ShellWindowServices>();
    app().services.text_input = std::make_shared<AppTextInput>();
    auto clicked = win().click("code-panel-toggle-button");
    EXPECT_TRUE(clicked) << (clicked ? "" : clicked.error().message);
    language("curl");
    tab().request.url = "{{host}}/items";
    app().environments = {environment("env-a", "http://a.test")};
    app().active_environment_id = "env-a";
    redraw();
  }
  // The tab is looked up on each call and not kept, so a test reaches whichever tab is active at
  // that moment.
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
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'http://a.test/items')");
  EXPECT_NE(f.win().text_of("code-viewer").value_or("").find("http://a.test/items"),
            std::string::npos);

  f.app().environments[0].variables[0].value = "http://b.test";
  f.redraw();
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'http://b.test/items')");

  // The value has no scheme, and none is added: the variable is replaced by exactly its text,
  // giving "c.test/items".
  f.app().environments.push_back(environment("env-c", "c.test"));
  f.app().active_environment_id = "env-c";
  f.redraw();
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'c.test/items')");

  f.language("python");
  EXPECT_NE(f.shown().find("c.test/items\"\n"), std::string::npos) << f.shown();
}

// The generated code sends only what the request holds: the panel says how many of the jar's
// cookies a send would add, once the URL's host has any, and nothing with cookies off.
TEST(CodePanel, SaysWhichCookiesOfTheJarTheCodeLeavesOut) {
  CodePanel f;
  // The jar is still empty, so there is nothing to report.
  EXPECT_FALSE(f.win().find("code-panel-cookie-note"));
  auto cookie = [](std::string name, std::string domain) {
    Cookie c;
    c.name = std::move(name);
    c.value = "v";
    c.domain = std::move(domain);
    c.path = "/";
    return c;
  };
  // The fixture's URL expands to the host a.test, so a cookie of b.test would not be sent and must
  // not be counted.
  f.app().cookie_jar = {cookie("elsewhere", "b.test")};
  f.redraw();
  EXPECT_FALSE(f.win().find("code-panel-cookie-note"));
  f.app().cookie_jar.push_back(cookie("session", "a.test"));
  f.redraw();
  EXPECT_EQ(f.win().text_of("code-panel-cookie-note").value_or("(none)"),
            "Selvor sends 1 cookie from its jar to this URL; this code leaves it out.");
  f.app().cookie_jar.push_back(cookie("theme", "a.test"));
  f.redraw();
  EXPECT_EQ(f.win().text_of("code-panel-cookie-note").value_or("(none)"),
            "Selvor sends 2 cookies from its jar to this URL; this code leaves them out.");
  // The note stands beside the code and does not change it: no cookie appears in the curl text.
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'http://a.test/items')");
  f.app().settings.cookies_enabled = false;
  f.redraw();
  EXPECT_FALSE(f.win().find("code-panel-cookie-note"));
}

TEST(CodePanel, OtherLanguagesAreWrittenFromTheCurlText) {
  CodePanel f;
  f.language("javascript");
  // The variable is already replaced here as well, so each language gets the expanded URL and not
  // the placeholder.
  EXPECT_TRUE(f.shown().starts_with("const url = 'http://a.test/items';\n")) << f.shown();
  f.language("go");
  EXPECT_NE(f.shown().find(R"(http.NewRequest("GET", "http://a.test/items", nil))"),
            std::string::npos)
      << f.shown();
  f.language("java");
  EXPECT_NE(f.shown().find(R"(.uri(URI.create("http://a.test/items")))"), std::string::npos)
      << f.shown();
}

// A secret variable stays a placeholder in every language, so copied code does not carry it.
TEST(CodePanel, SecretVariablesStayPlaceholders) {
  CodePanel f;
  f.app().environments = {environment("env-a", "http://secret.test", true)};
  // The header uses the same secret variable, so its value could leak through a second place
  // besides the URL.
  f.tab().request.headers.push_back({"X-Host", "{{host}}", "", true});
  f.redraw();
  for (const char *language : {"curl", "python", "javascript", "go", "java"}) {
    f.language(language);
    EXPECT_EQ(f.shown().find("secret.test"), std::string::npos) << language << "\n" << f.shown();
    EXPECT_NE(f.shown().find("{{host}}/items"), std::string::npos) << language << "\n" << f.shown();
  }
}

TEST(CodePanel, AHandEditLastsUntilTheRequestOrTheLanguageChanges) {
  CodePanel f;
  layout::begin_code_edit(f.app());
  // Starting an edit moves the focus into the code editor, and ending it has to move the focus out
  // again.
  EXPECT_EQ(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  *layout::code_edit_text_mut(f.app()) = "my own code";
  f.redraw();
  EXPECT_EQ(f.shown(), "my own code");
  // A variable change is no change of the request: the edit stays.
  f.app().environments[0].variables[0].value = "http://b.test";
  f.redraw();
  EXPECT_EQ(f.shown(), "my own code");

  // Changing the request itself ends the edit at the next redraw, and the panel goes back to
  // generated text.
  f.tab().request.url = "http://other.test/";
  f.redraw();
  EXPECT_FALSE(f.app().layout.code_edit_session);
  EXPECT_NE(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'http://other.test/')");

  layout::begin_code_edit(f.app());
  *layout::code_edit_text_mut(f.app()) = "again";
  // Choosing a language drops the edit even when the choice changes nothing, so this works as a
  // way back to the generated code.
  f.language("curl"); // the language already chosen
  EXPECT_FALSE(f.app().layout.code_edit_session);
  EXPECT_EQ(f.shown(), R"(curl -X 'GET' 'http://other.test/')");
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
  // The second press comes one second after the first and starts the two seconds anew. At 1.5 s
  // after it, 2.5 s after the first, the button still reads "Copied"; at 2.1 s it reads "Copy"
  // again.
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
  f.win().click("code-panel-toggle-button");
  f.redraw();
  EXPECT_FALSE(f.app().layout.code_panel_open);
  // Both flags are set directly while the code panel is closed, so the press that opens it must
  // clear them itself.
  f.app().layout.env_panel_open = true;
  f.app().layout.sync_panel_open = true;
  f.win().click("code-panel-toggle-button");
  f.redraw();
  EXPECT_TRUE(f.app().layout.code_panel_open);
  EXPECT_FALSE(f.app().layout.env_panel_open);
  EXPECT_FALSE(f.app().layout.sync_panel_open);
  layout::begin_code_edit(f.app());
  f.win().click("code-panel-toggle-button");
  // No redraw comes before these checks: the press itself moves the focus out of the editor and
  // drops the panel's state.
  EXPECT_NE(f.app().shell.focus.focused_field.kind, FieldKind::CodeEditor);
  EXPECT_FALSE(f.app().layout.code_panel_state);
}

} // namespace
} // namespace selvor::testing
