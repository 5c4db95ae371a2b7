/*
 * Checks the Git Graph tab and page and the extensions gallery page, from their label and colour
 * helpers up to clicks in a drawn window. The window fixtures put a stub service into the app and
 * keep a shared pointer to it, so a test can set what the page is told and read back which calls
 * the page made. Changes to the stub or to the app's state are followed by a redraw before the
 * texts and elements on screen are checked. Other tests call the helpers directly with tables of
 * cases, and the matching of installed extensions runs on a plain app object without a window.
 */
#include "features/git/panel/git_tab_labels.h"
#include "features/themes/app_themes.h"
#include "features/themes/extension_card.h"
#include "features/themes/extensions_page.h"
#include "features/themes/gallery_operations.h"
#include "tests/shell/layout_window.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

// The Git Graph as a test sets it, with the drag calls the page makes.
struct GraphGit : LayoutGit {
  GitGraphSubject subject;
  std::optional<std::string> commit;
  // Both the test and end_git_graph_drag write this flag: a test raises it to begin a drag, and
  // the end call lowers it.
  bool dragging = false;
  // Keeps the x of each update in call order, so a test can check both how many moves arrived and
  // where they were.
  std::vector<float> drag_moves;
  int drag_ends = 0;
  GitGraphSubject git_graph_subject(const SelvorApp &) override { return subject; }
  std::optional<std::string> project_diff_commit(const SelvorApp &) override { return commit; }
  bool git_graph_dragging(const SelvorApp &) override { return dragging; }
  void update_git_graph_drag(SelvorApp &, float x) override { drag_moves.push_back(x); }
  void end_git_graph_drag(SelvorApp &) override {
    ++drag_ends;
    // Lowering the flag here lets a later release find no drag, which the last check of the drag
    // test relies on.
    dragging = false;
  }
};

struct GitPages : LayoutWindow {
  // The app gets this same object, so a field set through this pointer is what the page reads.
  std::shared_ptr<GraphGit> graph = std::make_shared<GraphGit>();
  GitPages() {
    app().services.git = graph;
    redraw();
  }
  // Puts the pointer on the element, moves the clock 600 ms on and draws again, so a tooltip that
  // waits for the pointer to rest is in the frame the caller then checks. A failed hover names the
  // id and lets the test go on.
  void rest_on(std::string_view id) {
    EXPECT_TRUE(win().hover(id)) << id;
    w.advance(std::chrono::milliseconds(600));
    redraw();
  }
  // Sets both the open and the shown flag and then draws. Set up the graph before calling this, or
  // the drawn frame will not have it.
  void show_graph() {
    app().shell.tabs.git_graph_tab_open = true;
    app().shell.tabs.git_graph_page_shown = true;
    redraw();
  }
};

