/*
 * Runs new_collection against a recording storage and checks both the collection it appends and
 * the order of the storage calls. The storage has to be in app.services before the call, since the
 * calls it records are the evidence.
 */
#include "app/new_collection.h"

#include "app/selvor_app.h"
#include "startup/recording_storage.h"

#include <gtest/gtest.h>

#include <regex>

namespace selvor {
namespace {

TEST(NewCollection, AnEmptyCollectionGetsItsFolderAndIsSaved) {
  SelvorApp app;
  auto storage = std::make_shared<testing::RecordingStorage>();
  app.services.storage = storage;
  LibraryCollection old;
  old.id = "c-old";
  // The new order is one past this, 4 + 1 = 5, and not the number of collections, which would give
  // 1 or 2.
  old.order = 4;
  collections_mut(app).push_back(old);
  new_collection(app);
  ASSERT_EQ(app.collections().size(), 2u);
  const LibraryCollection &c = app.collections().back();
  EXPECT_EQ(c.name, "New Collection");
  // The shape of a version 7 UUID: the third group starts with 7 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      c.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << c.id;
  EXPECT_TRUE(c.items.empty());
  EXPECT_TRUE(c.environments.empty());
  EXPECT_TRUE(c.linked_path.empty());
  EXPECT_EQ(c.order, 5);
  const auto calls = storage->calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "migrate " + c.id);
  EXPECT_EQ(calls.back(), "save_profile_tree");
}

TEST(NewCollection, AFolderMadeForItIsWatchedBeforeTheSave) {
  SelvorApp app;
  auto storage = std::make_shared<testing::RecordingStorage>();
  // The id is made inside new_collection, so it can't be listed here beforehand.
  storage->migrate_answers_true_for = {"*"};
  app.services.storage = storage;
  const std::string id = new_collection(app);
  ASSERT_EQ(app.collections().size(), 1u);
  EXPECT_EQ(app.collections().back().id, id);
  EXPECT_EQ(storage->calls(), (std::vector<std::string>{"migrate " + id, "sync_linked_watcher",
                                                        "save_profile_tree"}));
}

} // namespace
} // namespace selvor
