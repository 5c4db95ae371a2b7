// Assertion rows: their widths, the on/off box and the delete button.
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/assertion_row.h"
#include "features/request/rows/request_row_edits.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::active_request;
using testing::open_request;
using testing::RowsWindow;

// A width is (character width * count + 22) / 0.95, held between limits: 7.5 px and 56 to 120 for
// operators, 7.2 px and 120 to 280 for descriptions.
TEST(AssertionRows, OperatorAndDescriptionWidthsFollowCharacters) {
  struct Case {
    std::string text;
    float op, description;
  };
  // Fourteen letters give an operator (105 + 22) / 0.95 = 133.7, cut to 120; forty give a
  // description 326.3, cut to 280. The last text is 8 characters in 16 bytes: counted as
  // characters the operator is 86.3 wide, counted as bytes it would reach the 120 limit.
  const Case cases[] = {
      {"", 56, 120},
      {"neq", 56, 120},
      {std::string(14, 'x'), 120, (7.2f * 14 + 22) / 0.95f},
      {std::string(30, 'd'), 120, (7.2f * 30 + 22) / 0.95f},
      {std::string(40, 'd'), 120, 280},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", (7.5f * 8 + 22) / 0.95f,
       120},
  };
  for (const auto &c : cases) {
    EXPECT_FLOAT_EQ(assertion_operator_width(c.text), c.op) << c.text;
    EXPECT_FLOAT_EQ(assertion_description_width(c.text), c.description) << c.text;
  }
  EXPECT_NEAR(assertion_description_width(std::string(30, 'd')), 250.53f, 0.01f); // "250.5" rounded
  // An empty expression leaves room for its whole "res.status" hint.
  EXPECT_FLOAT_EQ(assertion_expression_width(""), (7.5f * 10 + 22) / 0.95f);
  // Two letters would give 38.9, so the minimum of 96 applies.
  EXPECT_FLOAT_EQ(assertion_expression_width("ok"), 96);
}

// Draws the active request's rows, with each row's index ending its element ids; after a delete
// the ids therefore shift along with the rows.
std::vector<gui::AnyElement> asserts(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  const auto &rows = active_request(app).runtime.assertions;
  for (std::size_t i = 0; i < rows.size(); ++i)
    out.push_back(assertion_row(app, weak, i, rows[i], default_shell_colors()));
  return out;
}

RequestState three_assertions() {
  RequestState r;
  // The last field is the disabled flag, so the middle row starts switched off, and it is also the
  // one without a value.
  r.runtime.assertions = {{"res.status", "eq", "200", "ok", false},
                          {"res.body.id", "isDefined", std::nullopt, "", true},
                          {"res.size", "lt", "1000", "small", false}};
  return r;
}

TEST(AssertionRows, ShowTheirTextsWithPlaceholdersForAbsentValues) {
  RowsWindow w(asserts);
  open_request(w.app(), three_assertions());
  EXPECT_EQ(w.text("assertion-expression-0"), "res.status");
  EXPECT_EQ(w.text("assertion-operator-1"), "isDefined");
  EXPECT_EQ(w.text("assertion-value-1"), "200"); // the placeholder of an absent value
  EXPECT_EQ(w.text("assertion-description-1"), "name");
  EXPECT_EQ(w.text("assertion-description-2"), "small");
}

TEST(AssertionRows, BoxFlipsTheRowAndDeleteMovesTheRestUp) {
  RowsWindow w(asserts);
  open_request(w.app(), three_assertions());
  w.press("assertion-enabled-1");
  EXPECT_FALSE(active_request(w.app()).runtime.assertions[1].disabled);
  // The focus names its row by index. Once row 0 is gone, index 2 would point past the two rows
  // left, so the delete must clear it.
  shell::focus_field(w.app().shell, field(FieldKind::AssertValue, 2));
  // A menu left open closes with the delete.
  w.app().shell.menus.method_menu_open = true;
  w.press("assertion-delete-0");
  EXPECT_FALSE(w.app().shell.menus.method_menu_open);
  const auto &rows = active_request(w.app()).runtime.assertions;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].expression, "res.body.id");
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  EXPECT_FALSE(w.has("assertion-delete-2"));
  // A stale index changes nothing.
  rows::remove_assertion_row(w.app(), 5);
  rows::toggle_assertion_enabled(w.app(), 5);
  EXPECT_EQ(active_request(w.app()).runtime.assertions.size(), 2u);
  // One save for the box and one for the delete; the two stale calls add none.
  EXPECT_EQ(w.recorder->saves, 2);
}

} // namespace
} // namespace selvor::ui
