/*
 * Opens one window that shows the app's small row views side by side in fixed states, so that
 * their looks can be checked at a glance. gallery_state builds a SelvorApp with one request tab
 * whose fields cover the enabled, disabled, secret and blank cases. open_rows_gallery puts that
 * state in an entity and wraps it in RowsGallery, whose render reads it and lays out two bands of
 * titled sections. The rows get a weak handle to the same entity for their changes. Section titles
 * name the state to look for, so sample data and titles have to be changed together.
 */
#include "rows_gallery.h"

#include "app/selvor_app.h"
#include "app/services/empty_script_packages.h"
#include "components/switch_track.h"
#include "domain/cookie/cookie_jar.h"
#include "features/environments/variable_rows.h"
#include "features/git/panel/git_list_chips.h"
#include "features/import/report_rows.h"
#include "features/request/panels/code_languages.h"
#include "features/request/panels/variable_suggestions.h"
#include "features/request/rows/assertion_row.h"
#include "features/request/rows/auth_options.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/request/rows/drag_preview_labels.h"
#include "features/request/rows/multipart_row.h"
#include "features/request/rows/oauth2_param_row.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/response_example_row.h"
#include "features/request/rows/response_header_row.h"
#include "features/request/rows/response_test_row.h"
#include "features/request/rows/template_suggestion_row.h"
#include "features/request/rows/var_suggestion_row.h"
#include "features/settings/switch_position.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/attach_shell.h"
#include "shell/bar_tooltip.h"
#include "shell/tabs.h"

namespace probe {
namespace {

using namespace selvor;

// A fixed "now" in milliseconds. The cookies' expiry times are set from it and the cookie view is
// given it, so their ages look the same on every run.
constexpr std::uint64_t gallery_now_ms = 1'800'000'000'000;

// The update handle of the views that take one, over the gallery's root object.
shell::ViewUpdate update_of(const gui::WeakEntity<SelvorApp> &weak) {
  // Captures the handle by value and weakly: the callback can outlive the render that made it, yet
  // it doesn't keep the app alive. The update's result is dropped, so a call after the app is gone
  // is ignored.
  return [weak](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      // The shell is attached before the change runs, and notify comes last so that the redraw
      // sees the changed state.
      attach_shell(a, cx);
      fn(a, cx);
      cx.notify();
    });
  };
}

// Sets only the four text fields; flags, same-site and expiry keep their defaults until
// gallery_state changes them.
Cookie cookie(std::string name, std::string value, std::string domain, std::string path) {
  Cookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = std::move(domain);
  c.path = std::move(path);
  return c;
}

EnvVar var(std::string key, std::string value, bool enabled, bool secret) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.enabled = enabled;
  v.secret = secret;
  return v;
}

// via lists names the result came through, and error is empty for a test that has no message.
TestResult test_result(std::string name, bool passed, std::vector<std::string> via,
                       std::optional<std::string> error, bool skipped) {
  TestResult r;
  r.name = std::move(name);
  r.passed = passed;
  r.via = std::move(via);
  r.error = std::move(error);
  r.skipped = skipped;
  return r;
}

// Three examples with a success, a redirect and an error status. The last two start as copies of
// the first, so method, URL, headers and body are the same and only name and status differ.
std::vector<ResponseExample> gallery_examples() {
  ResponseExample ok;
  ok.name = "Found";
  ok.status = 200;
  ok.status_text = "OK";
  ok.request_method = "GET";
  ok.request_url = "https://api.example.com/users/42";
  ok.headers = {{"Content-Type", "application/json"}};
  ok.body = "{\"id\": 42, \"name\": \"Ada\"}";
  ResponseExample moved = ok;
  moved.name = "Moved";
  moved.status = 302;
  moved.status_text = "Found";
  ResponseExample missing = ok;
  missing.name = "Missing (copied)";
  missing.status = 404;
  missing.status_text = "Not Found";
  return {ok, moved, missing};
}

// The example row wants a copy callback. This one does nothing, so pressing copy in the gallery
// leaves the clipboard alone.
void no_copy(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &, std::size_t,
             const std::string &) {}

