#pragma once

#include "gui/element/element.h"
#include "gui/geometry/color.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The chips, tabs and lines that list views of other subsystems draw per item: the import
// report's tabs and rows, the runner's result filters and the lines of a stack tooltip. Each host
// hands its items over; the handlers change only what the chips choose.
namespace selvor::ui {

// Import report: entries in report order, skipped or imported with a warning.
struct ImportReportEntry {
  std::string first, second;
  bool skipped = false;
};
enum class ImportReportKind : std::uint8_t { all = 0, skipped = 1, warnings = 2, scripts = 3 };
struct ImportReportTab {
  std::string label;
  ImportReportKind kind = ImportReportKind::all;
};
// "All N", "Skipped N", "Warnings N", "Scripts N".
std::vector<ImportReportTab> import_report_tabs(const std::vector<ImportReportEntry> &entries,
                                                std::size_t scripts);
// Chip `import-report-tab-<position>`; a left press selects its kind.
gui::AnyElement render_import_report_tab(const shell::ViewUpdate &update, std::size_t position,
                                         const ImportReportTab &tab, ImportReportKind selected,
                                         const ShellColors &c);
// The rows the tab shows: a marker ("●" skipped, "○" warning) and the two texts; row ids
// `import-report-row-<position in the report>`.
std::vector<gui::AnyElement> import_report_rows(const std::vector<ImportReportEntry> &entries,
                                                ImportReportKind mode, const ShellColors &c);

// Runner result filters: "All", "Passed", "Failed", "Skipped" with their counts.
struct RunnerFilterItem {
  std::string label;
  std::uint64_t count = 0;
  std::uint8_t kind = 0;
};
// Tab `runner-filter-<label>`; a left press shows that filter's results from the top.
gui::AnyElement render_runner_filter_tab(const shell::ViewUpdate &update,
                                         const RunnerFilterItem &item, std::uint8_t current,
                                         const ShellColors &c);

} // namespace selvor::ui
