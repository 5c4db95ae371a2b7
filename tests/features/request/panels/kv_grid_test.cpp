// The grids and editors of the request panels in the window, with the real text input.
#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "app/text_input/derived_inputs.h"
#include "features/request/panels/auth_panel.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/rows/request_row_edits.h"
#include "gui/scene/scene.h"
#include "input/field_id.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>
#include <string>

namespace selvor {
namespace {

// A check box's progress in the active tab, as the grid draws it.
float kv_box_progress(const SelvorApp &app, bool params, std::size_t i, bool enabled,
                      gui::Instant now, bool *running = nullptr) {
  return panels::kv_enabled_progress(app.panels, app.shell.tabs.active_request_tab_id, params, i,
                                     enabled, now, running);
}

struct KvGridTest : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    app().settings.onboarding_done = true;
    request().url = "https://one.test/items";
    request().params = {{"a", "1", "", true}, {"off", "x", "", false}};
    request().headers = {{"Accept", "*/*", "", true}};
    request().method = "POST";
    show(shell::request_panel_params);
  }
  SelvorApp &app() { return f.app(); }
  RequestState &request() { return shell::active_request_tab_mut(app().shell)->request; }
  void show(std::uint8_t panel) {
    app().shell.menus.request_panel = panel;
    redraw();
  }
  void redraw() {
    f.window.window().refresh();
    f.window.draw();
  }
  std::string id_of(FieldKind kind, std::uint64_t row = 0) {
    return field_element_id(field(kind, row)).to_string();
  }
  void click(const std::string &id) {
    ASSERT_TRUE(f.window.click(id)) << id;
    f.test.run_until_parked();
    redraw();
  }
  void type(std::string_view text) {
    f.window.type_text(text);
    f.test.run_until_parked();
    redraw();
  }
  int saves() { return f.storage->saves(); }
  // The corner radius of a row's bordered frame, or -1 when none is drawn.
  float corner(const std::string &row_id) {
    auto row = f.window.find(row_id);
    for (const auto *q : f.window.window().scene().all<gui::QuadPrimitive>())
      if (row && q->bounds == *row && q->border_widths.top > 0)
        return q->corner_radii.top_left;
    return -1.f;
  }
};

TEST_F(KvGridTest, TypingInACellEditsItsRowAndSavesWhenTheFocusMovesOn) {
  const int before = saves();
  click(id_of(FieldKind::ParamValue, 0));
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ParamValue, 0));
  type("2");
  EXPECT_EQ(request().params[0].value, "12");
  // The URL shows the enabled rows; the disabled one stays out of it.
  EXPECT_EQ(request().url, "https://one.test/items?a=12");
  type("&");
  EXPECT_EQ(request().url, "https://one.test/items?a=12%26");
  EXPECT_EQ(saves(), before) << "typing saves nothing by itself";
  click(id_of(FieldKind::ParamKey, 1));
  EXPECT_EQ(saves(), before + 1);
  type("z");
  EXPECT_EQ(request().params[1].key, "offz");
  EXPECT_EQ(request().url, "https://one.test/items?a=12%26");

  show(shell::request_panel_headers);
  click(id_of(FieldKind::HeaderValue, 0));
  EXPECT_EQ(saves(), before + 2);
  type(";q=1");
  EXPECT_EQ(request().headers[0].value, "*/*;q=1");
  click(id_of(FieldKind::HeaderDesc, 0));
  type("all");
  EXPECT_EQ(request().headers[0].description, "all");
}

TEST_F(KvGridTest, TypingInTheUrlFieldEditsTheUrl) {
  click("url-field");
  type("&c=3");
  EXPECT_EQ(request().url, "https://one.test/items&c=3");
}

// The path rows follow the URL's segments; a segment typed again takes its value back in this
// tab only.
TEST_F(KvGridTest, APathSegmentTypedAgainTakesBackItsValue) {
  click("url-field");
  type("/:id");
  ASSERT_EQ(request().path_params.size(), 1u);
  request().path_params[0].value = "42";
  auto url = f.input_of(field(FieldKind::Url));
  (void)url.update([&](testing::TextInput &t, testing::TextInput::Cx &cx) {
    t.replace_range_recorded(t.text.size() - 3, t.text.size(), "", cx);
  });
  f.test.run_until_parked();
  EXPECT_EQ(request().url, "https://one.test/items/");
  EXPECT_TRUE(request().path_params.empty());
  type(":id");
  ASSERT_EQ(request().path_params.size(), 1u);
  EXPECT_EQ(request().path_params[0].value, "42");
  // Another tab remembers its own values.
  shell::new_request_tab(app().shell);
  request().url = "https://two.test/";
  redraw();
  click("url-field");
  type(":id");
  ASSERT_EQ(request().path_params.size(), 1u);
  EXPECT_EQ(request().path_params[0].value, "");
}

TEST_F(KvGridTest, AnEditOfTheRowElsewhereReachesItsCell) {
  click(id_of(FieldKind::ParamKey, 0));
  type("b");
  // The URL field is the one typed into now: the row follows the URL's query.
  auto url = f.input_of(field(FieldKind::Url));
  f.type_into(url, "&c=3");
  redraw();
  ASSERT_EQ(request().params.size(), 3u);
  EXPECT_EQ(request().params[0].key, "off") << "disabled rows stay";
  EXPECT_EQ(request().params[1].key, "ab");
  EXPECT_EQ(request().params[2].key, "c");
  EXPECT_EQ(f.input_of(field(FieldKind::ParamKey, 2)).read().text, "c");
  EXPECT_EQ(f.input_of(field(FieldKind::ParamValue, 2)).read().text, "3");
}

