/*
 * Draws the progress cards for an import, a collection being opened and a workspace switch, and
 * checks their text, their geometry and where Cancel is routed. Each test writes overlay state
 * directly into the host, redraws, then looks elements up by id. Calls made by the shell are read
 * back by counting their recorded names, so no real import or folder load has to run.
 */
#include "gui/testing/test_app.h"
#include "support/png_pixels.h"
#include "support/process.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellHost;

// Member order matters: host is created from app, and window is opened on host, so each
// initializer needs the members above it.
struct Fixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});
  ShellHost &h() { return const_cast<ShellHost &>(host.read()); }
  // State is changed behind the view's back, so the window is marked for refresh before it is
  // drawn; lookups by id then see the new frame.
  void redraw() {
    window.window().refresh();
    window.draw();
  }
};

TEST(ProgressOverlays, EachFlowShowsItsStageAndCancelGoesToItsOwner) {
  struct Case {
    bool import;
    std::uint8_t stage;
    const char *prefix;
    const char *label;
    const char *call;
  } cases[] = {
      {true, 2, "import", "Parsing OpenAPI specification…", "cancel import"},
      {true, 9, "import", "Synthesizing requests…", "cancel import"},
      {false, 1, "open-collection", "Reading collection folder…", "cancel open collection"},
  };
  for (const auto &c : cases) {
    // A new fixture for each case starts the recorded calls at zero, so a count of one belongs to
    // this case's click alone.
    Fixture f;
    shell::ProgressFlow flow{"Importing petstore.json", "/home/u/petstore.json"};
    flow.stage = c.stage;
    (c.import ? f.h().s.overlays.import_flow : f.h().s.overlays.open_collection_flow) = flow;
    f.redraw();
    const std::string prefix = c.prefix;
    auto text = f.window.text_of(prefix + "-window").value_or("");
    EXPECT_NE(text.find(c.label), std::string::npos) << text;
    EXPECT_NE(text.find("/home/u/petstore.json"), std::string::npos) << text;
    // A press beside the card reaches nothing beneath.
    f.window.mouse_down({20, 600});
    EXPECT_EQ(f.h().seams.count("reset project diff"), 0u);
    ASSERT_TRUE(f.window.click(prefix + "-cancel"));
    EXPECT_EQ(f.h().seams.count(c.call), 1u) << c.prefix;
  }
}

// The card has no padding of its own: the caption row, the loader band and the footer reach
// its borders, and the band sits on the editor background between the caption and Cancel.
TEST(ProgressOverlays, TheCardHoldsACaptionRowALoaderBandAndTheFooter) {
  Fixture f;
  f.h().s.overlays.import_flow = shell::ProgressFlow{"Importing a.json", "/tmp/a.json"};
  f.redraw();
  auto card = f.window.find("import-window");
  auto cancel = f.window.find("import-cancel");
  ASSERT_TRUE(card && cancel);
  // The offset of 1 is the card's border on the left, and the width is smaller by 2 for the
  // borders on both sides. Any padding in the card would break both equalities.
  EXPECT_EQ(cancel->left(), card->left() + 1);
  EXPECT_EQ(cancel->size.width, card->size.width - 2);
  EXPECT_EQ(card->bottom(), cancel->bottom() + 4 + 1);

  support::TempDir dir;
  const auto png = dir.path() / "card.png";
  ASSERT_TRUE(f.window.render_to_png(png.string()));
  auto shot = support::read_png(png);
  ASSERT_TRUE(shot);
  const int x = static_cast<int>(card->left()) + 20;
  // Both samples share one column, 20 in from the card's left edge. The first lies 10 above
  // Cancel, in the loader band, and the second 2 above it, in the footer. Layout coordinates are
  // used directly as pixel positions in the picture.
  const auto band = shot->at(x, static_cast<int>(cancel->top()) - 4 - 6);
  const auto footer = shot->at(x, static_cast<int>(cancel->top()) - 2);
  // The colours count as equal only when all three channels agree, so a difference in one is
  // enough.
  EXPECT_FALSE(band.r == footer.r && band.g == footer.g && band.b == footer.b)
      << "the loader band is drawn on the card's own surface";
}

TEST(ProgressOverlays, TheWorkspaceSwitchNamesItsTarget) {
  Fixture f;
  f.h().seams.app().workspaces = {{"w2", "Staging"}};
  f.h().s.overlays.workspace_loading = true;
  f.redraw();
  // With no pending workspace id the title stays general. The title and the stage line are joined
  // without a separator in the text read back.
  EXPECT_EQ(f.window.text_of("workspace-switch-window").value_or(""),
            "Switching workspaceLoading collections…");
  // The id is looked up in the workspace list, which turns "w2" into the name Staging.
  f.h().seams.app().pending_workspace_id = "w2";
  f.redraw();
  EXPECT_EQ(f.window.text_of("workspace-switch-window").value_or(""),
            "Switching to StagingLoading collections…");
}

} // namespace
} // namespace selvor::ui
