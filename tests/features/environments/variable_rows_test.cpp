// Path parameter, capture and pre-request variable rows and their buttons.
#include "tests/features/request/rows/rows_window.h"

#include "features/environments/variable_rows.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::active_request;
using testing::open_request;
using testing::RowsWindow;

// Builds the rows afresh from the active request: path parameters, then captures, then pre-request
// variables. The index handed to a row is its place in its own list, and it is what the element
// ids in the tests end with.
std::vector<gui::AnyElement> var_rows(const SelvorApp &app,
                                      const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  const auto &r = active_request(app);
  for (std::size_t i = 0; i < r.path_params.size(); ++i)
    out.push_back(path_param_row(app, i, r.path_params[i], default_shell_colors()));
  for (std::size_t i = 0; i < r.vars.post_response.size(); ++i)
    out.push_back(capture_row(app, weak, i, r.vars.post_response[i], default_shell_colors()));
  for (std::size_t i = 0; i < r.vars.pre_request.size(); ++i)
    out.push_back(request_var_row(app, weak, i, r.vars.pre_request[i], default_shell_colors()));
  return out;
}

// Five captures and five variables are the baseline for the counts in the press tests. The
// variables share the value "hello", so they differ only by key and index.
RequestState five_rows() {
  RequestState r;
  for (int i = 0; i < 5; ++i) {
    r.vars.post_response.push_back({"c" + std::to_string(i), "res.body.c", {}, true});
    EnvVar v;
    v.key = "v" + std::to_string(i);
    v.value = "hello";
    r.vars.pre_request.push_back(v);
  }
  r.path_params = {{"id", "  ", "", true}, {"name", "ada", "", true}};
  return r;
}

TEST(KeyCellWidth, FollowsCharactersNotBytesWithinItsBounds) {
  EXPECT_FLOAT_EQ(key_cell_width(""), 96);
  EXPECT_FLOAT_EQ(key_cell_width("abc"), 96); // 46.8 raised to the minimum
  // 200 characters would give (200 × 7.5 + 22) / 0.95, about 1602, so the maximum of 240 applies.
  EXPECT_FLOAT_EQ(key_cell_width(std::string(200, 'k')), 240);
  // Twelve characters give 112 / 0.95, about 117.9, which lies between 96 and 240 and so shows the
  // formula itself.
  EXPECT_FLOAT_EQ(key_cell_width("abcdefghijkl"), (12 * 7.5f + 22) / 0.95f);
  // Twelve two-byte characters count as twelve.
  std::string umlauts;
  // Counted as 24 bytes these would give about 212.6, still inside the bounds, so a byte count
  // could not pass unnoticed.
  for (int i = 0; i < 12; ++i)
    umlauts += "\xc3\xa4";
  EXPECT_FLOAT_EQ(key_cell_width(umlauts), key_cell_width("abcdefghijkl"));
}

TEST(VariableRows, ShowTheirTextsAndIds) {
  RowsWindow w(var_rows);
  open_request(w.app(), five_rows());
  EXPECT_EQ(w.text("path-param-name-0"), ":id");
  EXPECT_EQ(w.text("path-param-name-1"), ":name");
  for (const char *id : {"env-capture-enabled-4", "env-capture-delete-0", "request-var-enabled-0",
                         "request-var-secret-3", "request-var-delete-4"})
    EXPECT_TRUE(w.has(id)) << id;
  // Indices start at 0, so the fifth and last capture is number 4.
  EXPECT_FALSE(w.has("env-capture-enabled-5"));
  EXPECT_EQ(w.text("request-var-value-2"), "hello");
}

TEST(VariableRows, SecretValueIsMaskedUntilItsFieldIsFocused) {
  RowsWindow w(var_rows);
  open_request(w.app(), five_rows());
  w.press("request-var-secret-1");
  // The press sets the flag and leaves the stored value as it was; the mask of five signs for five
  // characters exists only in the drawing.
  EXPECT_TRUE(active_request(w.app()).vars.pre_request[1].secret);
  EXPECT_EQ(active_request(w.app()).vars.pre_request[1].value, "hello");
  EXPECT_EQ(w.text("request-var-value-1"), "*****");
  shell::focus_field(w.app().shell, field(FieldKind::RequestVarValue, 1));
  // The focus was set on the shell directly, not by a press, so the window has to be redrawn
  // before its text is read.
  w.window().window().refresh();
  EXPECT_EQ(w.text("request-var-value-1"), "hello");
  // The one save belongs to the press on the secret button; moving the focus saves nothing.
  EXPECT_EQ(w.recorder->saves, 1);
}

// Each press: what it changes, and whether the focus on `focused` survives it.
TEST(VariableRows, PressesEditTheActiveRequestSaveAndDropFocusFromLaterRows) {
  // `captures` and `vars` are the list lengths after the press. A focused field is known by its
  // kind and row index, so after a deletion the same index could mean another row.
  struct Case {
    const char *press;
    FieldId focused;
    bool focus_kept;
    std::size_t captures, vars;
  };
  // Deleting capture 0 moves row 2 up, so the focus there goes; deleting capture 3 leaves row 1 in
  // place, so the focus stays. Deleting the focused row itself drops the focus too, and a toggle
  // moves no row.
  const Case cases[] = {
      {"env-capture-delete-0", field(FieldKind::EnvCaptureExpression, 2), false, 4, 5},
      {"env-capture-delete-3", field(FieldKind::EnvCaptureName, 1), true, 4, 5},
      {"request-var-delete-2", field(FieldKind::RequestVarValue, 4), false, 5, 4},
      {"request-var-delete-2", field(FieldKind::RequestVarKey, 1), true, 5, 4},
      {"request-var-delete-2", field(FieldKind::RequestVarKey, 2), false, 5, 4},
      {"env-capture-enabled-1", field(FieldKind::RequestVarKey, 2), true, 5, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.press);
    // A new window for each case starts again from five rows of both kinds and no saves.
    RowsWindow w(var_rows);
    open_request(w.app(), five_rows());
    shell::focus_field(w.app().shell, c.focused);
    w.press(c.press);
    const auto &r = active_request(w.app());
    EXPECT_EQ(r.vars.post_response.size(), c.captures);
    EXPECT_EQ(r.vars.pre_request.size(), c.vars);
    EXPECT_EQ(w.app().shell.focus.focused_field == c.focused, c.focus_kept);
    EXPECT_EQ(w.recorder->saves, 1);
  }
}

TEST(VariableRows, TogglesFlipOneRowAndAPressOnAVanishedRowDoesNothing) {
  RowsWindow w(var_rows);
  open_request(w.app(), five_rows());
  w.press("env-capture-enabled-1");
  w.press("request-var-enabled-3");
  const auto &r = active_request(w.app());
  EXPECT_FALSE(r.vars.post_response[1].enabled);
  EXPECT_TRUE(r.vars.post_response[0].enabled);
  EXPECT_FALSE(r.vars.pre_request[3].enabled);
  EXPECT_EQ(w.recorder->saves, 2);
  // The list shrank between the drawing and the press.
  auto &rows = shell::active_request_tab_mut(w.app().shell)->request.vars.pre_request;
  // Two rows are left, so index 3 is past the end: the toggle must return without a change, and
  // the save count stays at 2.
  rows.resize(2);
  rows::toggle_request_var_enabled(w.app(), 3);
  EXPECT_EQ(w.recorder->saves, 2);
}

} // namespace
} // namespace selvor::ui