// Builds the whole sample state by value, before any entity or window exists.
SelvorApp gallery_state() {
  SelvorApp app;
  app.services = default_app_services();
  // Attached here for the shell calls that follow, and once more in open_rows_gallery when the
  // state sits in its entity.
  attach_shell(app);
  shell::new_request_tab(app.shell);
  // Points into the active tab, so no other tab may be opened while r is in use.
  auto &r = shell::active_request_tab_mut(app.shell)->request;
  r.method = "POST";
  r.auth.kind = AuthKind::bearer;
  // Index 0 opens the first example, as the EXAMPLES title says.
  app.rows.expanded_example = 0;
  // The second value is a single space, not an empty string, to show that a value of blanks alone
  // is marked too.
  r.path_params = {{"userId", "42", "the account", true}, {"orderId", " ", "", true}};
  // The last field is the enabled flag, so the second capture is drawn as disabled.
  r.vars.post_response = {{"token", "res.body.token", VarTarget::environment, true},
                          {"session", "res.headers.x-session", VarTarget::environment, false}};
  // One plain, one secret and one disabled variable, in the order the helper takes its flags:
  // enabled, then secret.
  r.vars.pre_request = {var("base", "https://api.example.com", true, false),
                        var("apiKey", "s3cr3t-key", true, true), var("old", "1", false, false)};
  // A text part, a file part with a path, and a disabled file part with no path chosen yet.
  r.multipart_params = {{"note", "hello", MultipartKind::text, "", "", true},
                        {"avatar", "/home/ada/photo.png", MultipartKind::file, "", "", true},
                        {"spare", "", MultipartKind::file, "", "", false}};
  // The last flag has the opposite sense to the rows above: true means disabled here. The second
  // assertion has no expected value, as "isNotEmpty" compares with nothing.
  r.runtime.assertions = {{"res.status", "eq", "200", "status is OK", false},
                          {"res.body.items", "isNotEmpty", std::nullopt, "", true}};
  r.form_params = {{"grant_type", "client_credentials", "", true}, {"scope", "read", "", false}};
  // Opened in the state, so that the raw format menu is drawn without a click.
  app.shell.menus.body_mode_menu_open = true;
  // One index serves several menus at once: it marks the third entry among the code languages,
  // auth types, methods and raw formats alike.
  app.rows.hovered_option = 2;
  // The cookies cover different cases: one with all attributes set, one of the same name on
  // another path, one bound to its host and one already expired.
  Cookie secure = cookie("sid", "abc123", "api.example.com", "/");
  secure.secure = secure.http_only = true;
  secure.same_site = "Lax";
  // 90 * 60'000 is 5'400'000 ms, so this cookie has an hour and a half left.
  secure.expires_at = gallery_now_ms + 90 * 60'000;
  Cookie host = cookie("pref", "dark", "example.com", "/");
  host.host_only = true;
  Cookie gone = cookie("old", "x", "example.com", "/app");
  // One second before the fixed now, so this cookie counts as expired.
  gone.expires_at = gallery_now_ms - 1000;
  app.cookie_jar = {secure, cookie("sid", "v2", "api.example.com", "/api"), host, gone};
  return app;
}

// Returns a column that already holds its title; callers append their rows below it.
gui::Div section(std::string title, const ui::ShellColors &c) {
  return gui::div().flex_col().gap(6).child(gui::div()
                                                .text_size(11)
                                                .font_weight(gui::FontWeight::semibold)
                                                .text_color(c.text_muted)
                                                .child(gui::text(std::move(title))));
}

// A bordered box of fixed width that stands for the popup the rows normally sit in.
gui::Div card(float width, const ui::ShellColors &c) {
  return gui::div()
      .w(width)
      .p(4)
      .flex_col()
      .gap(2)
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background);
}

