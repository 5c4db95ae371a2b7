// The Auth scheme menu rows and the segmented options.
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/auth_edits.h"
#include "features/request/rows/auth_options.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::active_request;
using testing::open_request;
using testing::RowsWindow;

// Uses k both as the row's index and as the AuthKind value, so the menu order is the order of the
// enum. The bound is inclusive: eleven rows, 0 to 10.
std::vector<gui::AnyElement> scheme_menu(const SelvorApp &app,
                                         const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  for (std::size_t k = 0; k <= 10; ++k)
    out.push_back(
        auth_type_option_row(app, weak, static_cast<AuthKind>(k), k, default_shell_colors()));
  return out;
}

TEST(AuthTypeOptions, RowsNameTheSchemesInTheirOrder) {
  RowsWindow w(scheme_menu);
  EXPECT_EQ(w.text("auth-type-option-0"), "No Auth");
  EXPECT_EQ(w.text("auth-type-option-4"), "OAuth 2.0");
  EXPECT_EQ(w.text("auth-type-option-10"), "Akamai EdgeGrid");
}

// Choosing a scheme with the focus on `focused`: where the focus ends.
TEST(AuthTypeOptions, ChoosingMovesTheFocusOnlyFromAnAuthField) {
  struct Case {
    const char *press;
    FieldId focused;
    FieldId after;
  };
  // Leaving an auth field leads to the first field of the new scheme, or to no focus when "No
  // Auth" has none to offer. A focus on the URL stays, and so does one on AuthOAuthAccessToken
  // when option 1 is pressed.
  const Case cases[] = {
      {"auth-type-option-2", field(FieldKind::AuthUsername), field(FieldKind::AuthToken)},
      {"auth-type-option-2", field(FieldKind::Url), field(FieldKind::Url)},
      {"auth-type-option-1", field(FieldKind::AuthOAuthAccessToken),
       field(FieldKind::AuthOAuthAccessToken)},
      {"auth-type-option-0", field(FieldKind::AuthToken), FieldId::none()},
      {"auth-type-option-4", field(FieldKind::AuthToken), field(FieldKind::AuthOAuthAuthorizeUrl)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.press);
    // A new window for each case keeps the focus and the save count from carrying over.
    RowsWindow w(scheme_menu);
    RequestState r;
    r.auth.kind = AuthKind::basic;
    open_request(w.app(), r);
    shell::focus_field(w.app().shell, c.focused);
    w.press(c.press);
    EXPECT_EQ(w.app().shell.focus.focused_field, c.after);
    // The choice is saved once whether or not the focus moved.
    EXPECT_EQ(w.recorder->saves, 1);
  }
}

TEST(AuthTypeOptions, TheCurrentSchemeAgainStillResetsTheMenuAndTheSecrets) {
  RowsWindow w(scheme_menu);
  RequestState r;
  r.auth.kind = AuthKind::oauth2;
  // A leftover scheme name beside a supported kind: choosing must clear it even though the kind
  // itself stays the same.
  r.auth.unsupported_scheme = "hawk";
  open_request(w.app(), r);
  w.app().shell.menus.auth_type_menu_open = true;
  w.app().shell.tabs.revealed_secret_fields = {field(FieldKind::AuthOAuthClientSecret)};
  w.press("auth-type-option-4");
  EXPECT_EQ(active_request(w.app()).auth.kind, AuthKind::oauth2);
  EXPECT_EQ(active_request(w.app()).auth.unsupported_scheme, "");
  EXPECT_TRUE(w.app().shell.tabs.revealed_secret_fields.empty());
  EXPECT_FALSE(w.app().shell.menus.auth_type_menu_open);
  // Calls the edit directly, without a press, so it is the edit itself that has to clear the
  // hovered option.
  w.app().rows.hovered_option = 7;
  rows::select_auth_kind(w.app(), AuthKind::oauth2);
  EXPECT_FALSE(w.app().rows.hovered_option);
}

TEST(SegmentedOptions, EveryPressCallsTheHandlerWithItsPosition) {
  // Declared before the window because the handler writes to it by reference for as long as the
  // window can call it.
  std::vector<std::size_t> picks;
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &weak) {
    std::vector<gui::AnyElement> out;
    // The chosen position is a fixed 0 on every draw, so pressing "Query" does not move it, and
    // the later press on "Header" hits the option already chosen.
    out.push_back(choice_chip_row(
        weak, "api-key-placement", {"Header", "Query"}, 0,
        [&](SelvorApp &, std::size_t i) { picks.push_back(i); }, default_shell_colors()));
    return out;
  });
  EXPECT_EQ(w.text("api-key-placement-1"), "Query");
  w.press("api-key-placement-1");
  w.press("api-key-placement-0"); // already chosen: called again
  EXPECT_EQ(picks, (std::vector<std::size_t>{1, 0}));
}

} // namespace
} // namespace selvor::ui
