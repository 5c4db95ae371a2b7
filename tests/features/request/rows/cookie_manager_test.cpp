// The Cookies panel's groups, expiry labels and buttons.
#include "tests/features/request/rows/rows_window.h"

#include "domain/cookie/cookie_jar.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/request/rows/cookie_rows.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

// A fixed clock in milliseconds, passed to the label code so the expected texts do not depend on
// when the test runs.
constexpr std::uint64_t now_ms = 1'800'000'000'000;

// Sets no expiry, so these cookies read "Session" until a test gives them one.
Cookie cookie(std::string name, std::string value, std::string domain, std::string path,
              bool host_only = false) {
  Cookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = std::move(domain);
  c.path = std::move(path);
  c.host_only = host_only;
  return c;
}

TEST(CookieExpiry, LabelsCountDownInWholeUnits) {
  struct Case {
    std::optional<std::uint64_t> expires_at;
    const char *label;
  };
  // The largest unit that fits is used and the rest is dropped: 59,999 ms is 59s, 90 minutes is
  // 1h, and three days plus 5 ms is 3d. A cookie expiring exactly now still counts as alive, with
  // 0s left.
  const Case cases[] = {
      {std::nullopt, "Session"},
      {now_ms - 1000, "Expired"},
      {now_ms, "Expires in 0s"},
      {now_ms + 59'999, "Expires in 59s"},
      {now_ms + 60'000, "Expires in 1m"},
      {now_ms + 90 * 60'000, "Expires in 1h"},
      {now_ms + 86'400'000 * 3 + 5, "Expires in 3d"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(rows::cookie_expiry_label(c.expires_at, now_ms), c.label);
}

TEST(CookieExpiry, DetailLineListsPathExpiryAndTheFlagsThatAreSet) {
  Cookie plain = cookie("a", "1", "x.test", "/");
  EXPECT_EQ(rows::cookie_detail_line(plain, now_ms), "/  \u00b7  Session");
  Cookie all = plain;
  all.host_only = all.secure = all.http_only = true;
  all.same_site = "Lax";
  all.expires_at = now_ms + 30'000;
  EXPECT_EQ(rows::cookie_detail_line(all, now_ms),
            "/  \u00b7  Expires in 30s  \u00b7  Host only  \u00b7  Secure  \u00b7  HttpOnly  "
            "\u00b7  SameSite=Lax");
}

std::vector<gui::AnyElement> manager(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  // Starts from 0 on each draw and runs on across the groups, so after a delete the later ids move
  // down.
  std::size_t counter = 0;
  cookie_manager_view(cookies_by_domain(app.cookie_jar), out, counter, now_ms,
                      default_shell_colors(), weak);
  return out;
}

// The two sid cookies differ only in value and path, so a delete has to match the path as well as
// the name and domain.
CookieList jar() {
  return {
      cookie("sid", "1", "api.test", "/"),
      cookie("sid", "2", "api.test", "/api"),
      cookie("host", "h", "b.test", "/", true),
      cookie("dom", "d", "b.test", "/"),
  };
}

TEST(CookieManager, GroupsByDomainWithLongerPathsFirst) {
  RowsWindow w(manager);
  w.app().cookie_jar = jar();
  // api.test starts at 0 with two cookies (1, 2); b.test starts at 2 (3, 4).
  EXPECT_TRUE(w.has("cookie-clear-domain-0"));
  EXPECT_TRUE(w.has("cookie-clear-domain-2"));
  EXPECT_EQ(w.text("cookie-main-1"), "sid=2");
  EXPECT_EQ(w.text("cookie-detail-1"), "/api  \u00b7  Session");
  EXPECT_EQ(w.text("cookie-main-2"), "sid=1");
  // Within b.test the host-only cookie comes second, although the jar lists it first.
  EXPECT_EQ(w.text("cookie-detail-4"), "/  \u00b7  Session  \u00b7  Host only");
}

TEST(CookieManager, DeleteAndClearWriteTheJarOnlyWhenSomethingWentAway) {
  RowsWindow w(manager);
  w.app().cookie_jar = jar();
  // Id 1 is the /api cookie, because longer paths come first; the other sid then takes over its
  // id.
  w.press("cookie-delete-1");
  EXPECT_EQ(w.app().cookie_jar.size(), 3u);
  EXPECT_EQ(w.app().status_message, "Deleted cookie sid");
  EXPECT_EQ(w.text("cookie-main-1"), "sid=1");
  // Host-only and domain cookies of b.test alike.
  w.press("cookie-clear-domain-1");
  EXPECT_EQ(w.app().cookie_jar.size(), 1u);
  EXPECT_EQ(w.app().status_message, "Cleared cookies for b.test");
  EXPECT_EQ(w.recorder->jar_writes, 2);
  // The last cookie of a domain takes its group along.
  w.press("cookie-delete-1");
  EXPECT_TRUE(w.app().cookie_jar.empty());
  EXPECT_FALSE(w.has("cookie-clear-domain-0"));
  // Already gone: nothing changes, nothing is written.
  w.app().status_message = "kept";
  rows::delete_cookie(w.app(), "sid", "api.test", "/");
  rows::clear_domain_cookies(w.app(), "b.test");
  EXPECT_EQ(w.app().status_message, "kept");
  // Three writes for the two deletes and the clear that removed something; the two calls that
  // found nothing add none.
  EXPECT_EQ(w.recorder->jar_writes, 3);
}

} // namespace
} // namespace selvor::ui