TEST_F(KvGridTest, RowButtonsEditTheRowsAndQueueASave) {
  struct Case {
    std::string press;
    std::size_t params;
    std::string url;
    FieldId focus;
    int saves;
  } cases[] = {
      {"param-enabled-1", 2, "https://one.test/items?a=1&off=x", FieldId::none(), 1},
      {"param-enabled-0", 2, "https://one.test/items?off=x", FieldId::none(), 1},
      {"kv-delete-1", 1, "https://one.test/items", field(FieldKind::Url), 1},
      // A blank row is saved once typed into.
      {"add-param-button", 2, "https://one.test/items", field(FieldKind::ParamKey, 1), 0},
  };
  int expected = saves();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.press);
    click(c.press);
    expected += c.saves;
    EXPECT_EQ(request().params.size(), c.params);
    EXPECT_EQ(request().url, c.url);
    EXPECT_EQ(saves(), expected);
    if (!c.focus.is_none()) {
      EXPECT_EQ(app().shell.focus.focused_field, c.focus);
    }
  }
  // The new row's key cell has the focus and takes what is typed.
  type("k");
  EXPECT_EQ(request().params[1].key, "k");
  EXPECT_TRUE(request().params[1].enabled);
}

// A check box fades to its new state over 140 ms, from wherever it stands when pressed again;
// a delete drops the fades of the section, whose rows move up.
TEST_F(KvGridTest, CheckBoxesFadeToTheirNewState) {
  using namespace std::chrono_literals;
  const gui::Instant t0{std::chrono::seconds(100)};
  panels::toggle_param_enabled(app(), 0, t0); // on -> off
  struct Case {
    gui::Duration at;
    float low, high;
    bool running;
  } cases[] = {{0ms, 1.f, 1.f, true},
               {70ms, 0.01f, 0.99f, true},
               {140ms, 0.f, 0.f, false},
               {1s, 0.f, 0.f, false}};
  for (const Case &c : cases) {
    bool running = true;
    const float p = kv_box_progress(app(), true, 0, false, t0 + c.at, &running);
    EXPECT_GE(p, c.low) << c.at.count();
    EXPECT_LE(p, c.high) << c.at.count();
    EXPECT_EQ(running, c.running) << c.at.count();
  }
  // Pressed again half-way: it turns back from where it stood.
  const float half = kv_box_progress(app(), true, 0, false, t0 + 70ms);
  panels::toggle_param_enabled(app(), 0, t0 + 70ms);
  EXPECT_FLOAT_EQ(kv_box_progress(app(), true, 0, true, t0 + 70ms), half);
  // Other rows, the headers and another tab settle at once.
  EXPECT_EQ(kv_box_progress(app(), true, 1, false, t0), 0.f);
  EXPECT_EQ(kv_box_progress(app(), false, 0, true, t0), 1.f);
  panels::delete_param_row(app(), 1);
  EXPECT_EQ(kv_box_progress(app(), true, 0, true, t0 + 80ms), 1.f);
}

// With animations off a check box shows its new state at once and asks for no frames.
TEST_F(KvGridTest, CheckBoxesDoNotFadeWithAnimationsOff) {
  using namespace std::chrono_literals;
  const gui::Instant t0{std::chrono::seconds(100)};
  app().settings.animations = false;
  panels::toggle_param_enabled(app(), 0, t0); // on -> off
  bool running = false;
  EXPECT_EQ(kv_box_progress(app(), true, 0, false, t0 + 50ms, &running), 0.f);
  EXPECT_FALSE(running);
}

TEST_F(KvGridTest, BulkEditShowsTheRowsAsTextAndTypingReplacesThem) {
  show(shell::request_panel_headers);
  request().headers = {{"Accept", "application/json", " sent always ", false}};
  click("bulk-edit-toggle-1");
  EXPECT_EQ(app().derived_texts.table, input::BulkTable::headers);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::BulkEdit));
  EXPECT_EQ(app().derived_texts.bulk_text, "//Accept: application/json // sent always");
  EXPECT_EQ(f.window.text_of("bulk-edit-toggle-1").value_or(""), "Key-Value Edit");
  auto bulk = f.input_of(field(FieldKind::BulkEdit));
  f.type_into(bulk, "\nX-Trace :  1 // debug");
  ASSERT_EQ(request().headers.size(), 2u);
  EXPECT_EQ(request().headers[0].description, " sent always ") << "an unchanged line keeps its row";
  EXPECT_EQ(request().headers[1], (KeyValue{"X-Trace", "1", "debug", true}));
  // Back in grid mode the rows show as cells again.
  click("bulk-edit-toggle-1");
  EXPECT_EQ(app().derived_texts.table, input::BulkTable::none);
  EXPECT_TRUE(f.window.find(id_of(FieldKind::HeaderKey, 1)));
  EXPECT_EQ(f.input_of(field(FieldKind::HeaderKey, 1)).read().text, "X-Trace");

  // The parameters' bulk text rewrites the URL as it goes.
  show(shell::request_panel_params);
  click("bulk-edit-toggle-0");
  auto params = f.input_of(field(FieldKind::BulkEdit));
  (void)params.update([](input::TextInput &t, input::TextInput::Cx &cx) { t.set_text("", cx); });
  f.type_into(params, "q: lisbon");
  EXPECT_EQ(request().params, (std::vector<KeyValue>{{"q", "lisbon", "", true}}));
  EXPECT_EQ(request().url, "https://one.test/items?q=lisbon");
}

