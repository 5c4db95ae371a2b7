// The hover card of a title and its lines.
#include "tests/features/request/rows/rows_window.h"

#include "gui/element/div.h"
#include "gui/window/window.h"
#include "shell/bar_tooltip.h"

#include <gtest/gtest.h>

#include <chrono>

namespace selvor::ui {
namespace {

using selvor::testing::RowsWindow;

const ShellColors &tooltip_colors() { return default_shell_colors(); }

TEST(StackTooltip, OneElementPerLineEmptyLinesIncluded) {
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    // One element comes back per string, in the order given. The index in each id lets the test
    // address a line even when its text is empty.
    auto lines = stack_tooltip_lines({"main", "", "feature/x"}, tooltip_colors().text_muted);
    for (std::size_t i = 0; i < lines.size(); ++i)
      out.push_back(gui::div().id(gui::ElementId("line", i)).child(std::move(lines[i])));
    return out;
  });
  EXPECT_EQ(w.text("line-0"), "main");
  EXPECT_EQ(w.text("line-1"), "");
  EXPECT_EQ(w.text("line-2"), "feature/x");
  EXPECT_FALSE(w.has("line-3"));
  EXPECT_TRUE(stack_tooltip_lines({}, tooltip_colors().text).empty());
}

TEST(StackTooltip, TheHoverCardDrawsTheTitleThenEachLine) {
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    // The anchor has no content, so it needs a size of its own to give the pointer something to
    // hover.
    out.push_back(gui::div().id("anchor").size(40).tooltip(
        lines_tooltip({"Path History", "docs/intro.md", "", "api"}, tooltip_colors())));
    return out;
  });
  ASSERT_TRUE(w.window().hover("anchor"));
  // The tooltip is looked for only after the hover has lasted 600 ms on the test clock, followed
  // by a run of pending tasks and a fresh draw.
  w.test().advance_clock(std::chrono::milliseconds(600));
  w.window().run_until_parked();
  w.window().draw();
  std::vector<std::string> lines;
  // The title shares the numbering of the lines: it comes first as 0, so the empty line is number
  // 2 and "api" is number 3. Filtering on the path keeps the anchor and the wrapping elements out.
  for (const auto &r : w.window().window().elements())
    if (r.id_path.find("lines-tooltip/tooltip-line-") != std::string::npos)
      lines.push_back(r.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Path History", "docs/intro.md", "", "api"}));
  // An empty line still takes its own line.
  auto empty = w.window().find("tooltip-line-2");
  auto last = w.window().find("tooltip-line-3");
  ASSERT_TRUE(empty && last);
  EXPECT_GT(last->origin.y, empty->origin.y);
}

} // namespace
} // namespace selvor::ui