// The second band: OAuth 2.0 parameters, variable suggestions, code languages, raw formats,
// switches, report and filter tabs, tooltip lines, keystrokes, screenshot chips.
gui::AnyElement second_band(const SelvorApp &a, const gui::WeakEntity<SelvorApp> &weak,
                            gui::Window &window, const ui::ShellColors &c) {
  // child changes the Div it is called on, so the loops below can add rows to a named section and
  // ignore the result. Each section is moved into the layout at the end and must not be used after
  // that.
  auto oauth = section("OAUTH 2.0 PARAMETERS (the second disabled)", c);
  // One parameter for the token request's body and one for the authorization URL's query; the
  // second has its enabled flag off.
  const std::vector<OAuth2Param> params = {
      {OAuth2ParamStage::token, "audience", "https://api.example.com", ParamPlacement::body, true},
      {OAuth2ParamStage::authorization, "prompt", "consent", ParamPlacement::query, false}};
  for (std::size_t i = 0; i < params.size(); ++i)
    oauth.child(ui::oauth2_param_row(params[i], i, nullptr, weak, c));

  auto suggestions = section("ADD A VARIABLE (an environment to activate first)", c);
  auto suggestion_card = card(320, c);
  // Only targets that exist already, an environment and a collection, carry an id; globals and the
  // new environment have none.
  const std::vector<panels::VariableSuggestion> targets = {
      {panels::SuggestionKind::defining_environment, "env-2", "Staging"},
      {panels::SuggestionKind::globals, std::nullopt, "Globals"},
      {panels::SuggestionKind::collection, "col-1", "Collection \u00b7 Orders"},
      {panels::SuggestionKind::new_environment, std::nullopt, "New environment"}};
  for (std::size_t i = 0; i < targets.size(); ++i)
    suggestion_card.child(ui::var_suggestion_row(weak, i, targets[i], "page", c));
  suggestions.child(std::move(suggestion_card));

  auto menus = section("CODE LANGUAGES (the first chosen, the third hovered) AND RAW FORMATS", c);
  auto languages = card(180, c);
  // Runs over the language table itself, so a language added there shows up here without a change.
  for (std::size_t i = 0; i < layout::code_languages.size(); ++i)
    languages.child(ui::code_language_option(a, weak, i, c));
  auto formats = card(140, c);
  // The count is written out here: formats 0 to 3 are drawn, whatever other lists hold.
  for (std::size_t i = 0; i < 4; ++i)
    formats.child(ui::raw_format_row(a, weak, i, c));
  menus.child(gui::div()
                  .flex_row()
                  .gap(16)
                  .items_start()
                  .child(std::move(languages))
                  .child(std::move(formats)));

  auto switches = section("SETTINGS SWITCHES (on, off)", c);
  // Draws the same row twice, once for each position. The tracks get different ids so that the
  // window can tell them apart.
  for (bool on : {true, false})
    switches.child(
        gui::div()
            .flex_row()
            .items_center()
            .gap(10)
            .child(components::switch_track(on ? "gallery-switch-on" : "gallery-switch-off",
                                            ui::switch_position("gallery", on, a.shell, window), c))
            .child(gui::text(on ? "Follow redirects" : "Encode URL")));

  auto report = section("IMPORT REPORT (Skipped chosen) AND RUNNER FILTERS (Failed chosen)", c);
  // The last flag marks a skipped request. One entry of the three has it, and one has no message
  // at all.
  const std::vector<ui::ImportReportEntry> entries = {
      {"Orders / List orders", "", false},
      {"Orders / Legacy SOAP", "WebSocket requests are not imported", true},
      {"Orders / Upload", "pm.sendRequest translated", false}};
  auto tabs = gui::div().flex_row().gap(4);
  // The tabs are made from the same entries as the rows below, and both are told that skipped is
  // the chosen kind, so tab and list agree.
  const auto report_tabs = ui::import_report_tabs(entries, 1);
  for (std::size_t i = 0; i < report_tabs.size(); ++i)
    tabs.child(ui::render_import_report_tab(update_of(weak), i, report_tabs[i],
                                            ui::ImportReportKind::skipped, c));
  report.child(std::move(tabs))
      .children(ui::import_report_rows(entries, ui::ImportReportKind::skipped, c));
  auto filters = gui::div().flex_row().gap(4);
  // The last number is the filter's index and the 2 passed below is the chosen one, which makes it
  // Failed. The counts fit together: 9 passed and 3 failed make 12.
  for (const ui::RunnerFilterItem &f :
       std::vector<ui::RunnerFilterItem>{{"All", 12, 0}, {"Passed", 9, 1}, {"Failed", 3, 2}})
    filters.child(ui::render_runner_filter_tab(update_of(weak), f, 2, c));
  report.child(std::move(filters));

  auto lines = section("STACK TOOLTIP AND KEYSTROKES", c);
  auto tooltip = card(360, c);
  // A message line followed by an indented stack line, the two shapes a script error has.
  tooltip.children(
      ui::stack_tooltip_lines({"TypeError: Cannot read properties of undefined (reading 'id')",
                               "    at post-response (Orders / List orders:3:18)"},
                              c.text_muted));
  lines.child(std::move(tooltip))
      .child(gui::div().flex_row().gap(4).children(
          ui::keystroke_labels({"ctrl-shift-p", "ctrl-enter"}, c.text_muted)));

  auto chips = section("SCREENSHOTS", c);
  // The last argument is left empty, as the chip is only looked at here.
  chips.child(gui::div().flex_row().gap(6).child(
      ui::feedback_screenshot_chip(0, "/home/ada/Pictures/window.png", c, {})));

  // The wide OAuth section stands on its own line. The three columns below use the same widths and
  // gap as the first band, so the two bands line up.
  return gui::div()
      .flex_col()
      .gap(14)
      .child(oauth.w(900))
      .child(gui::div()
                 .flex_row()
                 .gap(20)
                 .child(gui::div()
                            .flex_col()
                            .gap(14)
                            .w(600)
                            .child(std::move(suggestions))
                            .child(std::move(switches)))
                 .child(gui::div()
                            .flex_col()
                            .gap(14)
                            .grow()
                            .child(std::move(menus))
                            .child(std::move(report)))
                 .child(gui::div()
                            .flex_col()
                            .gap(14)
                            .w(420)
                            .child(std::move(lines))
                            .child(std::move(chips))));
}