// A path wins over the folder for the title. Only its last part is shown, but a path that ends in
// a slash stays whole. The tooltip gives the full path and just the last part of the folder.
TEST(GitTabLabels, TitleAndTooltipFollowThePathAndTheRepository) {
  struct Case {
    std::optional<std::string> path, folder;
    std::string title;
    std::vector<std::string> lines;
  };
  // With no path the folder names the tab: "/work/api/" gives "api" as "/work/api" does, the slash
  // at the end being ignored. With neither, the title falls back to "Git Graph" and the tooltip
  // has that line alone.
  const std::vector<Case> cases = {
      {std::nullopt, "/work/api", "api", {"Git Graph", "api"}},
      {std::nullopt, "/work/api/", "api", {"Git Graph", "api"}},
      {"docs/guide/intro.md",
       "/work/api",
       "intro.md",
       {"Path History", "docs/guide/intro.md", "api"}},
      {"README.md", std::nullopt, "README.md", {"Path History", "README.md"}},
      {"docs/guide/", "/work/api", "docs/guide/", {"Path History", "docs/guide/", "api"}},
      {std::nullopt, std::nullopt, "Git Graph", {"Git Graph"}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(layout::git_graph_tab_title(c.path, c.folder), c.title);
    EXPECT_EQ(layout::git_graph_tab_tooltip_lines(c.path, c.folder), c.lines);
  }
  EXPECT_EQ(layout::project_diff_tab_label(std::nullopt), "Uncommitted Changes");
  EXPECT_EQ(layout::project_diff_tab_label("3f2a9c1"), "Commit 3f2a9c1");
}

TEST(GitPages, TheStripTabsShowTheGitLabelsAndTheGraphTooltip) {
  GitPages f;
  f.graph->subject = {"docs/guide/intro.md", "/work/api"};
  f.graph->diff = true;
  f.graph->commit = "3f2a9c1";
  f.app().shell.tabs.project_diff_page_shown = true;
  f.show_graph();
  EXPECT_EQ(f.win().text_of("git-diff-strip-tab").value_or(""), "Commit 3f2a9c1");
  EXPECT_EQ(f.win().text_of("git-graph-strip-tab").value_or(""), "intro.md");
  f.rest_on("git-graph-strip-tab");
  // The texts of an element are read as one string with nothing between them, so the three tooltip
  // lines run together: "Path History", the path, then "api".
  EXPECT_EQ(f.win().text_of("lines-tooltip").value_or(""), "Path Historydocs/guide/intro.mdapi");
  // The Uncommitted Changes tab has no tooltip.
  f.rest_on("git-diff-strip-tab");
  EXPECT_FALSE(f.has("lines-tooltip"));
}

TEST(GitPages, TheGraphPageKeepsADragGoingAndEndsItOnAnyLeftRelease) {
  GitPages f;
  f.show_graph();
  ASSERT_TRUE(f.has("git-graph-page"));
  const gui::Bounds page = f.at("git-graph-page");
  const gui::Point inside{page.origin.x + 50, page.origin.y + 50};
  f.win().mouse_move(inside);
  EXPECT_TRUE(f.graph->drag_moves.empty()) << "no drag, nothing moves";

  // The page learns of a drag through git_graph_dragging, so raising the flag in the stub stands
  // for the press that would begin one.
  f.graph->dragging = true;
  f.win().mouse_move({inside.x + 30, inside.y}, gui::MouseButton::left);
  ASSERT_EQ(f.graph->drag_moves.size(), 1u);
  // The x handed on is the window's, not one counted from the page's left edge: here page.origin.x
  // + 80.
  EXPECT_FLOAT_EQ(f.graph->drag_moves[0], inside.x + 30);
  f.win().mouse_up(inside, gui::MouseButton::right);
  EXPECT_EQ(f.graph->drag_ends, 0) << "a right release does not end it";
  // Released over the sidebar, outside the page.
  f.win().mouse_up({page.origin.x - 100, inside.y});
  // The release was 100 px left of the page, so the page must hear releases outside its own
  // bounds. Otherwise a drag would go on after the button is up.
  EXPECT_EQ(f.graph->drag_ends, 1);
  f.win().mouse_up(inside);
  EXPECT_EQ(f.graph->drag_ends, 1) << "a release without a drag changes nothing";
}

// The gallery as a test sets it.
struct Gallery : AppThemes {
  // Returned as they stand, with no filter or search applied, so a page test sees exactly the rows
  // it put here.
  std::vector<ExtensionRow> cards;
  GalleryLoad load = GalleryLoad::loading;
  // One entry for each call that reached the gallery, in order. An upgrade shows up as "install",
  // since it uses the same call.
  std::vector<std::string> pressed;
  std::vector<ExtensionRow> extension_rows(const SelvorApp &) override { return cards; }
  GalleryLoad gallery_load(const SelvorApp &) override { return load; }
  bool extension_operation_running(const SelvorApp &, const std::string &id) override {
    // A card becomes busy by having this id; no other state is needed.
    return id == "busy";
  }
  void install_gallery_extension(SelvorApp &, const std::string &id) override {
    pressed.push_back("install " + id);
  }
  void uninstall_gallery_extension(SelvorApp &, const std::string &id) override {
    pressed.push_back("uninstall " + id);
  }
};

// The installed filter is decided first and ignores the gallery's load, as those extensions are
// known without it. For the other filters the load comes next, and only a loaded gallery lets the
// search change the words.
TEST(ExtensionsPage, TheEmptyLineSaysWhyNothingIsListed) {
  using F = layout::ExtensionsFilter;
  struct Case {
    F filter;
    GalleryLoad load;
    bool searching;
    std::string line;
  };
  // For example, not_installed while loading with a search still gives "Loading extensions…":
  // until the list is there, nothing can be said about matches.
  const std::vector<Case> cases = {
      {F::installed, GalleryLoad::failed, false, "No installed extensions."},
      {F::installed, GalleryLoad::loading, true, "No installed extensions that match your search."},
      {F::all, GalleryLoad::idle, false, "Loading extensions…"},
      {F::not_installed, GalleryLoad::loading, true, "Loading extensions…"},
      {F::all, GalleryLoad::failed, false,
       "Failed to load extensions. Please check your connection and try again."},
      {F::all, GalleryLoad::loaded, false, "No extensions."},
      {F::all, GalleryLoad::loaded, true, "No extensions that match your search."},
      {F::not_installed, GalleryLoad::loaded, false, "No not installed extensions."},
      {F::not_installed, GalleryLoad::loaded, true,
       "No not installed extensions that match your search."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ui::extensions_empty_message(c.filter, c.load, c.searching), c.line);
}

struct ExtensionsWindow : LayoutWindow {
  std::shared_ptr<Gallery> gallery = std::make_shared<Gallery>();
  ExtensionsWindow() {
    app().services.themes = gallery;
    app().shell.tabs.extensions_tab_open = true;
    app().shell.tabs.extensions_page_shown = true;
    redraw();
  }
  std::string message() { return win().text_of("extensions-message").value_or("<none>"); }
};

// The stub has no cards throughout, so a message is due in every frame. The load stays failed too,
// so the change of text comes from the filter and the search alone.
TEST(ExtensionsPage, FailureShowsTheWarningUnlessTheInstalledFilterIsChosen) {
  ExtensionsWindow f;
  f.gallery->load = GalleryLoad::failed;
  f.redraw();
  EXPECT_EQ(f.message(), "Failed to load extensions. Please check your connection and try again.");
  f.win().click("extensions-filter-1");
  f.redraw();
  EXPECT_EQ(f.app().layout.extensions_filter, layout::ExtensionsFilter::installed);
  EXPECT_EQ(f.message(), "No installed extensions.");
  // Blanks are no search.
  f.app().shell.field_texts[FieldKind::ThemeGallerySearch] = "   ";
  f.redraw();
  EXPECT_EQ(f.message(), "No installed extensions.");
  f.app().shell.field_texts[FieldKind::ThemeGallerySearch] = "nord";
  f.redraw();
  EXPECT_EQ(f.message(), "No installed extensions that match your search.");
}

TEST(ExtensionsPage, CardsAreRowsOf126PxAndTheirButtonsReachTheGallery) {
  ExtensionsWindow f;
  for (int i = 0; i < 30; ++i) {
    ExtensionRow row;
    row.id = "ext-" + std::to_string(i);
    row.name = "Theme " + std::to_string(i);
    row.authors = {"Ann"};
    row.description = "A theme";
    row.version = "1.0.0";
    // Row 0 has no installed version and offers Install, row 1 has the gallery's version and
    // offers Uninstall, and row 2 has an older one and offers Upgrade.
    if (i == 1 || i == 2)
      row.installed_version = i == 1 ? "1.0.0" : "0.9.0";
    f.gallery->cards.push_back(std::move(row));
  }
  // The elements are named by position and not by id, so this card's button is still
  // "extension-install-3".
  f.gallery->cards[3].id = "busy";
  f.redraw();
  EXPECT_FALSE(f.has("extensions-message"));
  const gui::Bounds r0 = f.at("extension-row-0"), r1 = f.at("extension-row-1");
  EXPECT_FLOAT_EQ(r0.size.height, 126);
  EXPECT_FLOAT_EQ(r1.origin.y - r0.origin.y, 126);
  // Thirty rows of 126 px make 3780 px, far more than the list shows at once.
  EXPECT_FALSE(f.has("extension-row-29")) << "only the rows in view are built";
  EXPECT_NE(f.win().text_of("extension-row-1").value_or("").find("Uninstall"), std::string::npos);
  EXPECT_NE(f.win().text_of("extension-row-2").value_or("").find("Upgrade"), std::string::npos);

  for (const char *button :
       {"extension-install-0", "extension-remove-1", "extension-upgrade-2", "extension-install-3"})
    f.win().click(button);
  // Four buttons were clicked but three calls arrive. Row 2's upgrade goes through the install
  // call with the same id.
  EXPECT_EQ(f.gallery->pressed,
            (std::vector<std::string>{"install ext-0", "uninstall ext-1", "install ext-2"}))
      << "a busy card ignores its button";

  // The list shrinks between frames: only the rows that exist are built.
  f.gallery->cards.resize(1);
  f.redraw();
  EXPECT_TRUE(f.has("extension-row-0"));
  EXPECT_FALSE(f.has("extension-row-1"));
}

TEST(ExtensionsPage, AChipSendsTheListBackToItsTop) {
  ExtensionsWindow f;
  for (int i = 0; i < 30; ++i) {
    ExtensionRow row;
    row.id = "ext-" + std::to_string(i);
    row.name = "T";
    row.version = "1.0.0";
    f.gallery->cards.push_back(std::move(row));
  }
  f.redraw();
  const gui::Bounds list = f.at("extensions-cards");
  // 600 px is more than four rows of 126 px, so row 0 has left the view. The point lies 20 px
  // inside the list so that the wheel reaches it.
  f.win().scroll({list.origin.x + 20, list.origin.y + 20}, {0, -600});
  f.redraw();
  // Without this the last check would pass even if the scroll had done nothing.
  ASSERT_FALSE(f.has("extension-row-0"));
  f.win().click("extensions-filter-0"); // the chip already chosen
  f.redraw();
  EXPECT_TRUE(f.has("extension-row-0"));
}

TEST(ExtensionsPage, FilterSegmentsFillTheChosenOneWithTheAccentTint) {
  ui::ShellColors c = ui::default_shell_colors();
  // The background is half transparent on purpose: with an opaque one the hover could not change
  // the alpha, and the checks at the end would show nothing.
  c.background = gui::rgba(0x20202080);
  c.text_accent = gui::rgb(0x4080ff);
  const gui::Hsla tint = c.background.towards(c.text_accent, 0.1f);
  struct Case {
    std::size_t position;
    bool chosen, dark;
    std::optional<gui::Hsla> background;
    gui::Hsla text, hover;
    bool divider;
  };
  const Case cases[] = {
      {0, true, true, tint, c.text_accent, tint.towards(gui::black(), 0.2f), true},
      {1, true, false, tint, c.text_accent, tint.towards(gui::black(), 0.05f), true},
      {2, false, true, std::nullopt, c.text, c.element_hover, false},
      {2, true, false, tint, c.text_accent, tint.towards(gui::black(), 0.05f), false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.position);
    // The 2 is the last position. Segments 0 and 1 have a divider on their right and the last has
    // none, whether chosen or not.
    const auto look = ui::filter_segment_look(k.position, 2, k.chosen, k.dark, c);
    EXPECT_EQ(look.background, k.background);
    EXPECT_EQ(look.text, k.text);
    EXPECT_EQ(look.hover, k.hover);
    EXPECT_EQ(look.right_divider, k.divider);
  }
  // The hover moves the tint's alpha towards opaque; a light theme's only a little.
  const auto dark = ui::filter_segment_look(0, 2, true, true, c).hover;
  const auto light = ui::filter_segment_look(0, 2, true, false, c).hover;
  // The tint's alpha is about 0.55, so the dark hover comes to about 0.64 and the light one to
  // about 0.57.
  EXPECT_NEAR(dark.a, tint.a + (1 - tint.a) * 0.2f, 1e-4);
  EXPECT_NEAR(light.a, tint.a + (1 - tint.a) * 0.05f, 1e-4);
  float tr, tg, tb, lr, lg, lb;
  tint.to_rgb(tr, tg, tb);
  light.to_rgb(lr, lg, lb);
  // Five hundredths of the way to black leaves 95% of each channel. Blue is the one the accent
  // raises most, from 32 to about 54 of 255, and the hover brings it to about 52.
  EXPECT_NEAR(lb, tb * 0.95f, 1e-3);
}

TEST(ExtensionsPage, TheSegmentsAreOneBarOfThirtyPxHighTextAtFourteen) {
  ExtensionsWindow f;
  const gui::Bounds all = f.at("extensions-filter-0"), installed = f.at("extensions-filter-1"),
                    rest = f.at("extensions-filter-2");
  EXPECT_FLOAT_EQ(all.size.height, 30);
  // Each segment begins exactly where the one before ends, so there is no gap between them.
  EXPECT_FLOAT_EQ(installed.origin.x, all.origin.x + all.size.width);
  EXPECT_FLOAT_EQ(rest.origin.x, installed.origin.x + installed.size.width);
  EXPECT_EQ(f.win().text_of("extensions-filters").value_or(""), "AllInstalledNot Installed");
}

TEST(InstalledExtensions, MatchNameOrIdAndPairWithTheGalleryById) {
  GalleryState g;
  // The order here is the order of the rows, though the listing below has another. "Sunset"
  // differs from the listed "sunset" only in case, and "local-only" is not listed at all.
  g.installed = {
      {"nord", "Nord Theme", "1.2.0", {}},
      {"catppuccin-dark", "Catppuccin", "0.9.0", {}},
      {"local-only", "My Ocean Colours", "0.0.1", {}},
      {"Sunset", "Warm", "2.0.0", {}},
  };
  g.listing = {
      {"catppuccin-dark", "Catppuccin", "1.0.0", "Soothing pastel", {"Ann", "Bo"}, "https://x", 9},
      {"nord", "Nord", "1.3.0", std::nullopt, {}, std::nullopt, 0},
      {"sunset", "Sunset", "2.0.0", std::nullopt, {}, std::nullopt, 0},
  };
  SelvorApp app;
  app.layout.extensions_filter = layout::ExtensionsFilter::installed;
  // The query stays in the app after the call, so each call sets its own before asking for the
  // rows.
  const auto rows_for = [&](const std::string &query) {
    app.shell.field_texts[FieldKind::ThemeGallerySearch] = query;
    return gallery::extension_rows(app, g);
  };
  struct Case {
    std::string query;
    std::vector<std::string> names; // "*": the gallery's row
  };
  // Blanks around the query and its case are ignored. "theme" finds "Nord Theme", the installed
  // name, though the row then shows the gallery's "Nord". "dark" is found only in an id, and so is
  // "sunset", whose row is named "Warm": the search ignores case where the pairing does not.
  const Case cases[] = {
      {"", {"Nord*", "Catppuccin*", "My Ocean Colours", "Warm"}},
      {" \tOcEAN  ", {"My Ocean Colours"}},
      {"   ", {"Nord*", "Catppuccin*", "My Ocean Colours", "Warm"}},
      {"theme", {"Nord*"}},
      {"dark", {"Catppuccin*"}},
      {"sunset", {"Warm"}},
      {"nothing", {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.query);
    std::vector<std::string> names;
    for (const auto &row : rows_for(k.query))
      names.push_back(row.name + (row.listed ? "*" : ""));
    EXPECT_EQ(names, k.names);
  }
  const auto paired = rows_for("theme");
  ASSERT_EQ(paired.size(), 1u);
  // A paired row carries both versions, the gallery's and the installed one, and the card needs
  // the two to tell an upgrade from an extension that is up to date.
  EXPECT_EQ(paired[0].version, "1.3.0");
  EXPECT_EQ(paired[0].installed_version, "1.2.0");
  // One the gallery does not know (ids match exactly: "Sunset" is not "sunset") keeps its own
  // texts and nothing of the gallery's.
  const auto own = rows_for("warm");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].id, "Sunset");
  EXPECT_EQ(own[0].installed_version, "2.0.0");
  EXPECT_FALSE(own[0].version);
  EXPECT_TRUE(own[0].authors.empty() && !own[0].description && !own[0].repository);
}

} // namespace
} // namespace selvor::testing

