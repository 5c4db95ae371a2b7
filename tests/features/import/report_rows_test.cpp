// The chips and rows that list views of other subsystems draw per item.
#include "tests/features/request/rows/rows_window.h"

#include "app/services/empty_script_packages.h"
#include "features/import/report_rows.h"
#include "features/runner/runner_service.h"
#include "gui/element/div.h"
#include "shell/attach_shell.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

const ShellColors &colors() { return default_shell_colors(); }

// The update handle the chips are given, over the window's root object.
shell::ViewUpdate update_of(const gui::WeakEntity<SelvorApp> &weak) {
  // The handle keeps its own copy of the weak reference, because the chips call it on a press,
  // long after this function has returned.
  return [weak](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      attach_shell(a, cx);
      fn(a, cx);
      // Notifying after the change makes the next frame draw the new state.
      cx.notify();
    });
  };
}

TEST(ImportReport, TabsCountTheEntriesAndEachShowsItsOwnRows) {
  // The flag splits the entries: true counts under Skipped and gets the filled dot, false counts
  // under Warnings and gets the hollow one.
  const std::vector<ImportReportEntry> entries = {
      {"Users/List", "Skipped: no URL", true},
      {"Users/Get", "Script line 3 not carried over", false},
      {"Pets", "Folder auth dropped", true},
  };
  RowsWindow w([&](const SelvorApp &a, const gui::WeakEntity<SelvorApp> &weak) {
    std::vector<gui::AnyElement> out;
    // Read from the shell at each drawing, so a press that stores another filter shows its rows in
    // the next frame.
    const auto selected = static_cast<ImportReportKind>(a.shell.import_report_filter);
    // The 5 is the script count, handed over apart from the entries. All adds the two: 3 entries +
    // 5 scripts = 8.
    const auto tabs = import_report_tabs(entries, 5);
    for (std::size_t i = 0; i < tabs.size(); ++i)
      out.push_back(render_import_report_tab(update_of(weak), i, tabs[i], selected, colors()));
    auto rows = import_report_rows(entries, selected, colors());
    // The rows are wrapped in numbered ids so that the loop below can find them by position.
    for (std::size_t i = 0; i < rows.size(); ++i)
      out.push_back(gui::div().id(gui::ElementId("report-row", i)).child(std::move(rows[i])));
    return out;
  });
  EXPECT_EQ(w.text("import-report-tab-0"), "All 8");
  EXPECT_EQ(w.text("import-report-tab-1"), "Skipped 2");
  EXPECT_EQ(w.text("import-report-tab-2"), "Warnings 1");
  EXPECT_EQ(w.text("import-report-tab-3"), "Scripts 5");
  struct Case {
    std::size_t tab;
    std::vector<std::string> rows;
  };
  // A row's text is its dot, path and message run together without separators. The Scripts tab
  // counts 5 but lists nothing, since none of the entries is a script.
  const Case cases[] = {
      {0,
       {"\u25cfUsers/ListSkipped: no URL", "\u25cbUsers/GetScript line 3 not carried over",
        "\u25cfPetsFolder auth dropped"}},
      {1, {"\u25cfUsers/ListSkipped: no URL", "\u25cfPetsFolder auth dropped"}},
      {2, {"\u25cbUsers/GetScript line 3 not carried over"}},
      {3, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tab);
    w.press(fmt::format("import-report-tab-{}", c.tab));
    EXPECT_EQ(w.app().shell.import_report_filter, c.tab);
    std::vector<std::string> shown;
    // Stops at the first id that is not drawn, so a row too many changes the list as surely as a
    // row missing.
    for (std::size_t i = 0; w.has(fmt::format("report-row-{}", i)); ++i)
      shown.push_back(w.text(fmt::format("report-row-{}", i)));
    EXPECT_EQ(shown, c.rows);
  }
  // A right press chooses nothing.
  auto b = w.window().find("import-report-tab-0");
  ASSERT_TRUE(b);
  w.window().mouse_down({b->origin.x + 4, b->origin.y + 4}, gui::MouseButton::right);
  w.redraw();
  // The loop ended on tab 3, so a right press that got through to tab 0 would leave 0 here.
  EXPECT_EQ(w.app().shell.import_report_filter, 3);
  // No entries: no rows in any tab.
  EXPECT_TRUE(import_report_rows({}, ImportReportKind::all, colors()).empty());
}

TEST(RunnerFilterTabs, APressAsksTheRunnerForThatFilter) {
  // Stands in for the real runner and only records which filter it was asked for.
  struct Runner : runner::CollectionRunner {
    std::vector<int> shown;
    void show_runner_results(SelvorApp &, std::uint8_t filter) override { shown.push_back(filter); }
  };
  auto runner = std::make_shared<Runner>();
  const std::vector<RunnerFilterItem> items = {
      {"All", 12, 0}, {"Passed", 9, 1}, {"Failed", 2, 2}, {"Skipped", 1, 3}};
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &weak) {
    std::vector<gui::AnyElement> out;
    for (const auto &item : items)
      out.push_back(render_runner_filter_tab(update_of(weak), item, 2, colors()));
    return out;
  });
  // The tabs are given only the update handle, so a press has to reach this runner through the
  // application.
  w.app().services.runner = runner;
  EXPECT_EQ(w.text("runner-filter-Passed"), "Passed9");
  w.press("runner-filter-Skipped");
  // The chosen tab again: the runner still resets its list.
  w.press("runner-filter-Failed");
  // The recorded numbers are the items' third field, the filter, not their counts 1 and 2.
  EXPECT_EQ(runner->shown, (std::vector<int>{3, 2}));
}

} // namespace
} // namespace selvor::ui
