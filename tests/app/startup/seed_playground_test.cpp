#include "app/services/unbuilt_services.h"
#include "app/startup/background_work.h"
#include "app/startup/recording_storage.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

struct Playground : UnbuiltOnboarding {
  std::optional<LibraryCollection> build_playground_collection() override {
    LibraryCollection c;
    c.id = "playground";
    c.name = "Selvor Playground";
    return c;
  }
};

SelvorApp app_with(std::shared_ptr<OnboardingServices> onboarding) {
  SelvorApp app;
  app.services = default_app_services();
  app.services.storage = std::make_shared<testing::RecordingStorage>();
  app.services.onboarding = std::move(onboarding);
  return app;
}

TEST(SeedPlayground, OnlyTheRealPlaygroundMarksTheProfileSeeded) {
  auto without = app_with(std::make_shared<UnbuiltOnboarding>());
  seed_playground_collection(without);
  EXPECT_FALSE(without.settings.starter_collection_seeded);
  EXPECT_TRUE(without.collections().empty());

  auto with = app_with(std::make_shared<Playground>());
  seed_playground_collection(with);
  EXPECT_TRUE(with.settings.starter_collection_seeded);
  ASSERT_EQ(with.collections().size(), 1u);
  EXPECT_TRUE(with.expanded_collections.contains("playground"));
  EXPECT_EQ(with.sidebar_view, SidebarView::collections);
  auto storage = std::static_pointer_cast<testing::RecordingStorage>(with.services.storage);
  EXPECT_EQ(storage->saves(), 1);
  // Seeded once: deleting it later brings nothing back.
  collections_mut(with).clear();
  seed_playground_collection(with);
  EXPECT_TRUE(with.collections().empty());
}

} // namespace
} // namespace selvor
