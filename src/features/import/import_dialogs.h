#pragma once

#include "app/services/onboarding_services.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The import report and the Yaak key prompt: what they show and what their presses do.
namespace selvor::shell {

struct ImportReportCountsShown {
  std::size_t issues = 0, skipped = 0, warnings = 0;
  std::size_t scripts = 0, clean = 0, attention = 0;
};
ImportReportCountsShown import_report_counts_shown(const ImportReport &report);
// "Import finished", or "Import finished with N issue(s)".
std::string import_report_title(const ImportReportCountsShown &counts);
// The scripts line under the title; none without scripts.
std::optional<std::string> import_scripts_line(const ImportReportCountsShown &counts);
// The four tab labels: All, Skipped, Warnings, Scripts with their counts.
std::vector<std::string> import_report_tab_labels(const ImportReportCountsShown &counts);
std::string import_report_empty_text(std::uint8_t filter);
// A tab of the report: the list shows what `filter` (0 to 3) selects.
void choose_import_report_filter(SelvorApp &app, std::uint8_t filter);
// "1 script converted", "2 scripts, 3 line(s) need attention".
std::string script_translation_text(const ScriptTranslation &t);
// The report as the copy button puts it on the clipboard, one line feed after each line.
std::string import_summary_text(const ImportReport &report);

// The rows of the Yaak key prompt: the chosen encrypted workspaces, in scan order.
std::vector<std::size_t> yaak_key_prompt_rows(const YaakImportChoice &choice);
// The report's copy button: the status bar says the report is on the clipboard.
void say_import_report_copied(SelvorApp &app);
void cancel_yaak_key_prompt(SelvorApp &app);
void confirm_yaak_key_prompt(SelvorApp &app);

} // namespace selvor::shell