TEST_F(KvGridTest, BodyEditorsAndFormRowsEditTheRequest) {
  show(shell::request_panel_body);
  request().body = "{}";
  redraw();
  click(id_of(FieldKind::Body));
  type(" ");
  EXPECT_EQ(request().body, "{} ");

  request().body_mode = BodyMode::form_url_encoded;
  app().shell.menus.auth_type_menu_open = true;
  redraw();
  click("add-form-param-button");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::FormKey, 0));
  EXPECT_FALSE(app().shell.menus.auth_type_menu_open)
      << "an add press reaches the window, which closes the open menu";
  type("city");
  click(id_of(FieldKind::FormValue, 0));
  type("Lisbon");
  EXPECT_EQ(request().form_params, (std::vector<KeyValue>{{"city", "Lisbon", "", true}}));
  // The form panel ends with what it sends, in bulk mode too.
  EXPECT_EQ(f.window.text_of("body-summary").value_or(""), "Sendscity=Lisbon");
  click("bulk-edit-toggle-2");
  EXPECT_EQ(f.window.text_of("body-summary").value_or(""), "Sendscity=Lisbon");
  click("bulk-edit-toggle-2");

  request().body_mode = BodyMode::multipart_form;
  redraw();
  click("add-multipart-param-button");
  type("note");
  click(id_of(FieldKind::MultipartValue, 0));
  type("hi");
  ASSERT_EQ(request().multipart_params.size(), 1u);
  EXPECT_EQ(request().multipart_params[0].key, "note");
  EXPECT_EQ(request().multipart_params[0].value, "hi");
}

// A press in a field is a press outside the open menu: it goes on to the window, which closes
// the menu, and the field takes the focus.
TEST_F(KvGridTest, APressInAnEditorClosesTheOpenMenuAndFocusesIt) {
  show(shell::request_panel_body);
  request().body = "{}";
  app().shell.menus.auth_type_menu_open = true;
  redraw();
  click(id_of(FieldKind::Body));
  EXPECT_FALSE(app().shell.menus.auth_type_menu_open);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::Body));
}

// A long form scrolls inside its panel: the mode selector above it stays where it is.
TEST_F(KvGridTest, ALongFormScrollsBelowAStillModeSelector) {
  show(shell::request_panel_body);
  request().body_mode = BodyMode::form_url_encoded;
  for (int i = 0; i < 30; ++i)
    request().form_params.push_back({fmt::format("k{}", i), "v", "", true});
  redraw();
  const gui::Bounds selector = *f.window.find("body-mode-selector");
  const gui::Bounds panel = *f.window.find("form-body-panel");
  const gui::Bounds first = *f.window.find("form-row-0");
  EXPECT_LT(panel.bottom(), 720);
  f.window.scroll(panel.center(), {0, -400});
  redraw();
  EXPECT_EQ(f.window.find("body-mode-selector")->top(), selector.top());
  EXPECT_LT(f.window.find("form-row-0")->top(), first.top() - 100);
}

TEST_F(KvGridTest, AuthFieldsEditTheSchemeAndTheSendsLineMasksSecrets) {
  show(shell::request_panel_auth);
  click("auth-type-select");
  click("auth-type-option-1");
  EXPECT_EQ(request().auth.kind, AuthKind::basic);
  click(id_of(FieldKind::AuthUsername));
  type("ada");
  click(id_of(FieldKind::AuthPassword));
  type("pw");
  EXPECT_EQ(request().auth.username, "ada");
  EXPECT_EQ(request().auth.password, "pw");
  // "ada:pw" in base64, masked after the scheme word until the password is revealed.
  EXPECT_EQ(f.window.text_of("auth-sends").value_or(""), "SendsAuthorization: Basic ********");
  click("auth-reveal-0");
  EXPECT_EQ(f.window.text_of("auth-sends").value_or(""), "SendsAuthorization: Basic YWRhOnB3");

  click("auth-type-select");
  click("auth-type-option-3");
  click("api-key-location-1");
  click(id_of(FieldKind::AuthApiKeyName));
  type("key");
  click(id_of(FieldKind::AuthApiKeyValue));
  type("abc");
  EXPECT_EQ(request().auth.api_key_location, ApiKeyLocation::query);
  EXPECT_EQ(f.window.text_of("auth-sends").value_or(""), "Sends?key=***");
}

TEST_F(KvGridTest, ChooseSetsTheBinaryFileOfTheTabThatAsked) {
  request().body_mode = BodyMode::binary_file;
  show(shell::request_panel_body);
  const std::string first = app().shell.tabs.active_request_tab_id;
  const int before = saves();
  f.test.platform().answer_next_open_dialog(std::vector<std::string>{"/data/in/photo.png"});
  click("binary-pick-file");
  EXPECT_EQ(request().binary_file, "/data/in/photo.png");
  EXPECT_EQ(app().status_message, "Body set to photo.png");
  EXPECT_EQ(saves(), before + 1);
  EXPECT_TRUE(f.window.text_of("body-summary").value_or("").find("photo.png as image/png") !=
              std::string::npos)
      << f.window.text_of("body-summary").value_or("");
  f.test.platform().answer_next_open_dialog(std::nullopt);
  click("binary-pick-file");
  EXPECT_EQ(request().binary_file, "/data/in/photo.png");

  // An answer for a tab that is no longer the active one still lands on it; one for a closed
  // tab is dropped, and says so.
  shell::new_request_tab(app().shell);
  rows::apply_binary_file(app(), first, "/data/b.bin");
  EXPECT_EQ(shell::active_request_tab(app().shell).request.binary_file, "");
  rows::apply_binary_file(app(), "gone", "/data/c.bin");
  EXPECT_TRUE(app().status_is_error);
  for (const auto &t : app().shell.tabs.request_tabs) {
    if (t.id == first) {
      EXPECT_EQ(t.request.binary_file, "/data/b.bin");
    }
  }
}

