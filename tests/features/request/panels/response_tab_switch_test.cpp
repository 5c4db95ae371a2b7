// A tab's response looks the same whichever road shows it, and keeps its search step and scroll
// while another tab is shown.
#include "domain/response/visible_rows.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace selvor::testing {
namespace {

constexpr int needles = 300;

// A JSON file as a server might keep it: indented by one space, 300 items of hay rows, a
// "needle" in each.
std::string one_space_json() {
  std::string out = "[\n";
  for (int i = 0; i < needles; ++i) {
    out += fmt::format(" {{\n  \"name\": \"needle {}\",\n  \"hay\": [\n", i);
    for (int k = 0; k < 300; ++k)
      out += fmt::format("   \"straw {:03} of a bale big enough to matter at all\"{}\n", k,
                         k + 1 < 300 ? "," : "");
    out += fmt::format("  ]\n }}{}\n", i + 1 < needles ? "," : "");
  }
  return out + "]\n";
}

const shell::RequestTab &shown_tab(StartedWindow &w) {
  return shell::active_request_tab(w.app().shell);
}

void keys(StartedWindow &w, const std::string &keys) {
  ASSERT_TRUE(w.window().keystrokes(keys)) << keys;
  w.settle();
}

// Draws and runs work until `done`, for at most `limit` of real time.
bool settle_until(StartedWindow &w, const std::function<bool()> &done,
                  std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    w.settle();
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string drawn(StartedWindow &w, const std::string &id) {
  if (!w.shown(id))
    return "<not drawn>";
  return w.window().text_of(id).value_or("<not drawn>");
}

// The text's rows 1 and 2: the indentation the view gives the body.
std::string head_rows(const ResponseRecord &r) {
  const std::string_view text = shown_response_text(r);
  return std::string(text.substr(0, text.find('\n', text.find('\n', 2) + 1)));
}

// The shown tab's response is in, not parked, and its text is settled.
bool shown_settled(StartedWindow &w) {
  const auto &t = shown_tab(w);
  return !w.app().sends.sending.contains(t.id) && t.last_response &&
         t.last_response->version != 0 && !w.app().sends.parked.contains(t.id) &&
         !w.app().sends.parking.contains(t.id) && w.app().sends.json_format_queue.empty();
}

bool shown_formatted(StartedWindow &w) {
  return shown_settled(w) && shown_tab(w).last_response->formatted();
}

TEST(TabSwitchSendRoad, ALargeJsonResponseKeepsItsLookSearchAndScrollAcrossATabSwitch) {
  auto nginx = support::NginxPeer::start();
  const std::string body = one_space_json();
  ASSERT_GT(body.size(), 4'500'000u);
  {
    std::ofstream out(nginx->www() / "bales.json", std::ios::binary);
    out << body;
  }
  StartedWindow w;
  keys(w, "ctrl-l");
  w.type_by_key(nginx->http_url("/bales.json"));
  keys(w, "ctrl-enter");
  ASSERT_TRUE(settle_until(w, [&] { return shown_formatted(w); })) << w.app().status_message;
  const std::string first_id = shown_tab(w).id;
  const std::string formatted = "[\n  {\n    \"name\": \"needle 0\",";
  EXPECT_EQ(head_rows(*shown_tab(w).last_response), formatted) << "a send shows two spaces";

  keys(w, "ctrl-shift-f");
  w.type_by_key("needle");
  ASSERT_TRUE(settle_until(w, [&] { return drawn(w, "response-search-counter") == "1/300"; }))
      << drawn(w, "response-search-counter");
  keys(w, "enter");
  ASSERT_TRUE(settle_until(w, [&] { return drawn(w, "response-search-counter") == "2/300"; }))
      << drawn(w, "response-search-counter");
  const auto scrolled = w.app().panels.response_rows_scroll.list_position();
  ASSERT_GT(scrolled.item, 100u) << "the second match is far below the first";
  const std::string top_row = drawn(w, fmt::format("response-row-{}", scrolled.item + 1));
  ASSERT_NE(top_row, "<not drawn>");

  // Another tab: the large response leaves the heap for a scratch file meanwhile.
  w.click("request-tab-add-button");
  ASSERT_NE(shown_tab(w).id, first_id);
  ASSERT_TRUE(settle_until(w, [&] { return w.app().sends.parked.contains(first_id); }))
      << w.app().shell.tabs.request_tabs.size() << " tabs; parking "
      << w.app().sends.parking.contains(first_id) << "; queued "
      << w.app().sends.json_format_queue.size();
  keys(w, "ctrl-shift-tab");
  ASSERT_EQ(shown_tab(w).id, first_id);
  ASSERT_TRUE(settle_until(w, [&] { return shown_settled(w); }));
  EXPECT_TRUE(settle_until(
      w, [&] { return shown_formatted(w); }, std::chrono::seconds(5)));
  EXPECT_EQ(head_rows(*shown_tab(w).last_response), formatted) << "restored with the same look";
  EXPECT_TRUE(settle_until(
      w, [&] { return drawn(w, "response-search-counter") == "2/300"; }, std::chrono::seconds(5)))
      << drawn(w, "response-search-counter");
  EXPECT_EQ(w.app().panels.response_rows_scroll.list_position(), scrolled);
  EXPECT_EQ(drawn(w, fmt::format("response-row-{}", scrolled.item + 1)), top_row);

  // The next step goes on from the match it was left at.
  w.click("response-search-next");
  EXPECT_TRUE(settle_until(
      w, [&] { return drawn(w, "response-search-counter") == "3/300"; }, std::chrono::seconds(5)))
      << drawn(w, "response-search-counter");

  // The stored response, read back after a restart, looks the same too.
  const std::string url = shown_tab(w).request.url;
  w.stop();
  w.start();
  ASSERT_EQ(shown_tab(w).request.url, url);
  ASSERT_TRUE(settle_until(w, [&] { return shown_settled(w); }));
  EXPECT_TRUE(settle_until(
      w, [&] { return shown_formatted(w); }, std::chrono::seconds(5)));
  EXPECT_EQ(head_rows(*shown_tab(w).last_response), formatted) << "a stored response";
}

// The same walk in the real window: the look after the send, after the tab switch and after a
// restart, and the search step and scroll it was left at.
TEST(TabSwitchSendRoad, TheRealWindowShowsTheSameLookAndPlace) {
  auto nginx = support::NginxPeer::start();
  {
    std::ofstream out(nginx->www() / "bales.json", std::ios::binary);
    out << one_space_json();
  }
  support::TempDir dir;
  auto r = run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) /
                            "scenarios/response_tab_switch.json",
                        dir.path(), " --var BIG=" + nginx->http_url("/bales.json"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  for (auto shot : {"16-second-match.png", "22-back-where-it-was.png", "29-stored-two-spaces.png"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots" / shot)) << shot << "\n" << r.out;
}

} // namespace
} // namespace selvor::testing
