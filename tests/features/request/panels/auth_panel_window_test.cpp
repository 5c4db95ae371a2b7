// The auth forms in the real window (`window run` under Xvfb): a secret stays masked while it is
// typed into, and paired fields share their row.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

namespace {

// Password, AWS secret and API key value are masked as they are typed, until the eye shows
// them; Region and Service, and an empty focused EdgeGrid token, keep room for their text.
TEST(AuthPanelWindow, SecretsStayMaskedWhileTypedAndPairsShareTheRow) {
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "auth_fields.json",
                                         dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