// The root view. It holds a strong handle, so the app state lives as long as the gallery, while
// the rows get only weak ones.
struct RowsGallery {
  gui::Entity<SelvorApp> app;

  gui::AnyElement render(gui::Window &window, gui::Context<RowsGallery> &) {
    // Read afresh on each render, so a change made through a row shows up in the next frame.
    const SelvorApp &a = app.read();
    auto weak = app.downgrade();
    const auto &c = ui::default_shell_colors();
    // Taken from the active tab, which gallery_state has opened; the request sections below read
    // their rows from it.
    const auto &r = shell::active_request_tab(a.shell).request;

    auto paths = section("PATH PARAMETERS (a blank value in amber)", c);
    // The index goes along with each row, in this and the following loops, so that the row knows
    // its place in the request's list.
    for (std::size_t i = 0; i < r.path_params.size(); ++i)
      paths.child(ui::path_param_row(a, i, r.path_params[i], c));
    auto captures = section("CAPTURES (the second disabled)", c);
    for (std::size_t i = 0; i < r.vars.post_response.size(); ++i)
      captures.child(ui::capture_row(a, weak, i, r.vars.post_response[i], c));
    auto vars = section("PRE-REQUEST VARIABLES (secret, disabled)", c);
    for (std::size_t i = 0; i < r.vars.pre_request.size(); ++i)
      vars.child(ui::request_var_row(a, weak, i, r.vars.pre_request[i], c));
    auto parts = section("MULTIPART (text, file, disabled file)", c);
    for (std::size_t i = 0; i < r.multipart_params.size(); ++i)
      parts.child(ui::multipart_row(a, weak, i, r.multipart_params[i], c));
    auto form = section("FORM URL ENCODED", c);
    for (std::size_t i = 0; i < r.form_params.size(); ++i)
      form.child(ui::form_row(a, weak, i, r.form_params[i], c));

    auto checks = section("ASSERTIONS (the second disabled)", c);
    for (std::size_t i = 0; i < r.runtime.assertions.size(); ++i)
      checks.child(ui::assertion_row(a, weak, i, r.runtime.assertions[i], c));

    auto tests = section("TESTS (pass, fail with message, skipped) AND HEADERS", c);
    // A pass, a failure with a message that came through two named steps, and a skipped test. The
    // skipped one has passed set to false as well, so the row must look at skipped to tell it from
    // a failure.
    const std::vector<TestResult> results = {
        test_result("status is 200", true, {}, std::nullopt, false),
        test_result("token is set", false, {"Login", "Auth"}, "expected a string, got null", false),
        test_result("only on staging", false, {}, std::nullopt, true)};
    for (std::size_t i = 0; i < results.size(); ++i)
      tests.child(ui::response_test_row(i, results[i], c));
    tests.child(ui::response_header_row("content-type", "application/json", c.border_variant,
                                        c.info, c.text_muted));
    // A name too long for its column, to show where it is cut.
    tests.child(ui::response_header_row("x-a-very-long-header-name-that-is-cut", "1",
                                        c.border_variant, c.info, c.text_muted));
    auto examples = section("EXAMPLES (first expanded, third copied)", c);
    const auto list = gallery_examples();
    // Marks index 2, the third example, as copied at the zero instant. The row gets that same
    // instant as the current time, so no time has passed and the copied mark is still shown.
    const ui::CopiedExample copied = std::pair<std::size_t, gui::Instant>{2, gui::Instant{}};
    for (std::size_t i = 0; i < list.size(); ++i)
      examples.child(
          ui::response_example_row(a, weak, i, list[i], false, copied, gui::Instant{}, c, no_copy));
    auto auth = section("AUTH MENU (Bearer current and hovered) AND A CHOICE", c);
    auto auth_menu = gui::div()
                         .w(200)
                         .p(4)
                         .flex_col()
                         .gap(2)
                         .rounded(8)
                         .border(1)
                         .border_color(c.border_variant)
                         .bg(c.elevated_surface_background);
    // k serves as the auth kind and as the row's index, so the menu follows the enum's order. The
    // upper bound is included, which gives eleven rows from 0 to 10.
    for (std::size_t k = 0; k <= 10; ++k)
      auth_menu.child(ui::auth_type_option_row(a, weak, static_cast<AuthKind>(k), k, c));
    auth.child(gui::div()
                   .flex_row()
                   .gap(16)
                   .items_start()
                   .child(std::move(auth_menu))
                   .child(ui::choice_chip_row(
                       weak, "api-key-placement", {"Header", "Query Params"}, 1,
                       [](SelvorApp &, std::size_t) {}, c)));

    auto popup = section("TEMPLATE COMPLETIONS (selected, secret masked)", c);
    auto popup_card = gui::div()
                          .w(300)
                          .p(4)
                          .flex_col()
                          .gap(2)
                          .rounded(8)
                          .border(1)
                          .border_color(c.border_variant)
                          .bg(c.elevated_surface_background);
    // The last two flags are secret and selected: the first row is the selected one and the second
    // the secret one. The secret's value is passed in plain, and hiding it is left to the row. The
    // timestamp is a fixed text, so the picture doesn't change between runs.
    const std::vector<input::TemplateCompletionRow> candidates = {
        {"{{baseUrl}}", "environment", "https://api.example.com", 0, false, true},
        {"{{apiKey}}", "collection", "s3cr3t-key", 1, true, false},
        {"{{$timestamp}}", "dynamic", "1798761600", 2, false, false}};
    for (const auto &row : candidates)
      popup_card.child(ui::template_suggestion_row(weak, row, c));
    popup.child(std::move(popup_card));

    auto methods = section("METHOD MENU (POST current, PUT hovered)", c);
    auto menu = gui::div()
                    .w(160)
                    .p(4)
                    .flex_col()
                    .gap(2)
                    .rounded(8)
                    .border(1)
                    .border_color(c.border_variant)
                    .bg(c.elevated_surface_background);
    // The current method comes from the request, which is set to POST, and the hovered one from
    // the shared index.
    for (std::size_t i = 0; i < ui::request_methods.size(); ++i)
      menu.child(ui::method_option_row(a, weak, i, ui::request_methods[i], c));
    methods.child(std::move(menu));
    auto modes = section("BODY MODE (Raw selected, format menu open, XML hovered)", c);
    auto selector = gui::div().flex_row().gap(2).p(2).rounded(6).bg(c.element_background);
    for (std::size_t i = 0; i < ui::body_mode_order.size(); ++i)
      selector.child(ui::body_mode_option(a, weak, i, c));
    // An empty box 130 high that leaves room below the selector for the open format menu, which
    // would otherwise cover the cookies.
    modes.child(std::move(selector)).child(gui::div().h(130));
    auto cookies = section("COOKIES", c);
    // cookie_manager_view puts its elements in this vector rather than returning them; they are
    // moved into the section afterwards.
    std::vector<gui::AnyElement> groups;
    std::size_t counter = 0;
    // The jar is grouped by domain first: the four cookies make two groups of two.
    ui::cookie_manager_view(cookies_by_domain(a.cookie_jar), groups, counter, gallery_now_ms, c,
                            weak);
    cookies.children(std::move(groups));

    auto drag = section("DRAG PREVIEW LABELS (the long one cut)", c);
    // The second label is 9 + 120 + 10 = 139 characters long, enough to need cutting.
    drag.children(ui::drag_preview_labels(
        {"Users / List users", "Orders / " + std::string(120, 'x') + " / the end"}, c.text));

    // The outer columns have fixed widths and the middle one takes what is left. In a window 1720
    // wide that is 1720 less 40 of padding, 600 and 420 of columns and 40 of gaps, so 620.
    auto first_band = gui::div()
                          .flex_row()
                          .gap(20)
                          .child(gui::div()
                                     .flex_col()
                                     .gap(14)
                                     .w(600)
                                     .child(std::move(paths))
                                     .child(std::move(captures))
                                     .child(std::move(vars))
                                     .child(std::move(parts))
                                     .child(std::move(form))
                                     .child(std::move(checks))
                                     .child(std::move(popup)))
                          .child(gui::div()
                                     .flex_col()
                                     .gap(14)
                                     .grow()
                                     .child(std::move(methods))
                                     .child(std::move(modes))
                                     .child(std::move(cookies)))
                          .child(gui::div()
                                     .flex_col()
                                     .gap(14)
                                     .w(420)
                                     .child(std::move(tests))
                                     .child(std::move(examples))
                                     .child(std::move(auth))
                                     .child(std::move(drag)));
    // Background, text colour, font and size are set once on the root, for both bands.
    return gui::div()
        .id("rows-gallery")
        .size_full()
        .flex_col()
        .gap(28)
        .p(20)
        .bg(c.panel_background)
        .text_color(c.text)
        .font_family("Inter")
        .text_size(13)
        .child(std::move(first_band))
        .child(second_band(a, weak, window, c));
  }
};

} // namespace

// Fills the entity first, then attaches the shell to the state in its final place, and only then
// opens the window, so the first frame finds everything ready.
std::expected<gui::WindowId, selvor::Error> open_rows_gallery(gui::App &app) {
  auto root = app.create<SelvorApp>(gallery_state());
  (void)root.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  // The gallery gets a copy of the entity handle, so the state stays alive after this function
  // returns.
  auto gallery = app.create<RowsGallery>(RowsGallery{root});
  gui::WindowOptions options;
  options.title = "Selvor rows gallery";
  // Large enough for both bands at once, as the root has no scrolling of its own.
  options.size = {1720, 1560};
  options.client_decorations = false;
  // The handle is captured by value, since the callback must not depend on this function's locals.
  auto opened =
      app.open_window(options, [gallery](gui::Window &) { return gui::AnyView::of(gallery); });
  // Only the message is carried over into the caller's error type.
  if (!opened)
    return std::unexpected(opened.error().message);
  return *opened;
}

} // namespace probe