namespace selvor::testing {
namespace {

TEST(ExtensionCard, CountsAndAddressesTheCardShows) {
  // 100000 has a full first group of three, which must not get a comma in front of it.
  const std::pair<std::uint64_t, const char *> counts[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}};
  for (const auto &[n, text] : counts)
    EXPECT_EQ(ui::grouped_count(n), text);
  // The scheme must be http or https in either case, and a blank or a line break anywhere refuses
  // the address even when the scheme is right.
  const std::pair<const char *, bool> urls[] = {
      {"https://github.com/a/b", true},  {"HTTP://example.org", true},
      {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
      {"https://a.test/x y", false},     {"", false},
      {"ssh://git@github.com/a", false}, {"https://a.test/\n--flag", false},
  };
  for (const auto &[url, opens] : urls)
    EXPECT_EQ(ui::opens_in_browser(url), opens) << url;
}

TEST(ExtensionCard, VersionsButtonsAndLinkFollowTheRow) {
  ExtensionsWindow f;
  const auto row = [](std::string id, std::optional<std::string> installed) {
    ExtensionRow r;
    r.listed = true;
    r.id = std::move(id);
    r.name = "Nord";
    r.version = "1.2.0";
    r.installed_version = std::move(installed);
    r.download_count = 1234567;
    r.authors = {"Ann", "Bo"};
    // A description of blanks counts as none: the card texts expected below end with the authors.
    r.description = "   ";
    return r;
  };
  f.gallery->cards = {row("fresh", std::nullopt), row("same", "1.2.0"), row("older", "1.1.0")};
  f.gallery->cards[0].repository = "https://github.com/example/nord";
  f.gallery->cards[1].repository = "file:///etc/passwd";
  f.gallery->cards[2].id = "busy";
  f.redraw();
  EXPECT_EQ(f.win().text_of("extension-card-0").value_or(""),
            "Nordv1.2.0ThemesInstallDownloads: 1,234,567Ann, Bo");
  EXPECT_EQ(f.win().text_of("extension-card-1").value_or(""),
            "Nordv1.2.0ThemesUninstallDownloads: 1,234,567Ann, Bo");
  // Both versions are shown because they differ, and both Upgrade and Uninstall are offered. The
  // texts stay the same while the card is busy.
  EXPECT_EQ(f.win().text_of("extension-card-2").value_or(""),
            "Nordv1.2.0(v1.1.0 installed)ThemesUpgradeUninstallDownloads: 1,234,567Ann, Bo");
  EXPECT_FALSE(f.has("extension-repository-2")) << "no repository, no button";
  // A busy card shows the not-allowed cursor.
  EXPECT_EQ(f.win().cursor_at(f.at("extension-upgrade-2").center()), gui::CursorStyle::not_allowed);

  // A reference to the platform's own list, so the addresses opened by the clicks below appear in
  // it.
  auto &opened = f.w.test().platform().opened_urls;
  f.win().click("extension-repository-0");
  // This card's repository is a file address, so the click must add nothing to the list.
  f.win().click("extension-repository-1");
  f.redraw();
  EXPECT_EQ(opened, std::vector<std::string>{"https://github.com/example/nord"})
      << "only web addresses reach the browser";
}

} // namespace
} // namespace selvor::testing
