// The keymaps and icons as the framework uses them, in headless windows.
#include "app/asset_source.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/testing/test_app.h"
#include "keymap/load.h"
#include "keymap/shortcut_table.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

using namespace selvor;

// Each test supplies its element tree as a closure. The view keeps the closure and runs it at
// every render, so whatever it captures must still be alive then.
struct RootView {
  std::function<gui::AnyElement(gui::Window &)> build;
  gui::AnyElement render(gui::Window &w, gui::Context<RootView> &) { return build(w); }
};

// A window whose root is the Workspace and has the focus, with a listener for every
// application action that records its index.
struct Workspace {
  gui::TestApp t;
  std::vector<int> dispatched;
  gui::FocusHandle focus = gui::FocusHandle::create();
  // Optional because the window can only be opened in the constructor body, once the view exists.
  // Declared after the app, so it is destroyed first.
  std::optional<gui::TestWindow> w;

  Workspace() {
    register_selvor_actions();
    // The closure captures this, so a Workspace has to stay at one address for as long as its
    // window can render.
    auto view = t.app().create<RootView>(RootView{[this](gui::Window &) -> gui::AnyElement {
      auto root = gui::div().id("root").key_context("Workspace").track_focus(focus).size_full();
      for (AppActionIndex i = 0; i < app_action_count; ++i)
        root.on_action(app_action_type(i), [this](const gui::Action &a, gui::Window &) {
          dispatched.push_back(app_action_index_of(a));
        });
      return root;
    }});
    w.emplace(t.open(view, {400, 300}));
    focus.focus(w->window());
    w->draw();
  }

  // Clearing first means the result holds the indices from this press alone. A false from
  // keystrokes is reported with the key text but does not end the test.
  std::vector<int> press(const std::string &keys) {
    dispatched.clear();
    EXPECT_TRUE(w->keystrokes(keys)) << keys;
    return dispatched;
  }
};

TEST(KeymapInWindow, EveryPresetDispatchesEachApplicationAction) {
  Workspace ws;
  for (auto preset :
       {KeymapPreset::Selvor, KeymapPreset::Bruno, KeymapPreset::Postman, KeymapPreset::Yaak}) {
    EXPECT_TRUE(apply_key_bindings(preset, std::nullopt, ws.t.app()).empty());
    for (AppActionIndex i = 0; i < app_action_count; ++i) {
      const std::string keys = keystroke_to_text(preset_default_shortcut(i, preset, false));
      // Comparing with a one-element list also catches a second dispatch or another action
      // answering the same keys, for instance through a binding left over from the preset applied
      // before.
      EXPECT_EQ(ws.press(keys), std::vector<int>{i}) << keymap_preset_name(preset) << " " << keys;
    }
  }
  // Postman's unbind bindings are in force: F5 no longer sends.
  apply_key_bindings(KeymapPreset::Postman, std::nullopt, ws.t.app());
  EXPECT_EQ(ws.press("f5"), std::vector<int>{});
  EXPECT_EQ(ws.press("ctrl-alt-w"), std::vector<int>{1});
}

TEST(KeymapInWindow, BindingToNullDoesNothing) {
  Workspace ws;
  // The user's text is layered over the preset: its null silences ctrl-w, while ctrl-s still
  // reaches action 2.
  apply_key_bindings(KeymapPreset::Selvor,
                     R"([{"context": "Workspace", "bindings": {"ctrl-w": null,}}])", ws.t.app());
  EXPECT_EQ(ws.press("ctrl-w"), std::vector<int>{});
  EXPECT_EQ(ws.press("ctrl-s"), std::vector<int>{2});
}

// A file that can't be opened reads as an empty string, so callers have to check for that
// themselves.
std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every icon draws something: its frame differs from the same frame without it.
TEST(IconsInWindow, EveryIconRendersToANonEmptyImage) {
  gui::TestApp t;
  t.platform().set_asset_source(std::make_shared<EmbeddedAssetSource>());
  support::TempDir temp;
  const auto &dir = temp.path();
  // Each call overwrites the same frame.png and returns its bytes, so frames are compared as
  // encoded files. No icon gives the bare background.
  auto render = [&](const std::optional<std::string> &icon) {
    auto view = t.app().create<RootView>(RootView{[icon](gui::Window &) -> gui::AnyElement {
      auto root = gui::div().size_full();
      if (icon)
        root.child(gui::svg(*icon).size(24));
      return root;
    }});
    auto w = t.open(view, {24, 24});
    const auto png = dir / "frame.png";
    EXPECT_TRUE(w.render_to_png(png.string()));
    return read_file(png);
  };
  const std::string blank = render(std::nullopt);
  // An empty blank would make any drawn icon count as different, so the test stops here.
  ASSERT_FALSE(blank.empty());
  const auto icons = list_assets("icons/");
  // The exact count keeps the loop from passing over an empty or shortened list. It has to change
  // whenever an icon is added or removed.
  ASSERT_EQ(icons.size(), 120u);
  for (const std::string &icon : icons)
    EXPECT_NE(render(icon), blank) << icon;
  // The control case: an icon that can't be found leaves the frame blank, so a listed icon that
  // failed to load would fail in the loop above.
  EXPECT_EQ(render("icons/missing.svg"), blank);
}

} // namespace