TEST_F(KvGridTest, AssertionRowsTakeTypingAndAddAssertionAppendsOne) {
  request().runtime.assertions = {{"res.body.id", "isDefined", std::nullopt, "", false}};
  app().shell.menus.script_tab = 0;
  show(shell::request_panel_script);
  // Showing a row with no expected value leaves it absent.
  EXPECT_FALSE(request().runtime.assertions[0].value.has_value());
  const int before = saves();
  click("add-assertion-button");
  ASSERT_EQ(request().runtime.assertions.size(), 2u);
  EXPECT_EQ(saves(), before) << "a blank row is saved once typed into";
  EXPECT_EQ(request().runtime.assertions[1].comparison, "eq");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::AssertExpression, 1));
  type("res.status");
  click(id_of(FieldKind::AssertOperator, 1));
  type("q");
  click(id_of(FieldKind::AssertValue, 1));
  type("201");
  click(id_of(FieldKind::AssertDescription, 1));
  type("created");
  const RuntimeAssertion &a = request().runtime.assertions[1];
  EXPECT_EQ(a.expression, "res.status");
  EXPECT_EQ(a.comparison, "eqq");
  EXPECT_EQ(a.value, std::optional<std::string>("201"));
  EXPECT_EQ(a.description, "created");
  EXPECT_FALSE(request().runtime.assertions[0].value.has_value());
  // With a cell focused, the next row's keys land in the new row only.
  click("add-assertion-button");
  type("res.size");
  ASSERT_EQ(request().runtime.assertions.size(), 3u);
  EXPECT_EQ(request().runtime.assertions[2].expression, "res.size");
  EXPECT_EQ(request().runtime.assertions[1].description, "created");
  // Other sub-tabs have no add button.
  app().shell.menus.script_tab = 1;
  redraw();
  EXPECT_FALSE(f.window.find("add-assertion-button"));
}

TEST_F(KvGridTest, ASubTabSwitchClosesTheListOfTheFieldThatLostTheFocus) {
  app().shell.menus.script_tab = 0;
  show(shell::request_panel_script);
  click("add-assertion-button");
  type("res.");
  ASSERT_TRUE(app().services.text_input->completion_open(app(), 1));
  ASSERT_TRUE(f.window.find("script-completions"));
  click("script-tab-1");
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
  EXPECT_FALSE(app().services.text_input->completion_open(app(), 1));
  click("script-tab-0");
  EXPECT_FALSE(f.window.find("script-completions"));
}

// The Vars sub-tabs do the same for every popup of a variable cell: the list of a capture's
// expression and the "Add … to…" list of a placeholder that resolves nowhere; Escape closes
// that list alone.
TEST_F(KvGridTest, AVarsSubTabSwitchAndEscapeCloseTheListsOfAVariableCell) {
  EnvVar row;
  row.key = "base";
  row.value = "{{missing}}";
  request().vars.pre_request = {row};
  request().vars.post_response = {PostResponseVar{"token", "", VarTarget::environment, true}};
  app().shell.menus.vars_tab = 1;
  show(shell::request_panel_vars);
  click(id_of(FieldKind::EnvCaptureExpression, 0));
  type("res.");
  ASSERT_TRUE(app().services.text_input->completion_open(app(), 1));
  click("vars-tab-0");
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
  EXPECT_FALSE(app().services.text_input->completion_open(app(), 1));
  click("vars-tab-1");
  EXPECT_FALSE(f.window.find("script-completions"));
  click("vars-tab-0");

  auto press_placeholder = [&] {
    auto cell = f.window.find(id_of(FieldKind::RequestVarValue, 0));
    ASSERT_TRUE(cell);
    const gui::Point on_name{cell->origin.x + 30, cell->origin.y + cell->size.height / 2};
    f.window.mouse_down(on_name);
    f.window.mouse_up(on_name);
    f.test.run_until_parked();
    redraw();
  };
  press_placeholder();
  ASSERT_TRUE(app().panels.variable_suggestion);
  ASSERT_TRUE(app().services.text_input->completion_open(app(), 2));
  ASSERT_TRUE(f.window.keystrokes("escape"));
  f.test.run_until_parked();
  EXPECT_FALSE(app().panels.variable_suggestion);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::RequestVarValue, 0));

  press_placeholder();
  ASSERT_TRUE(app().panels.variable_suggestion);
  click("vars-tab-1");
  EXPECT_FALSE(app().panels.variable_suggestion);
}

