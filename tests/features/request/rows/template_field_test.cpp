// The URL bar as a template field in the window, with the real text input.
#include "app/selvor_app.h"
#include "domain/dynamic/captured_time.h"
#include "domain/template/variable_context.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/variable_suggestions.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/components/component_window.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
namespace {

struct TemplateFieldTest : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    f.app().settings.onboarding_done = true;
    testing::activate_dev_environment(f.app());
    request().url = "https://{{host}}/{{$today}}/{{missing}}";
    // A new tab focuses its URL; the test starts away from it.
    shell::drop_focus(f.app().shell);
    redraw();
  }
  RequestState &request() { return shell::active_request_tab_mut(f.app().shell)->request; }
  void redraw() {
    f.window.window().refresh();
    f.window.draw();
  }
  std::string url_text() { return f.window.text_of("url-field").value_or("<none>"); }
  // A press `dx` px into the URL's text, 10 px of padding after the field's left edge.
  void press_url_at(float dx) {
    auto b = f.window.find("url-field");
    ASSERT_TRUE(b);
    gui::Point p{b->origin.x + 10 + dx, b->origin.y + b->size.height / 2};
    f.window.mouse_down(p);
    f.window.mouse_up(p);
    f.test.run_until_parked();
    redraw();
  }
  std::vector<std::string> popup_rows() {
    std::vector<std::string> out;
    for (std::size_t i = 0;; ++i) {
      auto text = f.window.text_of(fmt::format("var-suggestion-{}", i));
      if (!text)
        return out;
      out.push_back(*text);
    }
  }
};

TEST_F(TemplateFieldTest, AnUnfocusedUrlPreviewsDatesAndAFocusedOneShowsTheText) {
  const auto today = std::chrono::floor<std::chrono::days>(CapturedTime::now().local());
  const std::chrono::year_month_day ymd(today);
  const std::string date =
      fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  EXPECT_EQ(url_text(), "https://{{host}}/{{$today:" + date + "}}/{{missing}}");
  ASSERT_TRUE(f.window.click("url-field"));
  f.test.run_until_parked();
  redraw();
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::Url));
  EXPECT_EQ(url_text(), request().url);
  // Typing goes to the request through the field's input.
  f.window.type_text("x");
  f.test.run_until_parked();
  redraw();
  EXPECT_TRUE(request().url.find('x') != std::string::npos) << request().url;
}

TEST_F(TemplateFieldTest, TheFieldsInputColoursItsPlaceholdersByWhetherTheyResolve) {
  ASSERT_TRUE(f.window.click("url-field"));
  f.test.run_until_parked();
  redraw();
  auto in = f.input_of(field(FieldKind::Url));
  auto it = in.read().highlights.find(1);
  ASSERT_NE(it, in.read().highlights.end());
  const auto &runs = it->second;
  ASSERT_EQ(runs.size(), 3u);
  // {{host}} and {{$today}} resolve and share a colour; {{missing}} takes another.
  EXPECT_EQ(runs[0].style.color, runs[1].style.color);
  EXPECT_NE(runs[0].style.color, runs[2].style.color);
  EXPECT_EQ(request().url.substr(runs[2].start, runs[2].end - runs[2].start), "{{missing}}");
}

TEST_F(TemplateFieldTest, APressOnAnUndefinedVariableOffersPlacesToAddIt) {
  struct Case {
    const char *url;
    float dx;
    std::optional<std::string> asks;
  };
  const Case cases[] = {
      {"{{missing}}/x", 20, "missing"},
      {"{{host}}/{{missing}}", 12, std::nullopt}, // a variable that resolves
      {"https://a.test/{{missing}}", 3, std::nullopt},
      {"{{ bad name }}/x", 20, std::nullopt}, // malformed: nothing to create
      // Unfocused, the date shows its value: the press maps back into the field's own text.
      {"{{$today}}/{{missing}}", 190, "missing"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    shell::drop_focus(f.app().shell);
    f.app().panels.variable_suggestion.reset();
    request().url = c.url;
    redraw();
    press_url_at(c.dx);
    EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::Url));
    const auto &ask = f.app().panels.variable_suggestion;
    ASSERT_EQ(ask.has_value(), c.asks.has_value());
    if (!c.asks)
      continue;
    EXPECT_EQ(ask->name, *c.asks);
    EXPECT_EQ(ask->field, field(FieldKind::Url));
    EXPECT_EQ(popup_rows(), (std::vector<std::string>{"Globals", "Dev", "New environment"}));
    // A press elsewhere in the same field, now focused, closes it.
    press_url_at(200);
    EXPECT_FALSE(f.app().panels.variable_suggestion);
    EXPECT_TRUE(popup_rows().empty());
  }
}

