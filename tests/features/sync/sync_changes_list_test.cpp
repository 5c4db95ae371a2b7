#include "support/png_pixels.h"
#include "support/process.h"
#include "tests/features/sync/sync_panel_window.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::connected_view;
using testing::SyncPanelWindow;

PendingSyncChange change(std::string kind, std::string name, std::uint8_t status = 0,
                         std::size_t fields = 0) {
  PendingSyncChange ch;
  ch.kind_label = std::move(kind);
  ch.display_name = std::move(name);
  ch.status = status;
  for (std::size_t i = 0; i < fields; ++i)
    ch.fields.push_back({"field" + std::to_string(i), std::nullopt, "v"});
  return ch;
}

TEST(SyncChangesList, CaptionsBeforeAndAfterThePreview) {
  struct Case {
    const char *name;
    std::function<void(SyncPanelView &)> set;
    std::vector<const char *> shows; // substrings of the list's text
    std::vector<const char *> hides;
  };
  const Case cases[] = {
      {"before the preview", [](SyncPanelView &) {}, {"Counting…"}, {"No changes", "Other files"}},
      {"a note without a list",
       [](SyncPanelView &v) { v.preview_note = "The clone could not be read"; },
       {"Counting…", "The clone could not be read"},
       {}},
      {"an empty preview",
       [](SyncPanelView &v) {
         v.pending_changes = std::make_shared<const std::vector<PendingSyncChange>>();
       },
       {"No changes"},
       {"Counting…"}},
      {"nothing ticked",
       [](SyncPanelView &v) {
         v.remote->scope = {false, false, false, false, false};
         v.preview_note = "hidden";
       },
       {"Nothing selected — this branch has nothing to push."},
       {"hidden", "Counting…"}},
      {"environments without the key count as unticked",
       [](SyncPanelView &v) {
         v.remote->scope = {false, false, false, true, false};
       },
       {"Nothing selected"},
       {"Encrypted"}},
      {"environments with the key",
       [](SyncPanelView &v) {
         v.remote->scope.environments = true;
         v.has_env_key = true;
       },
       {"EncryptedEnvironment Settings…"},
       {"Nothing selected"}},
      {"another kind makes the Other files row",
       [](SyncPanelView &v) {
         v.pending_changes = std::make_shared<const std::vector<PendingSyncChange>>(
             std::vector{change("Certificates", "ca.pem")});
       },
       {"Other files1", "ca.pem"},
       {}},
  };
  for (const auto &c : cases) {
    SyncPanelView v = connected_view();
    c.set(v);
    SyncPanelWindow w(v);
    const std::string text = w.text("sync-entries");
    for (const char *s : c.shows)
      EXPECT_NE(text.find(s), std::string::npos) << c.name << ": " << s << " in " << text;
    for (const char *s : c.hides)
      EXPECT_EQ(text.find(s), std::string::npos) << c.name << ": " << s << " in " << text;
  }
}

TEST(SyncChangesList, CountsFoldingAndTheRowCap) {
  SyncPanelView v = connected_view();
  std::vector<PendingSyncChange> changes;
  changes.push_back(change("Requests", "Three fields", 1, 3));
  for (int i = 0; i < 95; ++i)
    changes.push_back(change("Requests", "r" + std::to_string(i)));
  changes.push_back(change("Requests", "Five fields", 1, 5)); // starts at row 98
  changes.push_back(change("Requests", "Past the cap"));
  changes.push_back(change("History", "Also past"));
  auto opened = change("Favorites", "Fav", 1);
  opened.request_id = "req-1";
  changes.insert(changes.begin(), opened);
  v.pending_changes = std::make_shared<const std::vector<PendingSyncChange>>(changes);
  SyncPanelWindow w(v);
  // Favorites first (1 row), then Collections: 3 + 95 + 5 + 1 changes counted.
  EXPECT_EQ(w.text("sync-entry-count-0"), "1");
  EXPECT_EQ(w.text("sync-entry-count-1"), "104");
  EXPECT_TRUE(w.has("sync-pending-103"));
  EXPECT_FALSE(w.has("sync-pending-104"));
  EXPECT_EQ(w.text("sync-pending-103"), "field4v");
  EXPECT_EQ(w.text("sync-entry-count-3"), "1");
  const std::string text = w.text("sync-entries");
  EXPECT_EQ(text.find("Past the cap"), std::string::npos);
  EXPECT_EQ(text.find("Also past"), std::string::npos);
  EXPECT_NE(text.find("Showing the first 100 changes."), std::string::npos);

  // Folding keeps the count and hides the rows; a second press unfolds.
  w.press("sync-entry-1");
  EXPECT_EQ(w.panel->state.collapsed_categories, std::vector<std::string>{"Collections"});
  EXPECT_EQ(w.text("sync-entry-count-1"), "104");
  EXPECT_FALSE(w.has("sync-pending-5"));
  w.press("sync-entry-0");
  w.press("sync-entry-1");
  EXPECT_EQ(w.panel->state.collapsed_categories, std::vector<std::string>{"Favorites"});

  // The box switches the scope; the row is not folded by it.
  w.take_calls();
  w.press("sync-entry-checkbox-0");
  EXPECT_EQ(w.take_calls(), std::vector<std::string>{"scope 1"});
  EXPECT_EQ(w.panel->state.collapsed_categories, std::vector<std::string>{"Favorites"});
}

// The environments box without this machine's key: unticked, a press leads to the key's
// settings; ticked (another machine ticked it, or the key was dropped), a press unticks it.
TEST(SyncChangesList, TheEnvironmentsBoxWithoutTheKeyTicksNeverButUnticks) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    SyncPanelView v = connected_view();
    v.remote->scope.environments = ticked;
    v.has_env_key = false;
    SyncPanelWindow w(v);
    w.take_calls();
    w.press("sync-entry-checkbox-4");
    EXPECT_EQ(w.take_calls(),
              ticked ? std::vector<std::string>{"scope 3"} : std::vector<std::string>{});
    EXPECT_EQ(w.app().shell.overlays.settings_open, !ticked);
  }
}

// The scope boxes are the three-state box of the changes list: a bordered square on the editor
// background, ticked or not, with the tick drawn inside; not a filled square.
TEST(SyncChangesList, TheScopeBoxesAreBorderedSquaresWithTheTickInside) {
  SyncPanelView v = connected_view();
  v.remote->scope.history = false;
  SyncPanelWindow w(v);
  support::TempDir dir;
  const auto png = dir.path() / "boxes.png";
  ASSERT_TRUE(w.win().render_to_png(png.string()));
  auto shot = support::read_png(png);
  ASSERT_TRUE(shot);
  auto pixel = [&](const char *id, float dx, float dy) {
    const gui::Bounds b = w.at(id);
    return shot->at(static_cast<int>(b.left() + dx), static_cast<int>(b.top() + dy));
  };
  auto same = [](auto a, auto b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  // Inside the 16 px square (2 px in from the 20 px cell, past its 1 px border), off the tick.
  const auto ticked = pixel("sync-entry-checkbox-0", 4.5f, 4.5f);
  const auto unticked = pixel("sync-entry-checkbox-3", 4.5f, 4.5f);
  EXPECT_TRUE(same(ticked, unticked)) << "a ticked box is not filled";
}

} // namespace
} // namespace selvor::ui
