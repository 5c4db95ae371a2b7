/*
 * Drives the extensions tab through the app's state: opening it, installing and removing a theme
 * family, searching, closing it and coming back to it. Each test builds a GalleryTab, which joins
 * a local gallery server, a temporary data folder and an app shell. Changes go through update(),
 * and the checks after it see the work that the change started already finished. Listing requests
 * are counted from the server's log, and saves from the shell's storage.
 */
#include "features/themes/gallery_operations.h"
#include "features/themes/theme_selector.h"
#include "shell/attach_shell.h"
#include "tests/features/themes/gallery_peer.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using testing::GalleryPeer;

// One family with two themes: the source of "(2 themes)" in the status and of the two names
// offered by the selector.
constexpr const char *nord_family =
    R"({"name":"Nord","themes":[{"name":"Nord Dark","appearance":"dark"},)"
    R"({"name":"Nord Light","appearance":"light"}]})";

// The real window state and theme registry over a data folder, against a local gallery.
struct GalleryTab {
  GalleryPeer peer;
  support::TempDir data;
  testing::ShellApp f;
  // Shared with the app's services, so a test reads here the same gallery state that the app
  // changes. It is built from data's path and has to stay declared after it.
  std::shared_ptr<shell::ShellThemes> themes = std::make_shared<shell::ShellThemes>(data.path());

  GalleryTab() {
    peer.listing(R"({"data":[{"id":"nord","name":"Nord","version":"1.0","authors":["Ann"],)"
                 R"("repository":"https://github.com/example/nord","download_count":1234},)"
                 R"({"id":"other","name":"Other","version":"2"}]})");
    // Only "nord" gets an archive. "other" is listed without one, so installing it fails.
    peer.archive("nord-1.0", {{"nord.json", nord_family}});
    (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      attach_shell(a, cx);
      // Set after attach_shell, so this object is the one the app uses from here on.
      a.services.themes = themes;
      a.themes = themes->builtin_theme_families({});
      // Has to be in place before a test opens the tab, because opening it sends the first
      // request.
      themes->gallery().base_address = peer.base();
    });
  }
  SelvorApp &app() { return f.app(); }
  // The callback runs inside the entity's update, and pending tasks run only after it has
  // returned. A check inside fn therefore sees a request still under way, and one after update()
  // sees its outcome.
  void update(const std::function<void(SelvorApp &)> &fn) {
    (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
    f.test.run_until_parked();
  }
  // at() throws on an index past the end, so a selection left over from a longer list fails the
  // test.
  std::string active_theme() { return app().themes.entries.at(app().themes.selected).name; }
  std::string queries() { return support::read_text_file(peer.files / "queries.log"); }
};

