// Rows of the template completion popup.
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/completion_picks.h"
#include "features/request/rows/template_suggestion_row.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

TEST(TemplateSuggestions, RowsCarryTheirFullListIndexAndMaskSecrets) {
  // The second page: its first row is candidate 12.
  std::vector<input::TemplateCompletionRow> page = {
      {"{{token}}", "collection", "\xc3\xa9z", 12, true, false}, // two characters, three bytes
      {"{{host}}", "environment", "api.test", 13, false, true},
      {"{{empty}}", "global", "", 14, true, false},
  };
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &weak) {
    std::vector<gui::AnyElement> out;
    for (const auto &row : page)
      out.push_back(template_suggestion_row(weak, row, default_shell_colors()));
    return out;
  });
  EXPECT_FALSE(w.has("template-suggestion-0"));
  EXPECT_EQ(w.text("template-suggestion-name-12"), "{{token}}");
  EXPECT_EQ(w.text("template-suggestion-value-12"), "***");
  EXPECT_EQ(w.text("template-suggestion-value-13"), "api.test");
  EXPECT_EQ(w.text("template-suggestion-value-14"), "");
  // The 11.5 px name and the 9.5 px detail stand on one baseline.
  auto name = w.window().drawn_baseline("{{token}}");
  auto detail = w.window().drawn_baseline("collection");
  ASSERT_TRUE(name && detail);
  EXPECT_NEAR(*name, *detail, 0.01);
  // The popup closed before the press: nothing to accept, nothing breaks.
  w.press("template-suggestion-13");
  EXPECT_TRUE(w.app().status_message.empty());
}

} // namespace
} // namespace selvor::ui
