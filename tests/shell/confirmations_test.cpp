/*
 * Draws the delete and unlink confirmation cards in a test window over a host entity, and checks
 * their texts, their stacking and what a press on them does. The tests write the host's state
 * directly, redraw, then read the cards back by element id. Calls that leave the cards are read
 * from the host's recorded seams, by their text and count.
 */
#include "gui/testing/test_app.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

struct Fixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});
  // Casts away the const of the entity's read access, so a test can set state in place; call
  // redraw() afterwards to have the cards drawn from it.
  ShellHost &h() { return const_cast<ShellHost &>(host.read()); }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
  }
};

TEST(CollectionConfirmations, CardsShowTheNameOrThisCollectionAndTheArmedTitle) {
  Fixture f;
  f.h().names["c1"] = "Payments API";
  f.h().s.overlays.pending_delete_collection = "c1";
  // No name is stored for this id, so the card falls back to "this collection".
  f.h().s.overlays.pending_unlink_collection = "gone";
  f.redraw();
  auto del = f.window.text_of("delete-confirm-card").value_or("");
  EXPECT_NE(del.find("Delete collection?"), std::string::npos) << del;
  EXPECT_NE(del.find("Delete \"Payments API\"? This will remove all requests saved in this "
                     "collection and cannot be undone."),
            std::string::npos)
      << del;
  auto unlink = f.window.text_of("unlink-confirm-card").value_or("");
  EXPECT_NE(unlink.find("Unlink \"this collection\"? Selvor will copy it"), std::string::npos);
  // The unlink card stands above the delete card.
  auto order = f.window.find_all("");
  // Positions in the window's element list, where a later one stands above an earlier one. If the
  // unlink card is missing, u stays 0 and the comparison below fails.
  size_t d = 0, u = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].id == "delete-confirm")
      d = i;
    if (order[i].id == "unlink-confirm")
      u = i;
  }
  EXPECT_LT(d, u);
  // Only the unlink is armed, so the delete card must keep its plain title.
  f.h().armed_unlink = true;
  f.redraw();
  EXPECT_EQ(f.window.text_of("unlink-confirm-title").value_or(""), "Press Enter again to unlink");
  EXPECT_EQ(f.window.text_of("delete-confirm-title").value_or(""), "Delete collection?");
}

TEST(CollectionConfirmations, ConfirmRunsThroughTheSidebarCancelDisarmsAndTheScrimOnlyStops) {
  Fixture f;
  f.h().s.overlays.pending_delete_collection = "c1";
  f.redraw();
  f.window.mouse_down({30, 600});
  EXPECT_TRUE(f.h().s.overlays.pending_delete_collection);
  EXPECT_EQ(f.h().seams.count("reset project diff"), 0u);
  // The recorded call leaves the pending id in place, so the card is still there for the cancel
  // click below.
  ASSERT_TRUE(f.window.click("delete-confirm-confirm"));
  EXPECT_EQ(f.h().seams.count("delete collection c1"), 1u);
  // Only the presence of a time matters here: cancel has to clear it along with the pending id.
  f.h().seams.app().pending_collection_delete_armed_at = gui::Instant{};
  ASSERT_TRUE(f.window.click("delete-confirm-cancel"));
  EXPECT_FALSE(f.h().s.overlays.pending_delete_collection);
  EXPECT_FALSE(f.h().seams.app().pending_collection_delete_armed_at);
}

} // namespace
} // namespace selvor::ui
