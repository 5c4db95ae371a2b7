/*
 * Checks adding, toggling and removing parameter and header rows, with their effects on the URL,
 * the focus and the switch animations. The fixture attaches a shell without opening a tab, so a
 * test opens one itself or lets an added row do so. Times are passed in explicitly, which lets the
 * animation be read at chosen moments without waiting.
 */
#include "app/selvor_app.h"
#include "app/services/empty_script_packages.h"
#include "features/request/panels/kv_edits.h"
#include "shell/attach_shell.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/app/startup/recording_storage.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using namespace std::chrono_literals;

struct RowsFixture {
  SelvorApp app;
  RowsFixture() {
    app.services = default_app_services();
    app.services.storage = std::make_shared<testing::RecordingStorage>();
    attach_shell(app);
  }
  // The pointer is used without a check, so a tab has to be open before this is called. The
  // reference is good only while that tab stays in place.
  RequestState &request() { return shell::active_request_tab_mut(app.shell)->request; }
  float switch_at(bool params, std::size_t row, gui::Instant now) {
    const auto &rows = params ? request().params : request().headers;
    // The row's present state goes in as the target of the animation. The row is indexed directly,
    // so it must exist.
    return panels::kv_enabled_progress(app.panels, app.shell.tabs.active_request_tab_id, params,
                                       row, rows[row].enabled, now);
  }
};

TEST(RequestRows, WithoutATabAddingARowOpensOne) {
  RowsFixture f;
  ASSERT_TRUE(f.app.shell.tabs.request_tabs.empty());
  panels::add_param_row(f.app);
  ASSERT_EQ(f.app.shell.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(f.request().params.size(), 1u);
  EXPECT_EQ(f.app.shell.focus.focused_field, field(FieldKind::ParamKey, 0));
}

TEST(RequestRows, TogglingTheOnlyParameterTakesTheQueryOffTheUrlAndBack) {
  RowsFixture f;
  f.app.settings.show_full_url_params = true;
  shell::new_request_tab(f.app.shell);
  f.request().url = "https://a.test/p?q=1";
  f.request().params = {{"q", "1", "", true}};
  const gui::Instant t0{};
  panels::toggle_param_enabled(f.app, 0, t0);
  EXPECT_EQ(f.request().url, "https://a.test/p");
  panels::toggle_param_enabled(f.app, 0, t0 + 1s);
  EXPECT_EQ(f.request().url, "https://a.test/p?q=1");
  // A row beyond the list changes nothing.
  panels::toggle_param_enabled(f.app, 5, t0 + 2s);
  EXPECT_EQ(f.request().params.size(), 1u);
  // Without enabled rows the URL is its trimmed text without the query, also where the host is
  // a placeholder that no URL parser reads.
  f.request().url = "  {{host}}/p?q=1 \t";
  // The two valid toggles above left the row enabled, so this one disables it. The spaces, the tab
  // character and "?q=1" all have to go.
  panels::toggle_param_enabled(f.app, 0, t0 + 3s);
  EXPECT_EQ(f.request().url, "{{host}}/p");
}

TEST(RequestRows, ASwitchAnimatesFromWhereItStands) {
  RowsFixture f;
  shell::new_request_tab(f.app.shell);
  f.request().headers = {{"A", "1", "", true}};
  const gui::Instant t0 = gui::Instant{} + 10s;
  // Seen for the first time: it starts at the state it leaves.
  panels::toggle_header_enabled(f.app, 0, t0);
  EXPECT_FLOAT_EQ(f.switch_at(false, 0, t0), 1.f);
  // At 40 ms the switch must be under way but not finished, so the value lies strictly between 0
  // and 1.
  const float midway = f.switch_at(false, 0, t0 + 40ms);
  EXPECT_GT(midway, 0.f);
  EXPECT_LT(midway, 1.f);
  // Switched back halfway: it turns from the eased value, not from the end.
  panels::toggle_header_enabled(f.app, 0, t0 + 40ms);
  // Read at the moment of the second toggle, the value must match the one just before it. A
  // restart from 0 would make the switch jump.
  EXPECT_NEAR(f.switch_at(false, 0, t0 + 40ms), midway, 1e-4);
  EXPECT_FLOAT_EQ(f.switch_at(false, 0, t0 + 1s), 1.f);
}

TEST(RequestRows, RemovingARowMovesTheOthersUpAndFocusesTheUrl) {
  for (bool params : {true, false}) {
    RowsFixture f;
    shell::new_request_tab(f.app.shell);
    f.request().url = "https://a.test";
    std::vector<KeyValue> rows = {{"a", "", "", true}, {"b", "", "", true}, {"c", "", "", true}};
    (params ? f.request().params : f.request().headers) = rows;
    const gui::Instant t0 = gui::Instant{} + 10s;
    if (params)
      panels::toggle_param_enabled(f.app, 2, t0);
    else
      panels::toggle_header_enabled(f.app, 2, t0);
    // This makes sure there is an animation to lose. Without it the later check for an empty map
    // could pass for nothing.
    ASSERT_FALSE(f.app.panels.kv_enabled.empty());
    if (params)
      panels::delete_param_row(f.app, 0);
    else
      panels::delete_header_row(f.app, 0);
    const auto &left = params ? f.request().params : f.request().headers;
    ASSERT_EQ(left.size(), 2u) << params;
    EXPECT_EQ(left[0].key, "b");
    EXPECT_EQ(left[1].key, "c");
    // Animations are looked up by row index. Row 2 becomes row 1 after the removal, so an entry
    // that was kept would belong to the wrong row.
    EXPECT_TRUE(f.app.panels.kv_enabled.empty()) << params;
    EXPECT_EQ(f.app.shell.focus.focused_field, field(FieldKind::Url));
    // The caret goes to the end of the URL along with the focus.
    EXPECT_EQ(f.app.shell.focus.focused_input_cursor, f.request().url.size());
  }
}

// A stale index (the row went before the press landed) leaves rows, animations and focus.
TEST(RequestRows, RemovingARowPastTheEndChangesNothing) {
  for (bool params : {true, false}) {
    RowsFixture f;
    shell::new_request_tab(f.app.shell);
    (params ? f.request().params : f.request().headers) = {{"a", "1", "", true}};
    const gui::Instant t0 = gui::Instant{} + 10s;
    if (params)
      panels::toggle_param_enabled(f.app, 0, t0);
    else
      panels::toggle_header_enabled(f.app, 0, t0);
    // A cell in the row that stays gets the focus, so a jump to the URL, as after a real removal,
    // would be noticed.
    const FieldId cell = field(params ? FieldKind::ParamValue : FieldKind::HeaderValue, 0);
    shell::focus_field(f.app.shell, cell);
    if (params)
      panels::delete_param_row(f.app, 1);
    else
      panels::delete_header_row(f.app, 1);
    EXPECT_EQ((params ? f.request().params : f.request().headers).size(), 1u) << params;
    EXPECT_FALSE(f.app.panels.kv_enabled.empty()) << params;
    EXPECT_EQ(f.app.shell.focus.focused_field, cell) << params;
  }
}

} // namespace
} // namespace selvor