TEST(ThemeGalleryTab, InstallThemesOpensTheTabInstallsAndRemovesAFamily) {
  GalleryTab g;
  g.update([](SelvorApp &a) {
    // Opened first so that the test can show the tab closing the settings.
    a.shell.overlays.settings_open = true;
    a.services.themes->activate_extensions_tab(a);
  });
  const auto &tabs = g.app().shell.tabs;
  EXPECT_FALSE(g.app().shell.overlays.settings_open);
  EXPECT_TRUE(tabs.extensions_tab_open && tabs.extensions_page_shown);
  EXPECT_EQ(tabs.extensions_tab_slot, tabs.request_tabs.size()) << "after the open tabs";
  EXPECT_EQ(g.app().shell.focus.focused_field, field(FieldKind::ThemeGallerySearch));
  EXPECT_EQ(g.themes->gallery().status, GalleryLoad::loaded);
  ASSERT_EQ(g.themes->gallery().listing.size(), 2u);
  // Opening again asks nothing more of the gallery.
  g.update([](SelvorApp &a) { a.services.themes->activate_extensions_tab(a); });
  // A single line after two openings. An empty search sends no filter part.
  EXPECT_EQ(g.queries(), "max_schema_version=1&provides=themes\n");

  const std::string before = g.active_theme();
  g.update([](SelvorApp &a) {
    a.services.themes->press_extension_button(a, "nord");
    // Checked inside the callback, where the install has started but its tasks have not yet run.
    EXPECT_EQ(a.status_message, "Installing Nord…");
    EXPECT_TRUE(a.services.themes->extension_operation_running(a, "nord"));
    // An id that is not in the listing is ignored: the final status is still Nord's and nothing is
    // left in installing.
    a.services.themes->press_extension_button(a, "not-listed");
  });
  EXPECT_EQ(g.app().status_message, "Installed Nord (2 themes)");
  EXPECT_FALSE(g.app().status_is_error);
  EXPECT_TRUE(g.themes->gallery().installing.empty());
  EXPECT_TRUE(g.app().shell.overlays.theme_selector_open);
  EXPECT_EQ(g.app().shell.theme_selector.names,
            (std::vector<std::string>{"Nord Dark", "Nord Light"}));
  // The selector previews the new family; the theme in use is what Cancel goes back to.
  EXPECT_EQ(g.app().shell.theme_selector.before, before);
  // Cancelling puts back the theme, not the files: the rows below still show the family as
  // installed.
  g.update([](SelvorApp &a) { shell::cancel_theme_selection(a); });
  EXPECT_EQ(g.active_theme(), before);

  auto rows = g.themes->extension_rows(g.app());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].installed_version, "1.0");
  EXPECT_EQ(rows[0].download_count, 1234u);
  EXPECT_FALSE(rows[1].installed_version);
  // The filter leaves out "nord", which is installed now, so "other" is the one row left.
  g.app().layout.extensions_filter = layout::ExtensionsFilter::not_installed;
  rows = g.themes->extension_rows(g.app());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "other");

  // The removed family's theme was in use: the default is chosen and saved.
  g.update([](SelvorApp &a) { a.themes.selected = *find_theme(a.themes, "Nord Light"); });
  // Counted from here, so that saves made by earlier steps do not matter and the removal must add
  // exactly one.
  const int saves = g.f.storage->saves();
  // The same button call that installed the family removes it, now that it is installed.
  g.update([](SelvorApp &a) { a.services.themes->press_extension_button(a, "nord"); });
  EXPECT_EQ(g.app().status_message, "Removed Nord");
  EXPECT_EQ(g.active_theme(), default_theme_name);
  EXPECT_FALSE(find_theme(g.app().themes, "Nord Dark"));
  EXPECT_EQ(g.f.storage->saves(), saves + 1);
  EXPECT_TRUE(g.themes->gallery().installed.empty());
  EXPECT_FALSE(fs::exists(g.data.path() / "themes" / "vennic-extensions" / "nord"));
}

TEST(ThemeGalleryTab, AFailedInstallSaysWhyAndRemovingAnotherFamilySavesNothing) {
  GalleryTab g;
  g.update([](SelvorApp &a) { a.services.themes->activate_extensions_tab(a); });
  // The server has no archive for this id and answers 404. The failed install must still take its
  // entry out of installing, and it must not open the selector.
  g.update([](SelvorApp &a) { a.services.themes->press_extension_button(a, "other"); });
  EXPECT_EQ(g.app().status_message, "Other: Vennic's extension server answered 404 Not Found");
  EXPECT_TRUE(g.app().status_is_error);
  EXPECT_TRUE(g.themes->gallery().installing.empty());
  EXPECT_FALSE(g.app().shell.overlays.theme_selector_open);

  g.update([](SelvorApp &a) { a.services.themes->press_extension_button(a, "nord"); });
  // Goes back to the theme in use before the install, so the removal below takes away a family
  // that is not in use. The selection then stays and nothing is saved.
  g.update([](SelvorApp &a) { shell::cancel_theme_selection(a); });
  const std::string before = g.active_theme();
  const int saves = g.f.storage->saves();
  g.update([](SelvorApp &a) { a.services.themes->press_extension_button(a, "nord"); });
  EXPECT_EQ(g.active_theme(), before);
  EXPECT_EQ(g.f.storage->saves(), saves);
}