TEST_F(KvGridTest, BodySearchBarCountsAndStepsThroughMatches) {
  request().body_mode = BodyMode::raw;
  request().body = "Abc abc xx ABC";
  show(shell::request_panel_body);
  EXPECT_FALSE(f.window.find("body-search-bar"));
  app().services.text_input->focus_body_search(app());
  redraw();
  ASSERT_TRUE(f.window.find("body-search-bar"));
  EXPECT_EQ(f.window.text_of("body-search-counter").value_or(""), "0/0");
  type("abc");
  EXPECT_EQ(f.window.text_of("body-search-counter").value_or(""), "1/3");
  click("body-search-next");
  click("body-search-next");
  EXPECT_EQ(app().status_message, "Body match 2/3");
  EXPECT_EQ(f.window.text_of("body-search-counter").value_or(""), "2/3");
  click("body-search-prev");
  click("body-search-prev");
  EXPECT_EQ(f.window.text_of("body-search-counter").value_or(""), "3/3");
  type("z");
  EXPECT_EQ(f.window.text_of("body-search-counter").value_or(""), "0/0");
  // Escape closes the bar and gives the focus back to the body.
  ASSERT_TRUE(f.window.keystrokes("escape"));
  f.test.run_until_parked();
  redraw();
  EXPECT_FALSE(f.window.find("body-search-bar"));
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::Body));
}

// Tab walks the fields in the order they are drawn: from a header's key to its value, from the
// URL to the first field below it; shift-Tab walks back. The field reached has its text
// selected, so typing replaces it, and no tab character lands in any field.
TEST_F(KvGridTest, TabMovesToTheNextFieldAndShiftTabBack) {
  struct Case {
    std::uint8_t panel;
    FieldId from;
    const char *keys;
    FieldId to;
  };
  const Case cases[] = {
      {shell::request_panel_headers, field(FieldKind::HeaderKey, 0), "tab",
       field(FieldKind::HeaderValue, 0)},
      {shell::request_panel_headers, field(FieldKind::HeaderValue, 0), "shift-tab",
       field(FieldKind::HeaderKey, 0)},
      // Past the URL the keyboard reaches Send, before a row's key its check box: no field.
      {shell::request_panel_params, field(FieldKind::Url), "tab", FieldId::none()},
      {shell::request_panel_params, field(FieldKind::ParamKey, 0), "shift-tab", FieldId::none()},
  };
  const std::string url = request().url;
  for (const Case &c : cases) {
    show(c.panel);
    click(c.from == field(FieldKind::Url) ? "url-field" : field_element_id(c.from).to_string());
    ASSERT_EQ(app().shell.focus.focused_field, c.from) << c.keys;
    ASSERT_TRUE(f.window.keystrokes(c.keys));
    f.test.run_until_parked();
    redraw();
    EXPECT_EQ(app().shell.focus.focused_field, c.to) << c.keys;
    EXPECT_TRUE(f.window.find("field-focus-ring") || c.to == field(FieldKind::Url) ||
                c.to.is_none())
        << c.keys;
  }
  EXPECT_EQ(request().headers[0].key, "Accept");
  EXPECT_EQ(request().headers[0].value, "*/*");
  EXPECT_EQ(request().url, url);

  show(shell::request_panel_headers);
  click(id_of(FieldKind::HeaderKey, 0));
  ASSERT_TRUE(f.window.keystrokes("tab"));
  f.test.run_until_parked();
  type("text/plain");
  EXPECT_EQ(request().headers[0].value, "text/plain");
  EXPECT_EQ(request().headers[0].key, "Accept");
}

// Stepping to a match far down a long body brings its line into the editor's view, and back
// to the first match scrolls up again.
TEST_F(KvGridTest, BodySearchScrollsTheEditorToTheCurrentMatch) {
  std::string body;
  for (int i = 0; i < 300; ++i)
    body += (i == 40 || i == 250 ? "needle " : "line ") + std::to_string(i) + "\n";
  request().body_mode = BodyMode::raw;
  request().body = body;
  show(shell::request_panel_body);
  app().services.text_input->focus_body_search(app());
  redraw();
  type("needle");
  auto editor = app_text_input(app())->hosted.find(field(FieldKind::Body), field_owners(app()));
  ASSERT_TRUE(editor);
  struct Step {
    const char *button;
    int line;
  };
  for (const Step &step : {Step{"body-search-next", 40}, Step{"body-search-next", 250},
                           Step{"body-search-next", 40}, Step{"body-search-prev", 250}}) {
    click(step.button);
    const input::TextInput &t = editor->read();
    const float top = static_cast<float>(step.line) * 23;
    ASSERT_GT(t.element_size.height, 0);
    EXPECT_GE(top, t.scroll_y) << step.line;
    EXPECT_LE(top + 23, t.scroll_y + t.element_size.height) << step.line;
  }
}

// A layout draws a line break as nothing: the Tests example is two lines, one under the other.
TEST_F(KvGridTest, TheTestsPlaceholderShowsItsTwoLines) {
  show(shell::request_panel_script);
  click("script-tab-3");
  std::optional<float> first, second;
  for (const auto *t : f.window.window().scene().all<gui::TextPrimitive>()) {
    if (!t->layout)
      continue;
    if (t->layout->text() == "assert_eq(res.status, 200);")
      first = t->origin.y;
    if (t->layout->text() == "test(\"ok\", res.body.ok == true);")
      second = t->origin.y;
  }
  ASSERT_TRUE(first && second);
  EXPECT_GT(*second, *first);
}

