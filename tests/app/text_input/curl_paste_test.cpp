/*
 * Checks pasting a curl command into the active request, and the count of active checks on a
 * request. PasteFixture builds an app with a stub parser and one open tab. The paste hands its
 * text to the stub, whose canned request then replaces the one in the tab. Depending on the
 * settings, literal dates in that request become placeholders and its parameters are shown in the
 * URL. A parser error has to leave the tab and the project entries as they were.
 */
#include "app/text_input/curl_paste.h"

#include "app/selvor_app.h"
#include "domain/dynamic/captured_time.h"
#include "features/request/panels/request_badges.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"
#include "support/idle_services.h"
#include "tests/app/startup/recording_storage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>

namespace selvor {
namespace {

// The parser of the import subsystem as the paste sees it: one known command, the parser's
// message for everything else; the texts it was handed are kept.
struct CurlParser : IdleOnboarding {
  RequestState parsed;
  // Kept so that a test can check that the command reached the parser unchanged and exactly once.
  std::vector<std::string> seen;
  std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view text) override {
    seen.emplace_back(text);
    // Whatever follows this prefix is ignored. The result is always the prepared request, so a
    // test changes the outcome by editing `parsed` before it pastes.
    if (text.starts_with("curl https://x.test"))
      return curl::CurlPaste{parsed, "curl command parsed"};
    return std::unexpected(std::string("curl: missing URL"));
  }
};

std::string local_date(int days_from_today) {
  const auto local = CapturedTime::now().local();
  // The local time is cut to the start of its day before the offset is added, so -1 gives the
  // previous calendar date and not a moment 24 hours ago.
  const auto day =
      std::chrono::floor<std::chrono::days>(local) + std::chrono::days(days_from_today);
  const std::chrono::year_month_day ymd(day);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

struct PasteFixture {
  SelvorApp app;
  std::shared_ptr<CurlParser> parser = std::make_shared<CurlParser>();

  PasteFixture() {
    app.services = default_app_services();
    // Storage and parser are swapped in before attach_shell runs, so the shell is attached to an
    // app that already has the test's own services.
    app.services.storage = std::make_shared<testing::RecordingStorage>();
    app.services.onboarding = parser;
    attach_shell(app);
    shell::new_request_tab(app.shell);
    auto &tab = app.shell.tabs.request_tabs.back();
    tab.request.url = "https://before.test";
    // These links belong to the tab and not to the request, so they have to survive when the
    // request is replaced.
    tab.collection_id = "c1";
    tab.saved_request_id = "r1";
    // The same date goes into a parameter value, its description, a header, the body and a
    // multipart part. A test can then tell which of these places are rewritten and which are left
    // alone.
    const std::string yesterday = local_date(-1);
    RequestState &r = parser->parsed;
    r.method = "POST";
    r.url = "https://x.test/items";
    r.params = {{"from", yesterday, "since " + yesterday, true}};
    r.headers = {{"X-Day", yesterday, "", true}};
    r.body = R"({"day":")" + yesterday + R"("})";
    r.multipart_params = {{"day", yesterday, MultipartKind::text, "", "", true}};
  }
  const shell::RequestTab &tab() const { return app.shell.tabs.request_tabs.back(); }
};

TEST(CurlPaste, ReplacesTheActiveRequestAndKeepsTheTabsLinks) {
  PasteFixture f;
  const std::string id = f.tab().id;
  ASSERT_TRUE(paste_curl_command(f.app, "curl https://x.test/items -X POST"));
  EXPECT_EQ(f.parser->seen, std::vector<std::string>{"curl https://x.test/items -X POST"});
  EXPECT_EQ(f.tab().id, id);
  EXPECT_EQ(f.tab().collection_id, "c1");
  EXPECT_EQ(f.tab().saved_request_id, "r1");
  EXPECT_EQ(f.tab().request.method, "POST");
  EXPECT_EQ(f.app.status_message, "curl command parsed");
  EXPECT_FALSE(f.app.status_is_error);
  ASSERT_FALSE(f.app.project_requests.empty());
  EXPECT_EQ(f.app.project_requests.front().name, "Parsed");
  // The paste also adds an entry to the project requests and remembers its id, which must be the
  // id of the entry now at the front.
  EXPECT_EQ(f.app.sends.last_project_request_id, f.app.project_requests.front().id);
  EXPECT_EQ(f.app.shell.focus.focused_field.kind, FieldKind::Url);

  // With no tab open the paste opens one for the command.
  f.app.shell.tabs.request_tabs.clear();
  ASSERT_TRUE(paste_curl_command(f.app, "curl https://x.test/items -X POST"));
  ASSERT_EQ(f.app.shell.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(f.tab().request.method, "POST");
}

TEST(CurlPaste, LiteralDatesBecomeRelativeOnlyWithTheSetting) {
  const std::string yesterday = local_date(-1);
  for (bool on : {true, false}) {
    PasteFixture f;
    f.app.settings.auto_date_parsing = on;
    // With the full URL setting off, the parameters stay out of the URL and the values can be
    // compared by themselves.
    f.app.settings.show_full_url_params = false;
    ASSERT_TRUE(paste_curl_command(f.app, "curl https://x.test/items"));
    const RequestState &r = f.tab().request;
    const std::string want = on ? "{{yesterday}}" : yesterday;
    EXPECT_EQ(r.params[0].value, want) << on;
    EXPECT_EQ(r.headers[0].value, want) << on;
    EXPECT_EQ(r.body, R"({"day":")" + want + R"("})") << on;
    // Descriptions and multipart parts stay as parsed.
    EXPECT_EQ(r.params[0].description, "since " + yesterday) << on;
    EXPECT_EQ(r.multipart_params[0].value, yesterday) << on;
  }
}

TEST(CurlPaste, TheUrlShowsTheParametersWhenTheSettingSaysSo) {
  PasteFixture f;
  f.app.settings.auto_date_parsing = true;
  f.app.settings.show_full_url_params = true;
  // Encoding is turned off so that the expected URL can contain the braces as they are. The date
  // has to be replaced before the URL is built, or the literal date would show up in it.
  f.parser->parsed.settings.encode_url = false;
  ASSERT_TRUE(paste_curl_command(f.app, "curl https://x.test/items"));
  EXPECT_EQ(f.tab().request.url, "https://x.test/items?from={{yesterday}}");
}

TEST(CurlPaste, AFailedParseChangesNothing) {
  PasteFixture f;
  const std::size_t entries = f.app.project_requests.size();
  auto result = paste_curl_command(f.app, "curl -H 'A: b'");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "curl: missing URL");
  EXPECT_EQ(f.tab().request.url, "https://before.test");
  EXPECT_EQ(f.app.project_requests.size(), entries);
  EXPECT_NE(f.app.status_message, "curl command parsed");
}

TEST(CountActiveChecks, CountsScriptsWithCodeAndEnabledAssertions) {
  PasteFixture f;
  RequestState &r = f.app.shell.tabs.request_tabs.back().request;
  // The first script is only white space and does not count. One script with code and two enabled
  // assertions make 3.
  r.runtime.scripts = {{ScriptKind::before_request, "  \n ", ScriptSyntax::scrivel},
                       {ScriptKind::tests, "test(\"a\", true)", ScriptSyntax::scrivel}};
  RuntimeAssertion on, off;
  off.disabled = true;
  r.runtime.assertions = {on, off, on};
  // The active request is looked up again on each call, so the second call sees the blank request
  // once the tabs are gone.
  const auto active = [&] {
    return panels::count_active_checks(shell::active_request_tab(f.app.shell).request);
  };
  EXPECT_EQ(active(), 3u);
  f.app.shell.tabs.request_tabs.clear();
  EXPECT_EQ(active(), 0u) << "the blank request without a tab";
}

} // namespace
} // namespace selvor