TEST(ThemeGalleryTab, EverySearchEditAsksAgainAndOnlyTheNewestAnswerApplies) {
  GalleryTab g;
  g.update([](SelvorApp &a) { a.services.themes->activate_extensions_tab(a); });
  auto search = g.f.input_of(field(FieldKind::ThemeGallerySearch));
  g.f.type_into(search, "n");
  g.f.type_into(search, "o");
  EXPECT_EQ(g.queries(), "max_schema_version=1&provides=themes\n"
                         "max_schema_version=1&provides=themes&filter=n\n"
                         "max_schema_version=1&provides=themes&filter=no\n");
  // One for the opening and one for each of the two letters.
  EXPECT_EQ(g.themes->gallery().generation, 3u);

  // An answer to an older request arrives after a newer one started: dropped.
  GalleryState &s = g.themes->gallery();
  const auto one = [](std::string id) {
    GalleryExtension e;
    e.id = std::move(id);
    return std::vector<GalleryExtension>{e};
  };
  // Two requests take the numbers 4 and 5 by hand, with no server involved. The answer to 5 comes
  // first and is applied; the answer to 4 is no longer the newest and must not overwrite it.
  const std::uint64_t first = ++s.generation;
  const std::uint64_t second = ++s.generation;
  gallery::complete_gallery_listing(s, second, one("new"));
  gallery::complete_gallery_listing(s, first, one("old"));
  ASSERT_EQ(s.listing.size(), 1u);
  EXPECT_EQ(s.listing[0].id, "new");
  // A failure keeps the listing and says why.
  const std::uint64_t third = ++s.generation;
  // Carries the newest number, so the failure is applied and not dropped as stale.
  gallery::complete_gallery_listing(s, third, std::unexpected(Error{"down"}));
  EXPECT_EQ(s.status, GalleryLoad::failed);
  EXPECT_EQ(s.failure, "down");
  EXPECT_EQ(s.listing[0].id, "new");
}

TEST(ThemeGalleryTab, ClosingTheActiveTabLeavesTheRequestTabActive) {
  GalleryTab g;
  g.update([](SelvorApp &a) { a.services.themes->activate_extensions_tab(a); });
  // The extensions tab is not one of request_tabs, so closing it must leave this count as it is.
  const std::size_t requests = g.app().shell.tabs.request_tabs.size();
  EXPECT_TRUE(g.themes->theme_gallery_shown(g.app()));
  g.update([](SelvorApp &a) { a.services.themes->close_theme_gallery(a); });
  EXPECT_FALSE(g.app().shell.tabs.extensions_tab_open);
  EXPECT_EQ(g.app().shell.tabs.request_tabs.size(), requests) << "no request tab closed";
  EXPECT_EQ(shell::active_tab_key(g.app().shell).kind, shell::TabKind::request);
  EXPECT_EQ(g.app().shell.focus.focused_field.kind, FieldKind::Url);
  // The listing stays for the next opening.
  EXPECT_EQ(g.themes->gallery().listing.size(), 2u);
}

TEST(ThemeGalleryTab, ChoosingTheOpenTabInTheStripShowsItWithoutTheSearchCursor) {
  GalleryTab g;
  g.update([](SelvorApp &a) { a.services.themes->activate_extensions_tab(a); });
  g.update([](SelvorApp &a) {
    // Shows a request tab while the extensions tab stays open behind it. The cursor moves to the
    // URL field, so an empty focus later on can only come from the click.
    shell::activate_tab(a.shell, shell::TabKey::request(a.shell.tabs.active_request_tab_id));
    a.shell.menus.app_menu_open = true;
  });
  ASSERT_EQ(g.app().shell.focus.focused_field.kind, FieldKind::Url);
  // The strip is drawn with the current state before the click looks for the tab by its id.
  g.f.window.draw();
  ASSERT_TRUE(g.f.window.click("extensions-strip-tab"));
  g.f.test.run_until_parked();
  const auto &s = g.app().shell;
  EXPECT_TRUE(s.tabs.extensions_page_shown);
  EXPECT_EQ(shell::active_tab_key(s).kind, shell::TabKind::extensions);
  EXPECT_TRUE(s.focus.focused_field.is_none()) << "the search field is not given the cursor";
  EXPECT_FALSE(s.menus.app_menu_open);
}

} // namespace
} // namespace selvor