TEST_F(TemplateFieldTest, ChoosingAPlaceAddsTheVariableOrActivatesItsEnvironment) {
  EnvVar defined;
  defined.key = "missing";
  defined.value = "1";
  Environment prod;
  prod.id = "e2";
  prod.name = "Prod";
  prod.variables = {defined};
  f.app().environments.push_back(prod);
  request().url = "{{missing}}/x";
  redraw();
  press_url_at(20);
  ASSERT_EQ(popup_rows(), (std::vector<std::string>{"ProdActivate", "Globals", "Dev", "Prod",
                                                    "New environment"}));
  const int saves = f.storage->saves();
  ASSERT_TRUE(f.window.click("var-suggestion-0"));
  f.test.run_until_parked();
  redraw();
  EXPECT_EQ(f.app().active_environment_id, "e2");
  EXPECT_FALSE(f.app().panels.variable_suggestion);
  EXPECT_GT(f.storage->saves(), saves);
  // The environment is chosen and opened on its row, which it already has.
  EXPECT_EQ(f.app().status_message, "Activated Prod");
  EXPECT_EQ(f.app().environments.back().variables.size(), 1u);
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::EnvVarValue, 0));
  EXPECT_TRUE(f.app().layout.env_panel_open);

  // Now "missing" resolves through Prod: take Dev back and add it to the globals.
  f.app().active_environment_id = "e1";
  shell::drop_focus(f.app().shell);
  redraw();
  press_url_at(20);
  ASSERT_TRUE(f.window.click("var-suggestion-1"));
  f.test.run_until_parked();
  redraw();
  ASSERT_EQ(f.app().globals.size(), 1u);
  EXPECT_EQ(f.app().globals[0].key, "missing");
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::EnvVarValue, 0));
  EXPECT_EQ(f.app().status_message, "Add a value for this variable");
  EXPECT_TRUE(f.app().layout.env_panel_open);

  // A new environment gets a name of its own each time. The globals resolve the name as the
  // send does, so the added row goes first.
  f.app().globals.clear();
  for (const char *name : {"New Environment", "New Environment 2"}) {
    shell::drop_focus(f.app().shell);
    redraw();
    press_url_at(20);
    const auto rows = popup_rows();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(f.window.click(fmt::format("var-suggestion-{}", rows.size() - 1)));
    f.test.run_until_parked();
    redraw();
    EXPECT_EQ(f.app().environments.back().name, name);
    ASSERT_EQ(f.app().environments.back().variables.size(), 1u);
    EXPECT_EQ(f.app().environments.back().variables[0].key, "missing");
  }
}

// Drawn from the list open on a field with no application behind it: nothing without a list; a
// template list shows its candidates and follows the selected one; the variable popup lists the
// variable's places. A press on a row hands one change to the update.
TEST(CompletionPopup, DrawnFromTheListOpenOnItsField) {
  const auto &c = ui::default_shell_colors();
  panels::PanelsState panels;
  int changes = 0;
  shell::ViewUpdate update = [&](const shell::AppChange &) { ++changes; };
  EXPECT_FALSE(ui::completions_popup(panels, {}, c, update).has_value());

  auto below_a_field = [&](const ui::CompletionPopupInputs &in) {
    return testing::ComponentWindow(
        [&] {
          auto box = gui::div().id("field-box").relative().w(300).h(30);
          if (auto popup = ui::completions_popup(panels, in, c, update))
            box.child(std::move(*popup));
          return gui::div().h(360).child(std::move(box));
        },
        {420, 400});
  };

  ui::CompletionPopupInputs templates;
  templates.templates.emplace();
  for (std::size_t i = 0; i < 5; ++i)
    templates.templates->push_back(
        {"{{v" + std::to_string(i) + "}}", "Dev", "x", i, false, i == 3});
  {
    auto w = below_a_field(templates);
    EXPECT_TRUE(w.window().find("template-completions").has_value());
    EXPECT_TRUE(w.window().find("template-suggestion-4").has_value());
    EXPECT_EQ(panels.template_completions.scrolled_to, std::optional<std::size_t>(3));
    ASSERT_TRUE(w.window().click("template-suggestion-1"));
    EXPECT_EQ(changes, 1);
  }

  ui::CompletionPopupInputs variable;
  variable.variable = "token";
  variable.targets = {{panels::SuggestionKind::globals, std::nullopt, "Globals"},
                      {panels::SuggestionKind::collection, "c1", "Shop"}};
  {
    auto w = below_a_field(variable);
    EXPECT_FALSE(w.window().find("template-completions").has_value());
    EXPECT_NE(w.window().text_of("var-suggestion-0").value_or("").find("Globals"),
              std::string::npos);
    EXPECT_NE(w.window().text_of("var-suggestion-1").value_or("").find("Shop"), std::string::npos);
    EXPECT_FALSE(w.window().find("var-suggestion-2").has_value());
  }
}

} // namespace
} // namespace selvor