TEST_F(KvGridTest, ScriptEditorsMakeTheirScriptOnTheFirstKeystroke) {
  app().settings.script_syntax = ScriptSyntax::bruno;
  request().runtime.scripts = {{ScriptKind::before_request, "let a = 1;", ScriptSyntax::scrivel}};
  show(shell::request_panel_script);
  click("script-tab-3");
  EXPECT_EQ(app().shell.menus.script_tab, 3);
  // A Bruno default shows the Bruno example and no hint.
  auto tests = f.input_of(field(FieldKind::ScriptTests));
  EXPECT_EQ(tests.read().placeholder, "test(\"ok\", () => expect(res.getStatus()).to.equal(200));");
  f.type_into(tests, "x");
  ASSERT_EQ(request().runtime.scripts.size(), 2u);
  EXPECT_EQ(request().runtime.scripts[1],
            (RuntimeScript{ScriptKind::tests, "x", ScriptSyntax::bruno}));
  f.type_into(tests, "y");
  EXPECT_EQ(request().runtime.scripts.size(), 2u);
  EXPECT_EQ(request().runtime.scripts[1].code, "xy");

  // An existing script is edited where it is and keeps its syntax.
  click("script-tab-1");
  auto pre = f.input_of(field(FieldKind::ScriptPreRequest));
  EXPECT_EQ(pre.read().text, "let a = 1;");
  f.type_into(pre, " a");
  EXPECT_EQ(request().runtime.scripts[0],
            (RuntimeScript{ScriptKind::before_request, "let a = 1; a", ScriptSyntax::scrivel}));
}

// A script emptied by the user, or read blank from its file, has no syntax of its own: the next
// text is stored in the default syntax the editor's example already shows.
TEST_F(KvGridTest, ABlankScriptTakesTheDefaultSyntaxWithItsNextText) {
  app().settings.script_syntax = ScriptSyntax::postman;
  request().runtime.scripts = {{ScriptKind::tests, "expect(1)", ScriptSyntax::bruno},
                               {ScriptKind::before_request, " \n", ScriptSyntax::bruno}};
  show(shell::request_panel_script);
  click("script-tab-3");
  auto tests = f.input_of(field(FieldKind::ScriptTests));
  (void)tests.update([](input::TextInput &t, input::TextInput::Cx &cx) {
    t.replace_range_recorded(0, t.text.size(), "", cx);
  });
  f.test.run_until_parked();
  ASSERT_EQ(request().runtime.scripts[0].code, "");
  redraw();
  EXPECT_EQ(tests.read().placeholder, "pm.test(\"ok\", () => pm.response.to.have.status(200));");
  f.type_into(tests, "pm.test()");
  EXPECT_EQ(request().runtime.scripts[0],
            (RuntimeScript{ScriptKind::tests, "pm.test()", ScriptSyntax::postman}));

  click("script-tab-1");
  auto pre = f.input_of(field(FieldKind::ScriptPreRequest));
  f.type_into(pre, "x");
  EXPECT_EQ(request().runtime.scripts[1],
            (RuntimeScript{ScriptKind::before_request, " \nx", ScriptSyntax::postman}));
}

TEST_F(KvGridTest, VarsRowsTakeTypingAndSaveAsTheyGo) {
  show(shell::request_panel_vars);
  click("vars-tab-1");
  click("add-capture");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::EnvCaptureName, 0));
  const int before = saves();
  type("token");
  EXPECT_EQ(request().vars.post_response.at(0).name, "token");
  EXPECT_GT(saves(), before) << "capture edits save at once";

  click("vars-tab-0");
  EnvVar secret;
  secret.key = "secret";
  secret.value = "abc";
  secret.secret = true;
  request().vars.pre_request = {secret};
  redraw();
  EXPECT_EQ(f.window.text_of(id_of(FieldKind::RequestVarValue, 0)).value_or(""), "***")
      << "a secret is masked while another field has the focus";
  click(id_of(FieldKind::RequestVarValue, 0));
  auto value = f.input_of(field(FieldKind::RequestVarValue, 0));
  EXPECT_FALSE(value.read().masked);
  EXPECT_EQ(f.window.text_of(id_of(FieldKind::RequestVarValue, 0)).value_or(""), "abc");
  type("d");
  EXPECT_EQ(request().vars.pre_request[0].value, "abcd");
}

// Path parameter and capture rows are two-field rows: their value cells are the key-value
// rows' (26 px), a path row's note is the note cell, only while notes are shown, and its frame
// turns from a pill into a box while the value shows its whole text.
TEST_F(KvGridTest, PathAndCaptureRowsAreBuiltFromTheKeyValueCells) {
  request().url = "https://one.test/items/:id";
  request().path_params = {{"id", std::string(120, 'w'), "", true}};
  app().settings.show_kv_notes = false;
  redraw();
  const std::string note = id_of(FieldKind::PathParamDesc, 0);
  EXPECT_FALSE(f.window.find(note)) << "no note cell while notes are off";
  app().settings.show_kv_notes = true;
  redraw();
  auto cell = f.window.find(note);
  ASSERT_TRUE(cell);
  EXPECT_FLOAT_EQ(cell->size.width, 120) << "an empty note is 120 px wide";
  EXPECT_EQ(f.window.text_of(note).value_or(""), "note");
  auto value = f.window.find(id_of(FieldKind::PathParamValue, 0));
  ASSERT_TRUE(value);
  EXPECT_FLOAT_EQ(value->size.height, 26);
  EXPECT_GT(corner("path-param-row-0"), 14) << "a pill while the value is cut off";
  click(id_of(FieldKind::PathParamValue, 0));
  EXPECT_FLOAT_EQ(corner("path-param-row-0"), 14) << "a box while the focused value shows whole";

  request().vars.post_response = {{"token", "res.body.token", {}, true}};
  show(shell::request_panel_vars);
  click("vars-tab-1");
  auto expression = f.window.find(id_of(FieldKind::EnvCaptureExpression, 0));
  ASSERT_TRUE(expression);
  EXPECT_FLOAT_EQ(expression->size.height, 26);
}

