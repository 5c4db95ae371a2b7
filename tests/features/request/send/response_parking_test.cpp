/*
 * Checks that large responses of tabs not on screen leave memory and return when their tab is
 * shown. upkeep_parked_responses only starts the work and run_until_parked lets it finish, so a
 * test can change a tab between the two and see whether the late result is dropped. sends.parking
 * holds the jobs under way and sends.parked the stored bodies, both by tab id.
 */
#include "tests/features/request/send/send_fixture.h"

#include "features/request/send/response_parking.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace selvor::testing {
namespace {

// Gives exactly size bytes: for 200000 the opening takes 6, the filler 199992 and the ending 2.
// The size must be at least 8, since the subtraction is unsigned and would wrap below that.
std::string one_line_json(std::size_t size) {
  std::string body = "{\"k\":\"";
  body += std::string(size - body.size() - 2, 'x');
  return body + "\"}";
}

// Two tabs: the first, inactive, holds a large one-line JSON response.
struct ParkedTabs {
  ParkedTabs() {
    auto &first = f.add_tab("http://example.test/1");
    first_id = first.id;
    first.last_response = ResponseRecord{};
    first.last_response->body = one_line_json(200000);
    // Not zero, so that the reset to 0 on parking can be seen.
    first.last_response->version = 5;
    // The newly added tab becomes the active one, which makes the first a candidate for parking.
    // The reference to the first tab is not used after this, as adding a tab may move the others.
    f.add_tab("http://example.test/2");
  }
  shell::RequestTab &first() { return f.app().shell.tabs.request_tabs.front(); }
  // Only starts jobs; their results arrive with the next run_until_parked.
  void upkeep() {
    f.update([](SelvorApp &a, gui::App &cx) { send::upkeep_parked_responses(a, cx); });
  }
  SendFixture f;
  std::string first_id;
};

class Parking : public ::testing::Test, public ParkedTabs {};

TEST_F(Parking, AnInactiveLargeResponseIsParkedAndComesBackFormatted) {
  upkeep();
  // The job is registered at once, before it has run.
  EXPECT_TRUE(f.app().sends.parking.contains(first_id));
  f.test().run_until_parked();
  EXPECT_TRUE(first().last_response->body.empty());
  EXPECT_EQ(first().last_response->version, 0u);
  ASSERT_TRUE(f.app().sends.parked.contains(first_id));

  // Showing the tab is not enough by itself: the next upkeep starts the restore and the run
  // completes it.
  shell::activate_request_tab(f.app().shell, first_id);
  upkeep();
  f.test().run_until_parked();
  const auto &r = *first().last_response;
  EXPECT_EQ(r.body, one_line_json(200000));
  EXPECT_NE(r.display_text().find("\n  \"k\""), std::string::npos);
  // The body is a single object, so there is one fold.
  EXPECT_EQ(r.folds.size(), 1u) << "the line index came with it";
  EXPECT_FALSE(f.app().sends.parked.contains(first_id));
}

// A closed tab waits in the reopen stack; its large response leaves the heap there too, and
// reopening (which gives the tab a new id) brings it back whether it was parked before or
// after the close.
TEST(ParkingReopen, AClosedTabsResponseIsParkedAndComesBackWhenReopened) {
  // Parked before the close, the stored body must survive it; otherwise the upkeep after the close
  // has to park it from the reopen stack.
  for (bool parked_before_close : {false, true}) {
    ParkedTabs p;
    if (parked_before_close) {
      p.upkeep();
      p.f.test().run_until_parked();
      ASSERT_TRUE(p.f.app().sends.parked.contains(p.first_id));
    }
    shell::close_tab(p.f.app().shell, p.first_id);
    ASSERT_EQ(p.f.app().shell.tabs.closed_request_tabs.size(), 1u);
    p.upkeep();
    p.f.test().run_until_parked();
    EXPECT_TRUE(p.f.app().shell.tabs.closed_request_tabs.back().last_response->body.empty())
        << "off the heap while closed; parked before the close: " << parked_before_close;
    // While the tab is closed, the entry stays under its old id.
    ASSERT_TRUE(p.f.app().sends.parked.contains(p.first_id));

    ASSERT_TRUE(shell::reopen_last_closed_tab(p.f.app().shell));
    p.upkeep();
    p.f.test().run_until_parked();
    const auto &tabs = p.f.app().shell.tabs;
    // The reopened tab has a new id, so first_id no longer finds it; it is looked up as the active
    // tab.
    auto it = std::find_if(tabs.request_tabs.begin(), tabs.request_tabs.end(),
                           [&](const auto &t) { return t.id == tabs.active_request_tab_id; });
    ASSERT_NE(it, tabs.request_tabs.end());
    ASSERT_TRUE(it->last_response);
    EXPECT_EQ(it->last_response->body, one_line_json(200000))
        << "parked before the close: " << parked_before_close;
    // Nothing may be left under the old id either, or the stored body would outlive its use.
    EXPECT_TRUE(p.f.app().sends.parked.empty());
  }
}

// Each case changes the tab after the job has started and before it lands. The late result must
// neither empty the body nor leave a parked entry.
TEST_F(Parking, AJobWhoseTabChangedMeanwhileIsDropped) {
  struct Case {
    const char *name;
    std::function<void(ParkedTabs &)> meanwhile;
  } cases[] = {
      {"shown again",
       [](ParkedTabs &p) { shell::activate_request_tab(p.f.app().shell, p.first_id); }},
      {"a new response",
       [](ParkedTabs &p) {
         p.first().last_response->body = "new";
         p.first().last_response->version = 9;
       }},
  };
  for (const auto &c : cases) {
    ParkedTabs p;
    p.upkeep();
    c.meanwhile(p);
    p.f.test().run_until_parked();
    EXPECT_FALSE(p.first().last_response->body.empty()) << c.name;
    EXPECT_FALSE(p.f.app().sends.parked.contains(p.first_id)) << c.name;
  }
}

TEST_F(Parking, SmallResponsesStayAndARestoreNeverOverwritesANewerOne) {
  auto &small = f.app().shell.tabs.request_tabs.back();
  small.last_response = ResponseRecord{};
  small.last_response->body = std::string(1000, 'y');
  // Now the small response is the inactive one, and upkeep must leave it where it is.
  shell::activate_request_tab(f.app().shell, first_id);
  upkeep();
  f.test().run_until_parked();
  EXPECT_FALSE(f.app().sends.parked.contains(small.id)) << "below the parking size";

  shell::activate_request_tab(f.app().shell, small.id);
  upkeep();
  f.test().run_until_parked();
  ASSERT_TRUE(f.app().sends.parked.contains(first_id));
  shell::activate_request_tab(f.app().shell, first_id);
  upkeep();
  // Written while the restore is under way; the old body arriving later must not replace it.
  first().last_response->body = "newer";
  f.test().run_until_parked();
  EXPECT_EQ(first().last_response->body, "newer");
}

TEST_F(Parking, BigBodiesGoToPrivateFilesThatLeaveWithTheirLastHandle) {
  // 3 MiB is enough to be stored in a file, where the variant holds a path.
  first().last_response->body = one_line_json(3 << 20);
  upkeep();
  f.test().run_until_parked();
  ASSERT_TRUE(f.app().sends.parked.contains(first_id));
  const auto &stored = f.app().sends.parked.at(first_id).body;
  const auto *path = std::get_if<std::filesystem::path>(&stored->content);
  ASSERT_TRUE(path) << "spilled to the scratch folder";
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  // Only the owner may read and write the file, as a response can hold private data.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A copy, because path points into the parked entry, which the restore removes.
  const std::filesystem::path file = *path;

  shell::activate_request_tab(f.app().shell, first_id);
  upkeep();
  f.test().run_until_parked();
  EXPECT_EQ(first().last_response->body.size(), std::size_t{3 << 20});
  EXPECT_FALSE(std::filesystem::exists(file)) << "removed with its last handle";
}

TEST_F(Parking, AnUnreadableScratchFileIsReported) {
  // 2 MiB also goes to a file; if it did not, std::get below would throw.
  first().last_response->body = one_line_json(2 << 20);
  upkeep();
  f.test().run_until_parked();
  const auto &stored = f.app().sends.parked.at(first_id).body;
  // Deleting the file behind the app's back makes the restore fail when it reads.
  std::filesystem::remove(std::get<std::filesystem::path>(stored->content));
  shell::activate_request_tab(f.app().shell, first_id);
  upkeep();
  f.test().run_until_parked();
  EXPECT_EQ(f.app().status_message, "Could not read the response back from its scratch file");
  EXPECT_TRUE(f.app().status_is_error);
}

} // namespace
} // namespace selvor::testing
