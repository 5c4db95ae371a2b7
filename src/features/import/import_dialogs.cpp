/*
 * Puts an import report into the words shown and copied, and runs the prompt for Yaak workspace
 * keys. One counting pass feeds the title, the scripts line and the tab labels, so their numbers
 * agree. The prompt's two ways out both close it, but only confirming hands the import jobs to the
 * onboarding service.
 */
#include "features/import/import_dialogs.h"

#include "app/selvor_app.h"
#include "features/import/import_dialogs_view.h"
#include "features/import/yaak_import_jobs.h"
#include "input/import_naming.h"
#include "shell/attach_shell.h"
#include "shell/focus.h"

#include <fmt/format.h>

namespace selvor::shell {

namespace {

// Only adds an "s", so it suits regular nouns: "0 issues", "1 issue", "2 issues".
std::string plural(std::size_t n, const char *word) {
  return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
}

} // namespace

// Every issue is either skipped or a warning, so those two add up to `issues`. A script row counts
// whole: rows of 3 scripts with no attention lines and 2 scripts with 4 such lines give 5 scripts,
// 3 clean and 2 needing attention.
ImportReportCountsShown import_report_counts_shown(const ImportReport &r) {
  ImportReportCountsShown c;
  c.issues = r.issues.size();
  for (const auto &i : r.issues)
    ++(i.skipped ? c.skipped : c.warnings);
  for (const auto &t : r.scripts) {
    c.scripts += t.scripts;
    (t.attention_lines == 0 ? c.clean : c.attention) += t.scripts;
  }
  return c;
}

// Only issues change the title; scripts that need attention are told by the scripts line instead.
std::string import_report_title(const ImportReportCountsShown &c) {
  if (c.issues == 0)
    return "Import finished";
  return "Import finished with " + plural(c.issues, "issue");
}

std::optional<std::string> import_scripts_line(const ImportReportCountsShown &c) {
  if (c.scripts == 0)
    return std::nullopt;
  return fmt::format("{} translated to Scrivel: {} converted cleanly, {} need attention.",
                     plural(c.scripts, "script"), c.clean, c.attention);
}

// The labels stand in the order of the filter numbers used by `import_report_empty_text`: 0 for
// all, then skipped, warnings and scripts. A change of order must be made in both.
std::vector<std::string> import_report_tab_labels(const ImportReportCountsShown &c) {
  // "All" lists the issues and the translated scripts: counting only the issues, it read 0
  // beside a Scripts tab full of rows.
  return {fmt::format("All {}", c.issues + c.scripts), fmt::format("Skipped {}", c.skipped),
          fmt::format("Warnings {}", c.warnings), fmt::format("Scripts {}", c.scripts)};
}

std::string import_report_empty_text(std::uint8_t filter) {
  switch (filter) {
  case 1:
    return "Nothing was skipped";
  case 2:
    return "No warnings";
  case 3:
    return "No scripts in this import";
  default:
    return "No issues";
  }
}

std::string script_translation_text(const ScriptTranslation &t) {
  if (t.attention_lines == 0)
    return plural(t.scripts, "script") + " converted";
  return fmt::format("{}, {} line(s) need attention", plural(t.scripts, "script"),
                     t.attention_lines);
}

// Builds the text from label and message pairs, issues first. Skipped lines and warnings are not
// told apart here, and the scripts part is left out when there are no script rows.
std::string import_summary_text(const ImportReport &r) {
  std::vector<std::pair<std::string, std::string>> issues;
  issues.reserve(r.issues.size());
  for (const auto &i : r.issues)
    issues.emplace_back(i.label, i.message);
  std::string out = input::attention_lines(issues);
  if (!r.scripts.empty()) {
    const auto c = import_report_counts_shown(r);
    out += fmt::format("Scripts: {} total, {} converted cleanly, {} need attention\n", c.scripts,
                       c.clean, c.attention);
    std::vector<std::pair<std::string, std::string>> scripts;
    scripts.reserve(r.scripts.size());
    for (const auto &t : r.scripts)
      scripts.emplace_back(t.label, script_translation_text(t));
    out += input::attention_lines(scripts);
  }
  return out;
}

void choose_import_report_filter(SelvorApp &app, std::uint8_t filter) {
  app.shell.import_report_filter = filter;
}

// Returns indexes into `workspaces`, not positions in `chosen`, and drops those past the end. With
// three workspaces, of which only number 2 is encrypted, a choice of 0, 2 and 5 gives just 2.
std::vector<std::size_t> yaak_key_prompt_rows(const YaakImportChoice &choice) {
  std::vector<std::size_t> rows;
  for (std::size_t i : choice.chosen)
    if (i < choice.workspaces.size() && choice.workspaces[i].encrypted)
      rows.push_back(i);
  return rows;
}

void say_import_report_copied(SelvorApp &app) { set_status(app, "Copied import report"); }

void cancel_yaak_key_prompt(SelvorApp &app) {
  // Focus is dropped only when it sits in a key field, which goes away with the prompt; focus
  // elsewhere stays.
  app.shell.overlays.yaak_key_prompt_open = false;
  // The keys stay for the next time the prompt opens.
  if (app.shell.focus.focused_field.kind == FieldKind::YaakWorkspaceKey)
    drop_focus(app.shell);
}

void confirm_yaak_key_prompt(SelvorApp &app) {
  // Closing the prompt before starting the import, together with this check, makes a second
  // confirm do nothing instead of importing twice.
  if (!app.shell.overlays.yaak_key_prompt_open)
    return;
  app.shell.overlays.yaak_key_prompt_open = false;
  app.services.onboarding->import_yaak_workspaces(app, rows::yaak_import_jobs_for(app));
}

} // namespace selvor::shell
