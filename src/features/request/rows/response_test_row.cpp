/*
 * Draws one test result as a card, with a badge, the path of entries, the name and an optional
 * message. Skipped is tested before passed for the badge, the colours and the spoken outcome
 * alike, so the three agree. The row carries one accessible name and description built from the
 * same result.
 */
#include "features/request/rows/response_test_row.h"

#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::ui {

// A skipped test neither passed nor failed: it says so, where "PASS" or "FAIL" would claim a run.
std::string_view test_result_badge(const TestResult &result) {
  if (result.skipped)
    return "SKIP";
  return result.passed ? "PASS" : "FAIL";
}

gui::AnyElement response_test_row(std::size_t index, const TestResult &result,
                                  const ShellColors &c) {
  // A skipped result ignores its passed flag here too, and gets a plain fill instead of a tint of
  // its tone.
  gui::Hsla tone = result.skipped ? c.text_muted : result.passed ? c.success : c.error;
  gui::Hsla fill = result.skipped ? c.elevated_surface_background : tone.with_alpha(0.1f);
  auto header = gui::div().flex_row().items_center().gap(8);
  header.child(gui::div()
                   .id(gui::ElementId("response-test-badge", index))
                   .font_family("JetBrains Mono")
                   .text_size(10.5f)
                   .font_weight(gui::FontWeight::semibold)
                   .py(1)
                   .px(6)
                   .rounded(6)
                   .flex_none()
                   .text_color(tone)
                   .bg(fill)
                   .child(gui::text(std::string(test_result_badge(result)))));
  // Entries "a" and "b" read "a › b ›": the separator goes between them, and a last one leads on
  // to the test's name. Without entries the element is left out.
  if (!result.via.empty()) {
    std::string path;
    for (const auto &v : result.via)
      path += (path.empty() ? "" : " \u203a ") + v;
    header.child(gui::div()
                     .id(gui::ElementId("response-test-via", index))
                     .text_size(13)
                     .text_color(c.text_placeholder)
                     .flex_none()
                     .child(gui::text(path + " \u203a")));
  }
  header.child(gui::div()
                   .id(gui::ElementId("response-test-name", index))
                   .grow()
                   .min_w(0)
                   .text_size(13)
                   .text_color(c.text)
                   .child(gui::text(result.name)));
  // Read as the test's name, then how it ended and why.
  std::string outcome = result.skipped ? "Skipped" : result.passed ? "Passed" : "Failed";
  // The message follows whatever the outcome is, so a skipped test with an error reads "Skipped: "
  // and the reason.
  if (result.error)
    outcome += ": " + *result.error;
  // Puts the path before the name: entries "a" and "b" with test "t" are announced as "a › b › t".
  std::string named;
  for (const auto &v : result.via)
    named += v + " \u203a ";
  auto row = gui::div()
                 .id(gui::ElementId("response-test-row", index))
                 .accessible({.role = gui::AccessRole::list_item,
                              .name = named + result.name,
                              .description = std::move(outcome)})
                 .flex_col()
                 .gap(4)
                 .py(10)
                 .px(12)
                 .rounded(6)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.element_background)
                 .child(std::move(header));
  // Depends on the error alone, not on the outcome.
  if (result.error)
    row.child(gui::div()
                  .id(gui::ElementId("response-test-message", index))
                  .pl(44)
                  .font_family("JetBrains Mono")
                  .text_size(12)
                  .text_color(c.text_placeholder)
                  .child(gui::text(*result.error)));
  return row;
}

} // namespace selvor::ui
