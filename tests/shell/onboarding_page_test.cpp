/*
 * Drives the onboarding pages in a test window and checks the theme cards, the keymap presets, the
 * import sources and the bars of the theme preview. A fixture gives the app a list of made-up
 * themes and a fake scan service, then redraws. Tests click elements by id and read the outcome
 * from the app's state, the status message, the number of saves and the elements drawn. The
 * fixture and the app share the fake service, so a test can change scan results after the window
 * is open, but must redraw to see them.
 */
#include "app/dispatch/app_window.h"
#include "app/startup/recording_storage.h"
#include "shell/main_area.h"
#include "shell/onboarding.h"
#include "shell/tabs.h"
#include "support/idle_services.h"

#include <gtest/gtest.h>

#include <array>

namespace selvor::ui {
namespace {

using selvor::testing::AppWindow;

// The discovery scans as a test sets them, with the starts recorded.
struct FakeScans : IdleOnboarding {
  std::array<DiscoveryScan, 4> scans{};
  std::set<std::uint8_t> imported;
  std::vector<int> started;
  void start_discovery_scan(SelvorApp &, std::uint8_t source) override {
    // Only notes the start and leaves the scan's state alone, so a source counts as scanned only
    // when a test says so. The order of starts is kept too.
    started.push_back(source);
  }
  DiscoveryScan discovery_scan(const SelvorApp &, std::uint8_t source) override {
    // The index is not checked: a source must be 0 to 3.
    return scans[source];
  }
  bool source_imported(const SelvorApp &, std::uint8_t source) override {
    return imported.contains(source);
  }
};

// Replaces just the two backgrounds, the text colour and the appearance; the other colours stay
// those of the fallback theme. Light and dark differ enough in grey level to be told apart.
ThemeColors palette(bool light) {
  ThemeColors c = fallback_theme_colors();
  const float bg = light ? 0.98f : 0.12f, fg = light ? 0.1f : 0.9f;
  c.background = c.panel_background = ThemeRgba{bg, bg, bg, 1};
  c.text = ThemeRgba{fg, fg, fg, 1};
  c.appearance = light ? ThemeAppearance::light : ThemeAppearance::dark;
  return c;
}

// A fresh window on the onboarding page with the six built-in variants loaded.
struct Onboarding {
  AppWindow w;
  std::shared_ptr<FakeScans> scans = std::make_shared<FakeScans>();
  explicit Onboarding(const std::string &theme = "One Dark") {
    app().services.onboarding = scans;
    ThemeList list;
    // Entries go in as light and dark pairs, family by family, with the familyless Custom last. A
    // test below erases entries by index and relies on this order.
    for (const auto &f : shell::theme_families()) {
      list.entries.push_back({std::string(f.light), palette(true), {}});
      list.entries.push_back({std::string(f.dark), palette(false), {}});
    }
    list.entries.push_back({"Custom", palette(false), {}});
    // A name that is not in the list leaves the selection at its default.
    for (std::size_t i = 0; i < list.entries.size(); ++i)
      if (list.entries[i].name == theme)
        list.selected = i;
    app().themes = list;
    redraw();
  }
  SelvorApp &app() { return w.app(); }
  // State set directly on the app reaches the elements only through a new frame, so tests call
  // this after such a change and before looking anything up.
  void redraw() {
    w.window().window().refresh();
    w.window().run_until_parked();
    w.window().draw();
  }
  void click(std::string_view id) {
    // A failed ASSERT returns from this helper only. The test goes on with the failure recorded.
    ASSERT_TRUE(w.window().click(id)) << id;
    redraw();
  }
  bool has(std::string_view id) { return w.window().find(id).has_value(); }
  int saves() {
    // The cast is unchecked: it holds only while the app's storage is a RecordingStorage.
    return std::static_pointer_cast<selvor::testing::RecordingStorage>(app().services.storage)
        ->saves();
  }
};

TEST(OnboardingPage, AFreshDataFolderShowsTheBasicsPage) {
  Onboarding f;
  EXPECT_EQ(main_page(f.app()), MainPage::onboarding);
  for (auto id : {"onboarding-page", "basics-page", "onboarding-finish", "theme-mode-0",
                  "theme-mode-1", "theme-selector-onboarding-dark-light", "One Dark", "Ayu Dark",
                  "Gruvbox Dark", "base_keymap_selection-0", "base_keymap_selection-3"})
    EXPECT_TRUE(f.has(id)) << id;
  // The first page has nothing to go back to. With One Dark selected the cards show dark variants,
  // so One Light has none.
  EXPECT_FALSE(f.has("onboarding-back"));
  EXPECT_FALSE(f.has("One Light"));
  EXPECT_EQ(f.w.window().text_of("onboarding-finish").value_or(""), "Continue");
}

TEST(OnboardingPage, ThemeModeAndCardsApplyTheVariantOfTheCurrentFamily) {
  struct Case {
    std::string current;
    std::string click;
    std::string applied; // empty: nothing changes
  };
  const Case cases[] = {
      {"One Dark", "theme-mode-0", "One Light"},
      {"Ayu Dark", "theme-mode-0", "Ayu Light"},
      {"Gruvbox Light", "theme-mode-1", "Gruvbox Dark"},
      {"Custom", "theme-mode-0", "One Light"},
      {"Custom", "theme-mode-1", "One Dark"},
      {"One Dark", "Ayu Dark", "Ayu Dark"},
      // The selected card and the mode already shown change nothing.
      {"One Dark", "One Dark", ""},
      {"Ayu Dark", "theme-mode-1", ""},
  };
  for (const auto &c : cases) {
    // A new window for each case, so the save count starts at zero and the theme is the one the
    // case names. Custom belongs to no family, and its mode buttons lead to the One pair.
    Onboarding f(c.current);
    f.click(c.click);
    const std::string now = shell::current_theme_name(f.app());
    if (c.applied.empty()) {
      EXPECT_EQ(now, c.current) << c.click;
      EXPECT_EQ(f.saves(), 0) << c.click;
      continue;
    }
    EXPECT_EQ(now, c.applied) << c.current << " " << c.click;
    EXPECT_EQ(f.app().settings.theme, c.applied);
    EXPECT_EQ(f.app().status_message, "Theme: " + c.applied);
    EXPECT_EQ(f.saves(), 1);
    // The cards follow the mode of the theme now active.
    EXPECT_TRUE(f.has(c.applied)) << c.applied;
  }
}

TEST(OnboardingPage, AnUnknownThemeFallsBackAndReportsWhatWasChosen) {
  // Starts on a theme other than the fallback, so that the fall to One Dark shows as a change.
  Onboarding f("Ayu Light");
  shell::apply_theme_by_name(f.app(), "Nope");
  EXPECT_EQ(shell::current_theme_name(f.app()), "One Dark");
  EXPECT_EQ(f.app().status_message, "Theme: One Dark");
  // A card whose theme is not loaded is drawn empty and still falls back on click.
  f.app().themes.entries.erase(f.app().themes.entries.begin() + 2,
                               f.app().themes.entries.begin() + 4);
  // The erased entries 2 and 3 were the second family's pair. Index 1 lies before them and is
  // still the first family's dark variant.
  f.app().themes.selected = 1;
  f.redraw();
  f.click("Ayu Dark");
  EXPECT_EQ(f.app().status_message, "Theme: One Dark");
}

// The expected height adds up to 108 px: 20 of lines, 54 of gaps, 24 of padding and 10 of borders
// and inset.
TEST(OnboardingPage, ThemeCardsFillTheirColumnsAndTakeTheHeightOfTheirPreview) {
  Onboarding f;
  const auto row = f.w.window().find("theme-selector-onboarding-dark-light");
  const auto first = f.w.window().find("One Dark");
  const auto last = f.w.window().find("Gruvbox Dark");
  ASSERT_TRUE(row && first && last);
  // A third of the row each; the first two columns give 1 px to their rule.
  EXPECT_NEAR(last->size.width, row->size.width / 3, 0.5f);
  EXPECT_NEAR(first->size.width, row->size.width / 3 - 1, 0.5f);
  EXPECT_NEAR(last->left(), row->left() + 2 * row->size.width / 3, 0.5f);
  // Ten 2 px lines 6 px apart in 4 + 8 px of padding, the frame's border, the 2 px inset and
  // the card's own 2 px border: the card is as high as its miniature window.
  EXPECT_NEAR(first->size.height, 10 * 2 + 9 * 6 + 2 * (4 + 8) + 2 + 2 * 2 + 2 * 2, 0.5f);
}

TEST(OnboardingPage, KeymapPresetSwitchesOnceAndSaves) {
  Onboarding f;
  f.click("base_keymap_selection-1");
  EXPECT_EQ(f.app().settings.keymap_preset, KeymapPreset::Bruno);
  EXPECT_EQ(f.app().status_message, "Switched to Bruno keyboard shortcut preset");
  EXPECT_EQ(f.saves(), 1);
  // Cleared so that a second click on the same preset would show if it wrote its message again.
  f.app().status_message.clear();
  f.click("base_keymap_selection-1");
  EXPECT_EQ(f.saves(), 1);
  EXPECT_EQ(f.app().status_message, "");
  f.click("base_keymap_selection-0");
  EXPECT_EQ(f.app().status_message, "Switched to Selvor (Default) keyboard shortcut preset");
}

TEST(OnboardingPage, ContinueStartsTheScansOnceAndFinishOpensOneTab) {
  Onboarding f;
  f.click("onboarding-finish");
  EXPECT_TRUE(f.has("import-page"));
  EXPECT_EQ(f.w.window().text_of("onboarding-finish").value_or(""), "Finish Setup");
  f.click("onboarding-back");
  EXPECT_TRUE(f.has("basics-page"));
  f.click("onboarding-finish");
  // Continue has been clicked twice by now, with Back between, and there is still one start for
  // each source.
  EXPECT_EQ(f.scans->started, (std::vector<int>{0, 1, 2, 3}));
  // Counted just before finishing: with no tab open, finishing must open one; otherwise the number
  // stays.
  const auto tabs = f.app().shell.tabs.request_tabs.size();
  f.click("onboarding-finish");
  EXPECT_TRUE(f.app().settings.onboarding_done);
  // The count runs from the opening of the window, so moving between the pages must not have saved
  // anything.
  EXPECT_EQ(f.saves(), 1);
  EXPECT_EQ(f.app().shell.tabs.request_tabs.size(), tabs == 0 ? 1u : tabs);
  EXPECT_FALSE(f.has("onboarding-page"));
  EXPECT_TRUE(f.has("url-input") || f.has("request-bar") || f.has("main-split-divider"));

  // With tabs open, finishing opens no more.
  Onboarding g;
  shell::new_request_tab(g.app().shell);
  shell::new_request_tab(g.app().shell);
  shell::onboarding_continue_or_finish(g.app(), true);
  EXPECT_EQ(g.app().shell.tabs.request_tabs.size(), 2u);
}

TEST(OnboardingPage, TheImportPageRecommendsTheSourceWithMostRequests) {
  struct Case {
    std::array<std::size_t, 4> counts;
    bool scanning;
    std::optional<int> recommended;
    std::string line;
  };
  // On a tie the lower source wins: 5 and 5 recommend source 0, while 5 and 6 recommend source 1.
  // With no requests nothing is recommended, and the line then depends on whether a scan is
  // running.
  const Case cases[] = {
      {{5, 5, 0, 0}, false, 0, "5 requests found"},
      {{5, 6, 0, 0}, false, 1, "6 requests found"},
      {{0, 0, 0, 1}, false, 3, "1 request found"},
      {{0, 0, 0, 0}, true, std::nullopt, "Looking for collections on this machine…"},
      {{0, 0, 0, 0}, false, std::nullopt, ""},
  };
  for (const auto &c : cases) {
    Onboarding f;
    for (int i = 0; i < 4; ++i) {
      f.scans->scans[i].requests = c.counts[i];
      f.scans->scans[i].scanning = c.scanning;
    }
    // Goes to the import page without Continue, so no scan is started and the results set above
    // stand.
    f.app().shell.onboarding_page = 1;
    f.redraw();
    const auto rec = shell::recommended_import_source(c.counts);
    EXPECT_EQ(rec.has_value(), c.recommended.has_value());
    EXPECT_EQ(f.has("onboarding-import-recommended"), c.recommended.has_value());
    const std::string page = f.w.window().text_of("import-page").value_or("");
    if (!c.line.empty()) {
      EXPECT_NE(page.find(c.line), std::string::npos) << page;
    }
    // The recommended source is drawn under its own id and leaves the list of rows. An empty
    // optional differs from any number, so without a recommendation the four rows are all
    // expected.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(f.has("onboarding-import-" + std::to_string(i)), c.recommended != i) << i;
    if (c.recommended) {
      EXPECT_EQ(static_cast<int>(*rec), *c.recommended);
    }
  }
}

TEST(OnboardingPage, AnImportRowOpensTheSettingsAtItsSourceAndScansOnlyWhenNeeded) {
  Onboarding f;
  // There are two ways to need no scan: source 1 has items though it is not marked scanned, and
  // source 3 is marked scanned though it has none.
  f.scans->scans[1].items = 2; // Bruno found something already
  f.scans->scans[3].scanned = true;
  f.app().shell.onboarding_page = 1;
  f.redraw();
  // The row acts as the left button goes down; another button does nothing.
  ASSERT_TRUE(f.w.window().click("onboarding-import-1", gui::MouseButton::right));
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.settings_open);
  // Taken before the press, so the release goes to the same point whatever the open settings draw
  // there.
  const gui::Point row = f.w.window().find("onboarding-import-1")->center();
  f.w.window().mouse_down(row);
  f.redraw();
  EXPECT_TRUE(f.app().shell.overlays.settings_open);
  f.w.window().mouse_up(row);
  EXPECT_EQ(f.app().shell.settings_section, 9u);
  EXPECT_EQ(f.app().shell.settings_import_source, 1);
  EXPECT_TRUE(f.scans->started.empty());
  // The open settings page starts again at the top of the import section.
  const gui::ScrollHandle scrolled = f.app().shell.settings_page_scroll;
  shell::open_import_source(f.app(), shell::ImportSource::insomnia);
  EXPECT_TRUE(f.scans->started.empty());
  // Unequal handles mean that the page was given a new one, and with it lost the old scroll
  // position.
  EXPECT_FALSE(f.app().shell.settings_page_scroll == scrolled);
  // Source 0 has neither items nor the scanned mark, so opening it starts its scan. The list then
  // holds this single start, as the two openings before it added none.
  shell::open_import_source(f.app(), shell::ImportSource::postman);
  EXPECT_EQ(f.scans->started, (std::vector<int>{0}));
  EXPECT_EQ(f.app().shell.settings_import_source, 0);
}

TEST(ThemePreview, EveryCardHasTheSameBars) {
  // Lines indent 0, 10, 20, 20, 10, 0 % and again.
  const float indents[] = {0, 0.1f, 0.2f, 0.2f, 0.1f, 0, 0, 0.1f, 0.2f, 0.2f};
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(shell::preview_line_indent(i), indents[i]) << i;
    const int n = shell::preview_line_tokens(i);
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 5);
    for (int j = 0; j < n; ++j) {
      const float w = shell::preview_token_fraction(i, j);
      // The small margins here and below allow for float rounding at the ends of the range.
      EXPECT_GE(w, 0.05f - 1e-4f);
      EXPECT_LE(w, 0.25f + 1e-4f);
      const int colour = shell::preview_token_colour(i, j);
      EXPECT_GE(colour, 0);
      EXPECT_LE(colour, 3);
    }
  }
  for (int i = 0; i < 8; ++i) {
    const float w = shell::preview_sidebar_bar_fraction(i);
    EXPECT_GE(w, 0.5f - 1e-4f);
    EXPECT_LE(w, 0.95f + 1e-4f);
  }
  // The seed is fixed: the values do not depend on the theme, and do on the seed.
  EXPECT_EQ(shell::preview_line_tokens(3),
            shell::preview_line_tokens(3, shell::theme_preview_seed));
  // The sine lies between -1 and 1, so the inner bracket lies between 0 and 1 and the bar between
  // 0.5 and 0.95, the range checked in the loop above.
  EXPECT_NEAR(shell::preview_sidebar_bar_fraction(0),
              0.5f + 0.45f * (0.5f + 0.5f * std::sin(1000.0f * 48879.0f)), 1e-4);
}

} // namespace
} // namespace selvor::ui
