#include "domain/records/auth.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"
#include "tests/shell/recording_services.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

// A scheme or a method chosen while no request tab is open opens one first and lands there.
TEST(RequestEdits, AChoiceWithNoTabOpenOpensOneFirst) {
  for (bool scheme : {true, false}) {
    testing::RecordingServices seams;
    ShellState &s = seams.state();
    ASSERT_TRUE(s.tabs.request_tabs.empty());
    if (scheme)
      set_auth_scheme(s, static_cast<std::uint8_t>(AuthKind::bearer));
    else
      set_request_method(s, "PATCH");
    ASSERT_EQ(s.tabs.request_tabs.size(), 1u) << scheme;
    const auto &request = active_request_tab(s).request;
    if (scheme)
      EXPECT_EQ(request.auth.kind, AuthKind::bearer);
    else
      EXPECT_EQ(request.method, "PATCH");
  }
}

} // namespace
} // namespace selvor::shell
