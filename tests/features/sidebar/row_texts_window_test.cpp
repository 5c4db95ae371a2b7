// What the sidebar's rows say in the started program, typed as a person: a collection's row
// tells its age only after a send, sends to one path read apart in History, and a search that
// finds nothing in Collections says so.
#include "shell/tabs.h"
#include "support/process.h"
#include "support/run_command.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace selvor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void keys(StartedWindow &w, const std::string &keys) {
  ASSERT_TRUE(w.window().keystrokes(keys)) << keys;
  w.settle();
}

bool settle_until(StartedWindow &w, const std::function<bool()> &done) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until) {
    w.settle();
    if (done())
      return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

bool sent(StartedWindow &w) {
  const auto &tab = shell::active_request_tab(w.app().shell);
  return !w.app().sends.sending.contains(tab.id) && tab.last_response.has_value();
}

// The texts of the drawn rows whose element ids begin with `prefix`, by id.
std::map<std::string, std::string> row_texts(StartedWindow &w, const std::string &prefix) {
  w.shown("sidebar");
  std::map<std::string, std::string> out;
  for (const auto &record : w.window().find_all(prefix))
    out[record.id] = record.text;
  return out;
}

bool tells_age(const std::string &text) {
  return text.find(" ago") != std::string::npos || text.find("Just now") != std::string::npos ||
         text.find("Yesterday") != std::string::npos;
}

std::string git(const fs::path &folder, const std::string &args) {
  return support::run_command("cd '" + folder.string() + "' && git " + args + " 2>&1").out;
}

// The collection of the window checks, committed, its files last written 22 minutes ago.
fs::path old_collection(const fs::path &to) {
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", to, fs::copy_options::recursive);
  git(to, "init -q -b main && git add -A && git -c user.name=Ada -c user.email=ada@example.com "
          "commit -q -m base");
  for (const auto &entry : fs::directory_iterator(to))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - 22min);
  return to;
}

TEST(SidebarRowTexts, ACollectionRowTellsItsAgeOnlyAfterASend) {
  support::TempDir dir;
  const fs::path folder = old_collection(dir.path() / "checks");
  StartedWindow w;
  w.open(folder);
  auto rows = row_texts(w, "collection-item-label-");
  ASSERT_EQ(rows.size(), 2u) << "both requests are listed";
  for (const auto &[id, text] : rows)
    EXPECT_FALSE(tells_age(text)) << id << ": " << text;

  // The port refuses at once: a failed send is a send all the same.
  w.click("collection-item-oc-health.yml");
  keys(w, "ctrl-enter");
  ASSERT_TRUE(settle_until(w, [&] { return sent(w); })) << w.app().status_message;
  rows = row_texts(w, "collection-item-label-");
  EXPECT_TRUE(tells_age(rows["collection-item-label-oc-health.yml"]))
      << rows["collection-item-label-oc-health.yml"];
  EXPECT_FALSE(tells_age(rows["collection-item-label-oc-note.yml"]))
      << rows["collection-item-label-oc-note.yml"];
  w.flush();
  EXPECT_EQ(git(folder, "status --porcelain"), "") << "opening and sending write nothing there";
}

TEST(SidebarRowTexts, SendsToOnePathReadApartAndAFruitlessSearchSaysSo) {
  support::TempDir dir;
  const fs::path folder = old_collection(dir.path() / "checks");
  StartedWindow w;
  w.open(folder);
  w.click("sidebar-tab-history");
  constexpr int sends = 12;
  for (int n = 1; n <= sends; ++n) {
    keys(w, "ctrl-l");
    w.type_by_key(fmt::format("http://127.0.0.1:9/anything/h?token=abcdefgh&n={}", n));
    keys(w, "ctrl-enter");
    ASSERT_TRUE(settle_until(w, [&] { return sent(w); })) << n;
  }
  ASSERT_EQ(w.app().history.size(), static_cast<std::size_t>(sends));
  const auto rows = row_texts(w, "history-item-label-");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(sends));
  std::set<std::string> labels;
  for (const auto &[id, text] : rows)
    labels.insert(text);
  EXPECT_EQ(labels.size(), rows.size()) << "every row reads like " << *labels.begin();

  w.click("sidebar-tab-collections");
  keys(w, "escape");
  keys(w, "ctrl-f");
  w.type_by_key("nothing-like-it");
  ASSERT_TRUE(w.shown("sidebar-no-match"));
  EXPECT_EQ(w.window().text_of("sidebar-no-match").value_or(""), "No matching requests.");
}

} // namespace
} // namespace selvor::testing
