// Multipart rows: the kind switch, the file pick and the row buttons.
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/multipart_row.h"
#include "features/request/rows/request_row_edits.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::active_request;
using testing::open_request;
using testing::RowsWindow;

// Draws the active request's parts; the row index passed here decides the numbers in the element
// ids.
std::vector<gui::AnyElement> parts(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  const auto &rows = active_request(app).multipart_params;
  for (std::size_t i = 0; i < rows.size(); ++i)
    out.push_back(multipart_row(app, weak, i, rows[i], default_shell_colors()));
  return out;
}

RequestState two_parts() {
  RequestState r;
  r.body_mode = BodyMode::multipart_form;
  // The last field is the enabled flag, so both parts start switched on. Row 0 is text and row 1 a
  // file, an order the tests below count on.
  MultipartParam text{"note", "hello", MultipartKind::text, "", "", true};
  MultipartParam file{"upload", "/tmp/a.bin", MultipartKind::file, "image/png", "d", true};
  r.multipart_params = {text, file};
  return r;
}

TEST(MultipartRows, KindSwitchEmptiesTheValueOnlyWhenTheKindChanges) {
  RowsWindow w(parts);
  open_request(w.app(), two_parts());
  // The kind buttons are numbered two to a row: row i has Text at 2i and File at 2i + 1. So 0 and
  // 1 belong to the first row, 2 and 3 to the second.
  EXPECT_EQ(w.text("multipart-kind-0"), "Text");
  EXPECT_EQ(w.text("multipart-kind-3"), "File");
  EXPECT_FALSE(w.has("multipart-pick-file-0"));
  EXPECT_EQ(w.text("multipart-pick-file-1"), "Choose\u2026");
  w.press("multipart-kind-0"); // already text
  EXPECT_EQ(active_request(w.app()).multipart_params[0].value, "hello");
  // The old text would make no sense as a file path, so a real change of kind empties the value.
  w.press("multipart-kind-1");
  EXPECT_EQ(active_request(w.app()).multipart_params[0].kind, MultipartKind::file);
  EXPECT_EQ(active_request(w.app()).multipart_params[0].value, "");
  EXPECT_EQ(w.text("multipart-value-0"), "no file selected");
  EXPECT_TRUE(w.has("multipart-pick-file-0"));
  w.press("multipart-kind-0");
  EXPECT_EQ(active_request(w.app()).multipart_params[0].kind, MultipartKind::text);
  // Text to file and back are two saves; the press on the kind already set adds none.
  EXPECT_EQ(w.recorder->saves, 2);
}

TEST(MultipartRows, ChosenFileIsStoredWithItsPathAndNamedInTheStatus) {
  RowsWindow w(parts);
  open_request(w.app(), two_parts());
  // The answer is queued before the press, because the press is what opens the dialog.
  w.test().platform().answer_next_open_dialog(
      std::vector<std::string>{"/home/ada/pictures/photo.png"});
  w.press("multipart-pick-file-1");
  ASSERT_EQ(w.test().platform().asked_open.size(), 1u);
  // The dialog must ask for files and allow one choice, since a row holds a single path.
  EXPECT_TRUE(w.test().platform().asked_open[0].files);
  EXPECT_FALSE(w.test().platform().asked_open[0].multiple);
  const auto &p = active_request(w.app()).multipart_params[1];
  EXPECT_EQ(p.value, "/home/ada/pictures/photo.png");
  // Picking a file replaces just the value; the key and content type already entered stay.
  EXPECT_EQ(p.key, "upload");
  EXPECT_EQ(p.content_type, "image/png");
  EXPECT_EQ(w.app().status_message, "Attached photo.png");
  // A cancelled dialog changes nothing.
  w.test().platform().answer_next_open_dialog(std::nullopt);
  w.press("multipart-pick-file-1");
  EXPECT_EQ(active_request(w.app()).multipart_params[1].value, "/home/ada/pictures/photo.png");
}

TEST(MultipartRows, AnswerGoesToThePressedTabAndOnlyToAFileRow) {
  RowsWindow w(parts);
  open_request(w.app(), two_parts());
  auto &app = w.app();
  // A copy, because opening the second request changes the active tab id.
  std::string pressed = app.shell.tabs.active_request_tab_id;
  open_request(app, two_parts()); // another tab is active when the answer comes
  // The row keeps the path as chosen, saved at once; the status names the file trimmed.
  const int saves = w.recorder->saves;
  // The backslash counts as a separator, so the name is " report.pdf", shown as "report.pdf"; the
  // stored path keeps its space.
  rows::apply_multipart_file(app, pressed, 1, "C:\\data\\ report.pdf");
  EXPECT_EQ(w.recorder->saves, saves + 1);
  // The first tab is the one the file was picked for; the tab now active must keep its own path.
  EXPECT_EQ(app.shell.tabs.request_tabs[0].request.multipart_params[1].value,
            "C:\\data\\ report.pdf");
  EXPECT_EQ(active_request(app).multipart_params[1].value, "/tmp/a.bin");
  EXPECT_EQ(app.status_message, "Attached report.pdf");
  // The row turned into a text row meanwhile: its text stays.
  rows::apply_multipart_file(app, pressed, 0, "/x/y.txt");
  EXPECT_EQ(app.shell.tabs.request_tabs[0].request.multipart_params[0].value, "hello");
  EXPECT_EQ(app.status_message,
            "The file row was removed or changed meanwhile: y.txt was not attached");
  EXPECT_TRUE(app.status_is_error);
  // An index past the last row gets the same message as a row that is no longer a file row, while
  // an unknown tab id below gets its own.
  rows::apply_multipart_file(app, pressed, 7, "/x/z.txt");
  EXPECT_EQ(app.status_message,
            "The file row was removed or changed meanwhile: z.txt was not attached");
  rows::apply_multipart_file(app, "no-such-tab", 1, "/x/w.txt");
  EXPECT_EQ(app.status_message, "The request of that tab was closed: w.txt was not attached");
  EXPECT_EQ(w.recorder->saves, saves + 1) << "nothing changed, nothing saved";
  // "Choose…" is only drawn on file rows; a stale press on a text row asks nothing.
  rows::set_multipart_kind(app, 1, MultipartKind::text);
  gui::TestApp &t = w.test();
  (void)w.weak().update(
      [](SelvorApp &a, gui::Context<SelvorApp> &cx) { rows::pick_multipart_file(a, cx, 1); });
  // No dialog was opened in the whole test, because the earlier answers were applied directly.
  EXPECT_TRUE(t.platform().asked_open.empty());
}

TEST(MultipartRows, DeleteDropsAnyFocusAndToggleKeepsTheTickInTheLayout) {
  RowsWindow w(parts);
  open_request(w.app(), two_parts());
  w.redraw();
  // The Text button of row 1 stands for the layout: if switching the row off took the tick's space
  // away, the button would move to the left.
  auto tick_before = w.window().find("multipart-kind-2");
  w.press("multipart-enabled-1");
  EXPECT_FALSE(active_request(w.app()).multipart_params[1].enabled);
  auto tick_after = w.window().find("multipart-kind-2");
  // Both lookups must have found the button before their positions are read.
  ASSERT_TRUE(tick_before && tick_after);
  EXPECT_EQ(tick_before->origin.x, tick_after->origin.x);
  // The URL is not part of any row, yet the delete clears even this focus.
  shell::focus_field(w.app().shell, field(FieldKind::Url));
  w.press("multipart-delete-0");
  EXPECT_EQ(active_request(w.app()).multipart_params.size(), 1u);
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
}

} // namespace
} // namespace selvor::ui
