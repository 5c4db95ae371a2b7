#include "features/request/panels/body_row.h"
#include "features/request/panels/request_page.h"
#include "features/request/rows/rows_state.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/testing/test_app.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
namespace {

// A window whose root draws what `build` makes, with no app behind it.
class PageWindow {
public:
  PageWindow(std::function<gui::AnyElement()> build, gui::Size size)
      : view_(test_.app().create<View>(View{std::move(build)})), window_(test_.open(view_, size)) {}
  gui::TestWindow &window() { return window_; }
  bool shows(const char *id) { return window_.find(id).has_value(); }

private:
  struct View {
    std::function<gui::AnyElement()> build;
    gui::AnyElement render(gui::Window &, gui::Context<View> &) { return build(); }
  };
  gui::TestApp test_;
  gui::Entity<View> view_;
  gui::TestWindow window_;
};

gui::AnyElement slot(const char *id) { return gui::div().id(id).w(40).h(40).child(gui::text(id)); }

// The request page from its inputs: the bar reads the method, URL and send state it is handed,
// the split places the caller's views once each frame, request first, at the heights given.
class RequestPageNarrow : public ::testing::Test {
protected:
  RequestPageNarrow() {
    in.method = "POST";
    in.url = "https://a.example/items";
    in.main_width = 900;
    in.heights = {240, 310};
    in.url_completions = [] { return std::optional<gui::AnyElement>{}; };
    in.request_view = [this] {
      placed.emplace_back("request");
      return slot("slot-request");
    };
    in.response_view = [this](float height) {
      placed.push_back("response " + std::to_string(static_cast<int>(height)));
      return slot("slot-response");
    };
    in.measure = [this](const shell::AppChange &) { ++measures; };
  }
  // Drawn twice: the URL field records its width once, as a field does when its width changes;
  // from then on a frame changes nothing.
  PageWindow &drawn() {
    in.url_field.width.reset();
    shown.reset();
    shown = std::make_unique<PageWindow>(
        [this] {
          placed.clear();
          return gui::div().size_full().flex_col().child(ui::request_page(rows, in, c, update));
        },
        gui::Size{1000, 700});
    in.url_field.width = shown->window().find("url-field")->size.width;
    shown->window().draw();
    changes = 0;
    return *shown;
  }

  const ui::ShellColors &c = ui::default_shell_colors();
  rows::RowsState rows;
  ui::RequestPageInputs in;
  std::vector<std::string> placed;
  int changes = 0, measures = 0;
  shell::ViewUpdate update = [this](const shell::AppChange &) { ++changes; };
  std::unique_ptr<PageWindow> shown;
};

TEST_F(RequestPageNarrow, BarAndSplitFollowTheInputs) {
  const struct {
    const char *name;
    bool sending;
    float main_width;
    bool response_hidden;
    const char *button;
    const char *label;
    std::vector<std::string> placed;
  } cases[] = {
      {"idle", false, 900, false, "send-button", "Send", {"request", "response 310"}},
      {"sending", true, 900, false, "cancel-button", "Cancel", {"request", "response 310"}},
      {"narrow: icon only", false, 300, false, "send-button", "", {"request", "response 310"}},
      {"response hidden", false, 900, true, "send-button", "Send", {"request"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    in.sending = k.sending;
    in.main_width = k.main_width;
    in.response_hidden = k.response_hidden;
    auto &w = drawn();
    EXPECT_EQ(w.window().text_of("method-selector").value_or("?"), "POST");
    EXPECT_EQ(w.window().text_of("url-field").value_or("?"), "https://a.example/items");
    EXPECT_EQ(w.window().text_of(k.button).value_or("?"), k.label);
    EXPECT_FALSE(w.shows(k.sending ? "send-button" : "cancel-button"));
    EXPECT_EQ(w.shows("main-split-divider"), !k.response_hidden);
    EXPECT_EQ(placed, k.placed);
    // Measurements never go through the redrawing handle: they come every frame.
    EXPECT_GT(measures, 0);
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(RequestPageNarrow, MenuRowsAndPressesGoThroughTheUpdate) {
  in.method_menu_open = true;
  auto &w = drawn();
  for (const char *id : {"method-option-0", "method-option-4"})
    EXPECT_TRUE(w.shows(id)) << id;
  for (const char *id :
       {"method-option-1", "method-selector", "send-button", "main-split-divider-grab"}) {
    // Only the press is counted: the menu rows light on hover through the update too, and
    // the frame after it may record the URL field's width.
    ASSERT_TRUE(w.window().hover(id)) << id;
    changes = 0;
    w.window().window().dispatch(
        gui::MouseDownEvent{gui::MouseButton::left, w.window().find(id)->center(), {}, 1});
    EXPECT_EQ(changes, 1) << id;
    w.window().mouse_up(w.window().find(id)->center());
  }
}

// The body row from its flags: the panels' slots are drawn in the row's order, and only those
// the flags and the idle stage ask for.
TEST(BodyRowNarrow, SlotsFollowTheFlagsInRowOrder) {
  const struct {
    const char *name;
    std::function<void(ui::BodyRowInputs &)> set;
    std::vector<std::string> placed;
  } cases[] = {
      {"plain", [](ui::BodyRowInputs &) {}, {"sidebar", "main"}},
      {"git docked left takes the sidebar's slot",
       [](ui::BodyRowInputs &r) { r.git_open = r.git_docked_left = true; },
       {"git", "main"}},
      {"a collapsed sidebar hides the left git panel too",
       [](ui::BodyRowInputs &r) { r.git_open = r.git_docked_left = r.sidebar_collapsed = true; },
       {"main"}},
      {"every right-hand panel, git first",
       [](ui::BodyRowInputs &r) {
         r.git_open = r.code_panel_open = r.sync_panel_open = r.env_panel_open =
             r.scripts_panel_open = true;
       },
       {"sidebar", "main", "git", "code", "sync", "env", "scripts"}},
      {"idle stage three: the left panel only",
       [](ui::BodyRowInputs &r) {
         r.idle_stage = 3;
         r.code_panel_open = true;
       },
       {"sidebar"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> placed;
    int measures = 0;
    ui::BodyRowInputs in;
    const auto panel = [&](const char *name) {
      return [&placed, name] {
        placed.emplace_back(name);
        return slot(name);
      };
    };
    in.sidebar = panel("sidebar");
    in.git_panel = panel("git");
    in.code_panel = panel("code");
    in.sync_panel = panel("sync");
    in.env_panel = panel("env");
    in.scripts_panel = panel("scripts");
    in.main_area = [&](gui::Div row) {
      placed.emplace_back("main");
      row.child(slot("main"));
      return row;
    };
    k.set(in);
    PageWindow w(
        [&] {
          placed.clear();
          return ui::body_row(in, [&](const shell::AppChange &) { ++measures; });
        },
        {1200, 600});
    EXPECT_EQ(placed, k.placed);
    float x = -1;
    for (const auto &id : k.placed) {
      auto b = w.window().find(id);
      ASSERT_TRUE(b) << id;
      EXPECT_GT(b->origin.x, x) << id;
      x = b->origin.x;
    }
    EXPECT_GT(measures, 0);
  }
}

} // namespace
} // namespace selvor
