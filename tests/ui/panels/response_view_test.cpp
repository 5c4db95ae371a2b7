// The response view and its body view in the main window, headless.
#include "app/dispatch/app_window.h"
#include "app/panels/response_body_ops.h"
#include "app/send/apply_response.h"
#include "app/shell/tabs.h"
#include "gui/testing/headless_platform.h"
#include "ui/panels/response_view.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using namespace std::chrono_literals;

ResponseRecord json_response(std::string body, std::uint16_t status = 200) {
  ResponseRecord r;
  r.status = status;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}};
  r.body = std::move(body);
  // Measured on r.body, because the parameter has already been moved from.
  r.size_bytes = r.body.size();
  r.duration_ms = 235;
  return r;
}

struct ResponseViewTest : ::testing::Test {
  testing::AppWindow w;
  SelvorApp &app() { return w.app(); }
  // The new tab is the last in the list, and its id is copied out before the response is applied.
  // Passing nullopt leaves the tab without a response. The draw at the end lets callers query the
  // window straight away.
  std::string open_tab_with(std::optional<ResponseRecord> r) {
    shell::new_request_tab(app().shell);
    std::string id = app().shell.tabs.request_tabs.back().id;
    if (r)
      send::apply_response_to_tab(app(), id, std::move(*r), w.test().app());
    w.window().draw();
    return id;
  }
};

TEST_F(ResponseViewTest, ShowsTheBodyRowsWithNumbersAndTheMeta) {
  open_tab_with(json_response("{\"a\":1,\"b\":[1,2]}"));
  auto &win = w.window();
  ASSERT_TRUE(win.find("response-view"));
  EXPECT_EQ(win.text_of("response-meta-time").value_or(""), "235ms");
  // The body as sent is 17 characters long; the size does not count the layout added for display.
  EXPECT_EQ(win.text_of("response-meta-size").value_or(""), "17 B");
  EXPECT_EQ(win.text_of("response-pill-status").value_or(""), "200 OK");
  EXPECT_EQ(win.text_of("response-row-2").value_or(""), "3  \"b\": [");
}

} // namespace
} // namespace selvor
