// The request's multi-line editors in the window colour their text: placeholders by whether
// they resolve, the syntax of every body format, and the lines a script diagnostic names.
#include "app/selvor_app.h"
#include "shell/focus.h"
#include "shell/menu_state.h"
#include "shell/tabs.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor {
namespace {

struct EditorLayers : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    f.app().settings.onboarding_done = true;
    testing::activate_dev_environment(f.app());
    request().method = "POST";
    shell::drop_focus(f.app().shell);
  }
  RequestState &request() { return shell::active_request_tab_mut(f.app().shell)->request; }
  void show(std::uint8_t panel) {
    f.app().shell.menus.request_panel = panel;
    for (int i = 0; i < 2; ++i) { // the first frame makes the editor's input
      f.window.window().refresh();
      f.window.draw();
    }
  }
  std::vector<input::StyledRange> layer(FieldId id, std::uint8_t n) {
    auto in = f.input_of(id);
    auto it = in.read().highlights.find(n);
    return it == in.read().highlights.end() ? std::vector<input::StyledRange>{} : it->second;
  }
};

TEST_F(EditorLayers, BodyPlaceholdersTakeTheColourOfWhetherTheyResolve) {
  request().body_mode = BodyMode::raw;
  request().raw_format = RawFormat::json;
  request().body = "{\"u\": \"{{host}}\",\n \"v\": \"{{nope}}\"}";
  show(shell::request_panel_body);
  const auto runs = layer(field(FieldKind::Body), 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(request().body.substr(runs[0].start, runs[0].end - runs[0].start), "{{host}}");
  EXPECT_EQ(request().body.substr(runs[1].start, runs[1].end - runs[1].start), "{{nope}}");
  ASSERT_TRUE(runs[0].style.color && runs[1].style.color);
  EXPECT_NE(*runs[0].style.color, *runs[1].style.color);
}

TEST_F(EditorLayers, EveryRawFormatIsColouredAsJson) {
  request().body_mode = BodyMode::raw;
  for (RawFormat format : {RawFormat::xml, RawFormat::text, RawFormat::sparql, RawFormat::json}) {
    SCOPED_TRACE(static_cast<int>(format));
    request().raw_format = format;
    // Another text each time, so that the layer is built for this format.
    request().body = "<n a=\"1\">" + std::to_string(static_cast<int>(format)) + "</n>";
    show(shell::request_panel_body);
    EXPECT_FALSE(layer(field(FieldKind::Body), 0).empty());
  }
}

TEST_F(EditorLayers, ARequestScriptTintsTheLinesOfItsDiagnostics) {
  request().runtime.scripts = {
      {ScriptKind::tests, "a();\n// {{host}}\ndebugger;", ScriptSyntax::bruno}};
  f.app().shell.menus.script_tab = 3; // Tests
  show(shell::request_panel_script);
  const FieldId tests = field(FieldKind::ScriptTests);
  std::vector<std::size_t> tinted;
  for (const auto &t : f.input_of(tests).read().line_highlights)
    tinted.push_back(t.line);
  EXPECT_EQ(tinted, std::vector<std::size_t>{2}); // `debugger;` has no Scrivel form
  EXPECT_EQ(layer(tests, 1).size(), 1u);          // its placeholder
}

TEST_F(EditorLayers, TheCodePanelIsColouredAsJson) {
  f.app().layout.code_panel_open = true;
  show(shell::request_panel_params);
  ASSERT_FALSE(f.input_of(field(FieldKind::CodeEditor)).read().text.empty());
  EXPECT_FALSE(layer(field(FieldKind::CodeEditor), 0).empty());
}

} // namespace
} // namespace selvor