TEST_F(KvGridTest, SettingsFieldsTakeOnlyWholeNumbers) {
  show(shell::request_panel_settings);
  struct Case {
    std::string typed;
    std::uint32_t max_redirects;
    // A leading "+" is allowed ("+7" is 7); a lone sign and 4294967296 (beyond 32 bits) change
    // nothing.
  } cases[] = {{"12a", 10}, {" 7 ", 7},         {"+7", 7},
               {"+", 10},   {"4294967296", 10}, {"4294967295", 4294967295u}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    request().settings.max_redirects = 10;
    redraw();
    click(id_of(FieldKind::SettingsMaxRedirects));
    auto in = f.input_of(field(FieldKind::SettingsMaxRedirects));
    (void)in.update([](input::TextInput &t, input::TextInput::Cx &cx) { t.set_text("", cx); });
    f.type_into(in, c.typed);
    EXPECT_EQ(request().settings.max_redirects, c.max_redirects);
    EXPECT_EQ(in.read().text, c.typed) << "the field keeps what is typed while focused";
  }
  // Once the focus leaves, the field shows the stored number.
  request().settings.max_redirects = 10;
  click(id_of(FieldKind::SettingsProxyUrl));
  EXPECT_EQ(f.input_of(field(FieldKind::SettingsMaxRedirects)).read().text, "10");
  const int before = saves();
  type("http://p:1");
  EXPECT_EQ(request().settings.proxy_url, "http://p:1");
  EXPECT_GT(saves(), before) << "the proxy is saved as typed";
}

TEST(BodySummary, ByMode) {
  auto with = [](auto edit) {
    RequestState r = default_request_state();
    edit(r);
    return r;
  };
  struct Case {
    RequestState request;
    std::string summary;
  } cases[] = {
      {with([](RequestState &r) { r.body_mode = BodyMode::form_url_encoded; }), "nothing"},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::form_url_encoded;
         r.form_params = {{"a b", "1&2", "", true}, {"off", "x", "", false}};
       }),
       "a+b=1%262"},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::multipart_form;
         MultipartParam file;
         file.key = "f";
         file.value = "/tmp/x";
         file.kind = MultipartKind::file;
         r.multipart_params = {file, file, file};
         r.multipart_params[0].kind = r.multipart_params[1].kind = MultipartKind::text;
       }),
       "2 fields, 1 file"},
      // A file part with no file chosen sends nothing: the line says what the send will say.
      {with([](RequestState &r) {
         r.body_mode = BodyMode::multipart_form;
         MultipartParam part;
         part.key = "a";
         r.multipart_params = {part, part};
         r.multipart_params[1].key = "upload";
         r.multipart_params[1].value = "  ";
         r.multipart_params[1].kind = MultipartKind::file;
       }),
       "Multipart part \"upload\" has no file selected"},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::multipart_form;
         r.multipart_params = {MultipartParam{}};
       }),
       "nothing"},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::graph_ql;
         r.graphql.query = "{ a }";
       }),
       "32 bytes of application/json"},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::graph_ql;
         r.graphql.query = "{ a }";
         r.graphql.variables = "{";
       }),
       "GraphQL variables aren't valid JSON: "},
      {with([](RequestState &r) {
         r.body_mode = BodyMode::binary_file;
         r.binary_file = " /home/u/photo.png ";
       }),
       "photo.png as image/png"},
      {with([](RequestState &r) { r.body_mode = BodyMode::binary_file; }), "nothing"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(panels::body_summary(c.request).starts_with(c.summary))
        << panels::body_summary(c.request);
}

TEST_F(KvGridTest, FormatIndentsTheGraphqlVariables) {
  request().body_mode = BodyMode::graph_ql;
  request().graphql.variables = "{\"first\":10}";
  show(shell::request_panel_body);
  EXPECT_TRUE(f.window.find("format-graphql-button"));
  panels::format_graphql_variables(app());
  EXPECT_EQ(request().graphql.variables, "{\n  \"first\": 10\n}");
  EXPECT_EQ(app().status_message, "Variables formatted");
  request().graphql.variables = "{first: 10}";
  panels::format_graphql_variables(app());
  EXPECT_EQ(request().graphql.variables, "{first: 10}");
  EXPECT_EQ(app().status_message, "Variables aren't valid JSON");
  EXPECT_TRUE(app().status_is_error);
}

