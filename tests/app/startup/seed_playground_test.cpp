/*
 * Checks when the playground collection is seeded by setting SELVOR_PLAYGROUND_URL around calls on
 * a bare SelvorApp whose storage only records. The variable belongs to the whole process, so a
 * scoped object sets it and clears it for each case.
 */
#include "app/startup/background_work.h"
#include "app/startup/recording_storage.h"
#include "domain/codegen/sample_requests.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace selvor {
namespace {

// The playground service's address for one test; the variable is unset again after it.
struct PlaygroundUrl {
  // A null `url` removes the variable while "" sets it to an empty value, two different states for
  // getenv.
  explicit PlaygroundUrl(const char *url) {
    if (url)
      ::setenv("SELVOR_PLAYGROUND_URL", url, 1);
    else
      ::unsetenv("SELVOR_PLAYGROUND_URL");
  }
  ~PlaygroundUrl() { ::unsetenv("SELVOR_PLAYGROUND_URL"); }
  // A copy's destructor would unset the variable while the first object still needs it.
  PlaygroundUrl(const PlaygroundUrl &) = delete;
  PlaygroundUrl &operator=(const PlaygroundUrl &) = delete;
};

SelvorApp new_app() {
  SelvorApp app;
  app.services = default_app_services();
  app.services.storage = std::make_shared<testing::RecordingStorage>();
  return app;
}

TEST(SeedPlayground, OnlyAServiceAddressSeedsItAndOnlyOnce) {
  // The cast gives both list elements one type, which the braced list needs to be deduced.
  for (const char *url : {static_cast<const char *>(nullptr), ""}) {
    PlaygroundUrl none(url);
    auto without = new_app();
    seed_playground_collection(without);
    EXPECT_FALSE(without.settings.starter_collection_seeded);
    EXPECT_TRUE(without.collections().empty());
  }

  PlaygroundUrl local("http://127.0.0.1:9/");
  auto with = new_app();
  seed_playground_collection(with);
  EXPECT_TRUE(with.settings.starter_collection_seeded);
  ASSERT_EQ(with.collections().size(), 1u);
  const LibraryCollection &seeded = with.collections()[0];
  EXPECT_EQ(seeded.name, playground_name);
  ASSERT_FALSE(seeded.variables.empty());
  EXPECT_EQ(seeded.variables[0].value, "http://127.0.0.1:9/");
  EXPECT_TRUE(with.expanded_collections.contains(seeded.id));
  EXPECT_EQ(with.sidebar_view, SidebarView::collections);
  // The cast holds because new_app() put a RecordingStorage there.
  auto storage = std::static_pointer_cast<testing::RecordingStorage>(with.services.storage);
  EXPECT_EQ(storage->saves(), 1);
  // Seeded once: deleting it later brings nothing back.
  collections_mut(with).clear();
  // The address is still set here, so the library stays empty because of the earlier seeding and
  // not for want of an address.
  seed_playground_collection(with);
  EXPECT_TRUE(with.collections().empty());
}

} // namespace
} // namespace selvor
