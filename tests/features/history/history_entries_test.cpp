#include "features/history/history_entries.h"

#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

class HistoryEntries : public ::testing::Test {
protected:
  void SetUp() override {
    app.services.storage = storage;
    shell::new_request_tab(app.shell);
  }
  RequestState &request() { return shell::active_request_tab_mut(app.shell)->request; }

  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
};

TEST_F(HistoryEntries, EachSendComesFirstAndReplacesTheSameRequestSentBefore) {
  request().url = "http://127.0.0.1:9/orders?page=1";
  const std::string first = storage::add_history_request(app, "Sent");
  request().url = "http://127.0.0.1:9/users";
  const std::string second = storage::add_history_request(app, "Failed");
  ASSERT_EQ(app.history.size(), 2u);
  EXPECT_EQ(app.history[0].id, second);
  EXPECT_EQ(app.history[0].name, "Failed");
  EXPECT_EQ(app.history[1].id, first);
  EXPECT_GT(app.history[0].saved_at_ms, 0u);
  // Library ids are time-ordered (version 7) UUIDs.
  ASSERT_EQ(second.size(), 36u);
  EXPECT_EQ(second[14], '7');

  // The same request again: one entry, the newest, first.
  request().url = "http://127.0.0.1:9/orders?page=1";
  const std::string again = storage::add_history_request(app, "Sent");
  ASSERT_EQ(app.history.size(), 2u);
  EXPECT_EQ(app.history[0].id, again);
  EXPECT_EQ(app.history[1].id, second);
  // A header more makes another request.
  request().headers.push_back({"X-Trace", "1", {}, true});
  storage::add_history_request(app, "Sent");
  EXPECT_EQ(app.history.size(), 3u);
  // The history queues no save of its own: the send saves once it is done.
  EXPECT_EQ(storage->saves(), 0);
}

TEST_F(HistoryEntries, TheStarAddsAndRemovesTheFavoriteOfTheActiveRequest) {
  // Without a URL there is nothing to keep.
  request().url = "  ";
  storage::toggle_favorite(app);
  EXPECT_TRUE(app.favorites.empty());
  EXPECT_FALSE(storage::active_request_is_favorite(app));
  EXPECT_EQ(storage->saves(), 0);

  request().url = "http://127.0.0.1:9/orders/42";
  storage::toggle_favorite(app);
  ASSERT_EQ(app.favorites.size(), 1u);
  EXPECT_EQ(app.favorites[0].name, "Favorite");
  EXPECT_TRUE(storage::active_request_is_favorite(app));
  EXPECT_EQ(app.status_message, "Added to favorites: /orders/42");
  EXPECT_EQ(storage->saves(), 1);

  // Another request is not the favorite; starring it adds a second one in front.
  request().url = "http://127.0.0.1:9/users";
  EXPECT_FALSE(storage::active_request_is_favorite(app));
  storage::toggle_favorite(app);
  ASSERT_EQ(app.favorites.size(), 2u);
  EXPECT_EQ(app.favorites[0].request.url, "http://127.0.0.1:9/users");

  request().url = "http://127.0.0.1:9/orders/42";
  app.sidebar.selected_request = app.favorites[1].id;
  storage::toggle_favorite(app);
  ASSERT_EQ(app.favorites.size(), 1u);
  EXPECT_EQ(app.favorites[0].request.url, "http://127.0.0.1:9/users");
  EXPECT_FALSE(storage::active_request_is_favorite(app));
  EXPECT_EQ(app.status_message, "Removed from favorites: /orders/42");
  EXPECT_FALSE(app.sidebar.selected_request);
  EXPECT_EQ(storage->saves(), 3);

  // The status names the request by its path label: a URL that does not parse, as it stands.
  request().url = "{{base}}/users";
  storage::toggle_favorite(app);
  EXPECT_EQ(app.status_message, "Added to favorites: {{base}}/users");
  storage::toggle_favorite(app);
  EXPECT_EQ(app.status_message, "Removed from favorites: {{base}}/users");
}

} // namespace
} // namespace selvor