TEST(AuthSendsPreview, BySchemeAndMasking) {
  struct Case {
    AuthState auth;
    bool revealed;
    std::string preview;
  } cases[] = {
      {{}, false, "nothing"},
      {[] {
         AuthState a;
         a.kind = AuthKind::basic;
         return a;
       }(),
       false, "nothing"},
      {[] {
         AuthState a;
         a.kind = AuthKind::bearer;
         a.token = "abc";
         return a;
       }(),
       false, "Authorization: Bearer ***"},
      {[] {
         AuthState a;
         a.kind = AuthKind::bearer;
         a.token = "abc";
         return a;
       }(),
       true, "Authorization: Bearer abc"},
      {[] {
         AuthState a;
         a.kind = AuthKind::api_key;
         a.api_key_name = "X-Key";
         a.api_key_value = "\u00e9t\u00e9";
         return a;
       }(),
       false, "X-Key: *****"}, // bytes, not characters
      {[] {
         AuthState a;
         a.kind = AuthKind::oauth1;
         a.oauth1_consumer_key = "ck";
         a.oauth1_token = "   ";
         return a;
       }(),
       false, "Authorization: OAuth ... (two-legged HMAC-SHA1, signed at send time)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ui::auth_sends_preview(c.auth, c.revealed), c.preview);
}

TEST_F(KvGridTest, ShortRowsShareALineAndMovedRowsGlideToTheirPlaces) {
  app().settings.show_kv_notes = false;
  request().params = {{"a", "1", "", true}, {"b", "2", "", true}, {"c", "3", "", true}};
  redraw();
  const float available = app().panels.panel_width - 40;
  ASSERT_GT(available, 2 * 340 + 16) << "two short rows fit a line";
  ASSERT_LT(available, 3 * 340 + 32);
  auto at = [&](std::size_t i) {
    auto b = f.window.find(fmt::format("param-row-{}", i));
    EXPECT_TRUE(b);
    return b.value_or(gui::Bounds{});
  };
  EXPECT_EQ(at(0).origin.y, at(1).origin.y);
  EXPECT_NEAR(at(1).origin.x - at(0).origin.x, (available - 16) / 2 + 16, 1);
  EXPECT_NEAR(at(0).size.width, (available - 16) / 2, 1) << "the line's rows share its width";
  EXPECT_GT(at(2).origin.y, at(0).origin.y);
  EXPECT_NEAR(at(2).size.width, available, 1);

  // A longer value needs its own line: the rows move there over 220 ms.
  click(id_of(FieldKind::ParamValue, 1));
  type(std::string(40, 'v'));
  EXPECT_TRUE(panels::kv_grids_animating(app().panels, f.window.window().now()));
  f.test.advance_clock(std::chrono::milliseconds(300));
  redraw();
  EXPECT_FALSE(panels::kv_grids_animating(app().panels, f.window.window().now()));
  EXPECT_GT(at(1).origin.y, at(0).origin.y);
  EXPECT_GT(at(2).origin.y, at(1).origin.y);

  // Another tab lays its rows out at once.
  shell::new_request_tab(app().shell);
  request().params = {{"x", "1", "", true}, {"y", "2", "", true}};
  redraw();
  EXPECT_FALSE(panels::kv_grids_animating(app().panels, f.window.window().now()));
  EXPECT_EQ(at(0).origin.y, at(1).origin.y);

  // Without "Grid Layout" every row takes a line of its own.
  app().settings.kv_grid_layout = false;
  redraw();
  f.test.advance_clock(std::chrono::milliseconds(300));
  redraw();
  EXPECT_GT(at(1).origin.y, at(0).origin.y);
  EXPECT_NEAR(at(0).size.width, available, 1);
}

TEST_F(KvGridTest, AValueTooLongForItsCellWrapsWhileFocused) {
  request().params = {{"q", std::string(120, 'w'), "", true}};
  redraw();
  auto height = [&] { return f.window.find("param-row-0").value_or(gui::Bounds{}).size.height; };
  const float pill = height();
  EXPECT_LT(pill, 40) << "one line, cut off";
  click(id_of(FieldKind::ParamValue, 0));
  redraw();
  EXPECT_GT(height(), pill + 10) << "focused, the whole value shows over several lines";
  click("url-field");
  redraw();
  EXPECT_EQ(height(), pill);
  app().settings.always_show_full_kv = true;
  redraw();
  EXPECT_GT(height(), pill + 10) << "always shown in full";
  // Keys never wrap, so a long key being edited leaves the row a full pill.
  app().settings.always_show_full_kv = false;
  request().params = {{std::string(120, 'k'), "", "", true}};
  click(id_of(FieldKind::ParamKey, 0));
  redraw();
  EXPECT_LT(height(), 40);
  EXPECT_GT(corner("param-row-0"), 14) << "a long key rounds its row as a pill";
}

// A settled panel asks for no frame: the packed rows hand on their heights only when one
// changed, and nothing else of the panels redraws by itself. The clock stands still while it
// is watched, so that the caret's blink draws nothing either.
TEST_F(KvGridTest, ASettledPanelLeavesTheWindowIdle) {
  using namespace std::chrono_literals;
  request().params = {{"a", "1", "", true}, {"b", "2", "", true}, {"c", "3", "", true}};
  request().headers = {{"A", "1", "", true}, {"B", "2", "", true}};
  const struct {
    const char *name;
    std::uint8_t panel;
  } cases[] = {{"params", shell::request_panel_params},
               {"headers", shell::request_panel_headers},
               {"body", shell::request_panel_body},
               {"script", shell::request_panel_script}};
  for (const auto &c : cases) {
    show(c.panel);
    f.test.advance_clock(1s);
    f.test.run_until_parked();
    const auto frames = f.window.window().frame_count();
    f.test.run_until_parked();
    EXPECT_EQ(f.window.window().frame_count(), frames) << c.name;
    EXPECT_FALSE(f.window.window().frame_requested()) << c.name;
  }
}

} // namespace
} // namespace selvor
