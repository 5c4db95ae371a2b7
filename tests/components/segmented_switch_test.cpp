#include "component_window.h"

#include "components/segmented_control.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

struct Drawn {
  std::vector<SegmentedOption> options;
  std::optional<std::array<float, 3>> highlight;
  bool icons_only = false;
  std::array<int, 3> presses{};
  std::array<std::array<float, 2>, 3> places{};
  int frames = 0;
};

gui::AnyElement draw(Drawn &d) {
  ++d.frames;
  const char *labels[] = {"History", "\u00e9t\u00e9 x", "Project"};
  const char *icons[] = {"icons/clock.svg", nullptr, "icons/list.svg"};
  std::vector<SegmentedOption> options;
  for (std::size_t i = 0; i < 3; ++i)
    options.push_back({gui::ElementId("opt", i), labels[i], icons[i], i == 0,
                       [&d, i](gui::Window &) { ++d.presses[i]; }});
  SegmentedSwitchMotion motion;
  motion.report_option = [&d](std::size_t i, float left, float width, gui::Window &) {
    const std::array<float, 2> place{left, width};
    const bool changed = d.places[i] != place;
    d.places[i] = place;
    return changed;
  };
  motion.highlight = d.highlight;
  motion.highlight_id = "pill";
  return render_segmented_switch("switch", {280.f, 3, 22, 11, d.icons_only}, motion,
                                 std::move(options), ui::default_shell_colors());
}

// Capitals for a to z only; a press on another option selects it, the selected one has none;
// each option reports its place within the switch, and once the places are known the window
// stops asking for frames.
TEST(SegmentedSwitch, LabelsPressesAndMeasuredPlaces) {
  const auto &c = ui::default_shell_colors();
  Drawn d;
  ComponentWindow w([&] { return draw(d); });
  w.window().run_until_parked();
  EXPECT_EQ(w.window().text_of("opt-0").value_or("?"), "HISTORY");
  EXPECT_EQ(w.window().text_of("opt-1").value_or("?"), "\u00e9T\u00e9 X");
  EXPECT_EQ(w.bounds("opt-0").size.height, 22);
  EXPECT_EQ(w.bounds("opt-0").size.width, w.bounds("opt-2").size.width);
  EXPECT_EQ(w.bounds("switch").size.width, 280);
  // Places are measured from inside the switch's 1 px border, where the highlight is placed.
  const float inside = w.bounds("switch").left() + 1;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const gui::Bounds o = w.bounds("opt-" + std::to_string(i));
    EXPECT_FLOAT_EQ(d.places[i][0], o.left() - inside);
    EXPECT_FLOAT_EQ(d.places[i][1], o.size.width);
  }
  const int frames = d.frames;
  w.window().run_until_parked();
  EXPECT_EQ(d.frames, frames);

  // Until the owner has a place for the highlight the selected option fills itself.
  EXPECT_EQ(w.fill("opt-0"), c.element_selected);
  EXPECT_FALSE(w.window().find("pill"));
  ASSERT_TRUE(w.window().click("opt-0"));
  ASSERT_TRUE(w.window().click("opt-2"));
  EXPECT_EQ(d.presses, (std::array<int, 3>{0, 0, 1}));
}

TEST(SegmentedSwitch, TheHighlightIsDrawnWhereTheOwnerSays) {
  Drawn d;
  d.highlight = std::array<float, 3>{40, 60, 0.5f};
  ComponentWindow w([&] { return draw(d); });
  const gui::Bounds sw = w.bounds("switch"), pill = w.bounds("pill");
  EXPECT_FLOAT_EQ(pill.left() - (sw.left() + 1), 40);
  EXPECT_FLOAT_EQ(pill.size.width, 60);
  EXPECT_FLOAT_EQ(pill.top(), w.bounds("opt-0").top());
  EXPECT_FLOAT_EQ(pill.size.height, 22);
  EXPECT_EQ(w.fill("opt-0"), std::nullopt);
}

// With icons only, the options not selected show their icon alone; one without an icon shows
// nothing, the selected one its icon and label.
TEST(SegmentedSwitch, IconsOnlyKeepsTheSelectedLabel) {
  Drawn d;
  d.icons_only = true;
  ComponentWindow w([&] { return draw(d); });
  EXPECT_EQ(w.window().text_of("opt-0").value_or("?"), "HISTORY");
  EXPECT_EQ(w.window().text_of("opt-1").value_or("?"), "");
  EXPECT_EQ(w.window().text_of("opt-2").value_or("?"), "");
  EXPECT_TRUE(w.icon_tint("opt-2"));
}

} // namespace
} // namespace selvor::components
