// The import report's wording and filters, its copied text, and the Yaak key prompt's rows.
#include "features/import/import_dialogs.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

// Shared by the tests below: two skipped issues and one warning, and three scripts in two rows.
// Login has two scripts without a flagged line, Orders / Refund one script with three.
ImportReport report() {
  ImportReport r;
  r.source_label = "Postman collection shop.json";
  r.issues = {{"Orders / Export", "Unsupported body mode \"file\"", true},
              {"Login", "Auth type \"hawk\" imported as none", false},
              {"Orders / Refund", "Request has no URL", true}};
  r.scripts = {{"Login", 2, 0}, {"Orders / Refund", 1, 3}};
  return r;
}

TEST(ImportReport, TitleScriptsLineAndTabsCountTheReport) {
  const auto none = import_report_counts_shown(ImportReport{});
  EXPECT_EQ(import_report_title(none), "Import finished");
  // Without scripts there is no line at all, rather than one that counts zero.
  EXPECT_EQ(import_scripts_line(none), std::nullopt);
  EXPECT_EQ(import_report_tab_labels(none),
            (std::vector<std::string>{"All 0", "Skipped 0", "Warnings 0", "Scripts 0"}));

  ImportReport one;
  // A single issue and a single script check the singular forms, "1 issue" and "1 script".
  one.issues = {{"A", "m", false}};
  one.scripts = {{"A", 1, 0}};
  const auto c1 = import_report_counts_shown(one);
  EXPECT_EQ(import_report_title(c1), "Import finished with 1 issue");
  EXPECT_EQ(import_scripts_line(c1),
            "1 script translated to Scrivel: 1 converted cleanly, 0 need attention.");

  const auto c = import_report_counts_shown(report());
  EXPECT_EQ(import_report_title(c), "Import finished with 3 issues");
  // The sum is 2 + 1 scripts. Refund's three flagged lines count as one script needing attention,
  // not as three.
  EXPECT_EQ(import_scripts_line(c),
            "3 scripts translated to Scrivel: 2 converted cleanly, 1 need attention.");
  // All is 3 issues plus 3 scripts. The Scripts tab counts scripts too, not the two rows that hold
  // them.
  EXPECT_EQ(import_report_tab_labels(c),
            (std::vector<std::string>{"All 6", "Skipped 2", "Warnings 1", "Scripts 3"}));
  // Scripts alone: All is never 0 beside a Scripts tab that lists rows.
  ImportReport scripts_only;
  scripts_only.scripts = {{"Login", 96, 0}};
  EXPECT_EQ(import_report_tab_labels(import_report_counts_shown(scripts_only))[0], "All 96");
}

// Which rows each tab lists is tested with the report rows themselves.
TEST(ImportReport, EmptyTabsSayWhy) {
  // The number is the tab's place in the order of the labels above: All, Skipped, Warnings,
  // Scripts.
  EXPECT_EQ(import_report_empty_text(0), "No issues");
  EXPECT_EQ(import_report_empty_text(1), "Nothing was skipped");
  EXPECT_EQ(import_report_empty_text(2), "No warnings");
  EXPECT_EQ(import_report_empty_text(3), "No scripts in this import");
}

TEST(ImportReport, ScriptRowsAndTheCopiedSummary) {
  // The two numbers are scripts and flagged lines. One flagged line or more changes the wording
  // from converted to needing attention.
  EXPECT_EQ(script_translation_text({"A", 1, 0}), "1 script converted");
  EXPECT_EQ(script_translation_text({"A", 2, 0}), "2 scripts converted");
  EXPECT_EQ(script_translation_text({"A", 1, 3}), "1 script, 3 line(s) need attention");
  // Issues come first in the report's order, then the script totals, then a line for each script
  // row. Every line ends with a line break, the last one too.
  EXPECT_EQ(import_summary_text(report()),
            "Orders / Export \u2014 Unsupported body mode \"file\"\n"
            "Login \u2014 Auth type \"hawk\" imported as none\n"
            "Orders / Refund \u2014 Request has no URL\n"
            "Scripts: 3 total, 2 converted cleanly, 1 need attention\n"
            "Login \u2014 2 scripts converted\n"
            "Orders / Refund \u2014 1 script, 3 line(s) need attention\n");
  // An empty report copies as nothing, without a line of zero totals.
  EXPECT_EQ(import_summary_text(ImportReport{}), "");
}

TEST(YaakKeyPrompt, RowsAreTheChosenEncryptedWorkspacesInScanOrder) {
  YaakImportChoice choice;
  choice.workspaces = {
      {"Plain", false, "w1"}, {"Vault", true, "w2"}, {"Shop", true, "w3"}, {"Other", true, "w4"}};
  // Ticked in another order; an index past the list is ignored.
  choice.chosen = {3, 0, 1, 9};
  // The result holds indexes into workspaces, in that list's order. Of 3, 0, 1 and 9, Plain at 0
  // needs no key and 9 is past the four entries, which leaves 1 and 3. Shop at 2 is encrypted but
  // was not chosen.
  EXPECT_EQ(yaak_key_prompt_rows(choice), (std::vector<std::size_t>{1, 3}));
  // Only an unencrypted workspace is chosen, so there is no key to ask for.
  choice.chosen = {0};
  EXPECT_TRUE(yaak_key_prompt_rows(choice).empty());
}

} // namespace
} // namespace selvor::shell
