#include "features/themes/theme_selector.h"
#include "features/themes/theme_selector_view.h"
#include "shell/onboarding.h"
#include "shell/shell_colors.h"
#include "tests/components/component_window.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using selvor::testing::ShellApp;

// Five themes, "One Dark" active, the selector open.
struct Selector : ShellApp {
  Selector() {
    ThemeList list;
    for (const char *name : {"One Light", "One Dark", "Ayu Light", "Ayu Dark", "Gruvbox Dark"}) {
      ThemeColors c = fallback_theme_colors();
      const float grey = static_cast<float>(list.entries.size()) / 10;
      c.background = ThemeRgba{grey, grey, grey, 1};
      list.entries.push_back({name, c, {}});
    }
    list.selected = 1;
    app().themes = list;
    shell::open_theme_selector(app());
    redraw();
  }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  void query(std::string q) {
    app().shell.field_texts[FieldKind::ThemeSelectorSearch] = std::move(q);
    redraw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
  std::string active() { return shell::current_theme_name(app()); }
};

TEST(ThemeSelector, TheFilterFoldsCaseIgnoresSpacesAndKeepsOfferedNames) {
  struct Case {
    const char *query;
    std::optional<std::vector<std::string>> names;
    std::vector<std::size_t> listed;
  } cases[] = {
      {"", std::nullopt, {0, 1, 2, 3, 4}},
      {"   ", std::nullopt, {0, 1, 2, 3, 4}},
      {" DARK ", std::nullopt, {1, 3, 4}},
      {"ayu", std::vector<std::string>{"Ayu Dark", "One Dark"}, {3}},
      {"", std::vector<std::string>{"Nope"}, {}},
      {"", std::vector<std::string>{}, {}},
  };
  for (const auto &c : cases) {
    Selector f;
    f.app().shell.theme_selector.names = c.names;
    f.app().shell.field_texts[FieldKind::ThemeSelectorSearch] = c.query;
    EXPECT_EQ(shell::filter_theme_list(f.app()), c.listed) << c.query;
  }
}

TEST(ThemeSelector, ArrowsPreviewWithWrapAndEscapePutsTheOpeningThemeBack) {
  Selector f;
  ASSERT_TRUE(f.has("theme-selector-overlay"));
  EXPECT_TRUE(f.has("theme-row-1"));
  f.app().status_message = "before";
  shell::move_theme_selection(f.app(), -1);
  EXPECT_EQ(f.active(), "One Light");
  shell::move_theme_selection(f.app(), -1);
  EXPECT_EQ(f.active(), "Gruvbox Dark");
  shell::move_theme_selection(f.app(), 1);
  EXPECT_EQ(f.active(), "One Light");
  EXPECT_EQ(theme_colors(f.app()).background, f.app().themes.entries[0].colors.background);
  shell::cancel_theme_selection(f.app());
  EXPECT_EQ(f.active(), "One Dark");
  EXPECT_EQ(f.app().status_message, "before");
  EXPECT_FALSE(f.app().shell.overlays.theme_selector_open);
  EXPECT_EQ(f.storage->saves(), 0);
}

TEST(ThemeSelector, AQueryThatHidesThePreviewMovesToTheFirstMatchOrShowsNoMatches) {
  Selector f;
  f.query("ayu");
  EXPECT_EQ(f.active(), "Ayu Light");
  EXPECT_FALSE(f.has("theme-row-1"));
  f.query("zzz");
  EXPECT_TRUE(f.has("theme-selector-panel"));
  EXPECT_NE(f.window.text_of("theme-selector-panel").value_or("").find("No matches"),
            std::string::npos);
  EXPECT_EQ(f.active(), "Ayu Light");
  shell::move_theme_selection(f.app(), 1);
  EXPECT_EQ(f.active(), "Ayu Light");
}

TEST(ThemeSelector, EachNewFilterBringsTheHighlightedRowIntoView) {
  Selector f;
  auto &sel = f.app().shell.theme_selector;
  auto step = [&](std::string q) {
    sel.scroll = gui::ScrollHandle();
    f.app().shell.field_texts[FieldKind::ThemeSelectorSearch] = std::move(q);
    shell::keep_theme_highlight_listed(f.app());
    return sel.scroll.pending_item();
  };
  // The same text asks nothing; "dark" keeps One Dark (position 0 of 1, 3, 4); "gruv" moves
  // the highlight to Gruvbox Dark, the only row.
  EXPECT_EQ(step(""), std::nullopt);
  EXPECT_EQ(step("dark"), std::optional<std::size_t>(0));
  EXPECT_EQ(step("dark"), std::nullopt);
  EXPECT_EQ(step("gruv"), std::optional<std::size_t>(0));
  EXPECT_EQ(f.active(), "Gruvbox Dark");
  // Cleared, the filter keeps Gruvbox Dark highlighted and shows its row, the fifth.
  EXPECT_EQ(step(""), std::optional<std::size_t>(4));
  EXPECT_EQ(f.active(), "Gruvbox Dark");
}

TEST(ThemeSelector, CancelFallsBackToOneDarkThenToTheFirstTheme) {
  Selector f;
  shell::move_theme_selection(f.app(), 1);
  f.app().shell.theme_selector.before = "Gone";
  shell::cancel_theme_selection(f.app());
  EXPECT_EQ(f.active(), "One Dark");

  shell::open_theme_selector(f.app());
  f.app().shell.theme_selector.before = "Gone";
  f.app().themes.entries[1].name = "One Dark Pro";
  shell::move_theme_selection(f.app(), 1);
  EXPECT_EQ(f.active(), "Ayu Light");
  shell::cancel_theme_selection(f.app());
  EXPECT_EQ(f.active(), "One Light");
  EXPECT_EQ(f.storage->saves(), 0);
}

TEST(ThemeSelector, PointerPreviewsAClickKeepsAndSavesAndThePanelHoldsPresses) {
  Selector f;
  ASSERT_TRUE(f.window.hover("theme-row-3"));
  f.redraw();
  EXPECT_EQ(f.active(), "Ayu Dark");
  // A press on the footer's free space keeps the selector open.
  auto footer = *f.window.find("theme-selector-install");
  f.window.mouse_down({footer.origin.x - 60, footer.origin.y + 5});
  f.redraw();
  EXPECT_TRUE(f.app().shell.overlays.theme_selector_open);
  ASSERT_TRUE(f.window.click("theme-row-4"));
  f.redraw();
  EXPECT_EQ(f.active(), "Gruvbox Dark");
  EXPECT_EQ(f.app().settings.theme, "Gruvbox Dark");
  EXPECT_EQ(f.app().status_message, "Theme: Gruvbox Dark");
  EXPECT_EQ(f.storage->saves(), 1);
  EXPECT_FALSE(f.has("theme-selector-overlay"));
}

// The row chooses on the press: the theme is kept before the button comes up, and a release
// elsewhere changes nothing more.
TEST(ThemeSelector, APressOnARowKeepsItsThemeBeforeTheRelease) {
  Selector f;
  const auto row = *f.window.find("theme-row-2");
  f.window.mouse_down(row.center());
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.theme_selector_open);
  EXPECT_EQ(f.active(), "Ayu Light");
  EXPECT_EQ(f.app().settings.theme, "Ayu Light");
  EXPECT_EQ(f.app().status_message, "Theme: Ayu Light");
  f.window.mouse_up({row.origin.x + 400, row.origin.y + 300});
  f.redraw();
  EXPECT_EQ(f.active(), "Ayu Light");
}

struct NotifyCounter {
  int notified = 0;
};

// Moving within the highlighted row changes nothing: no notify and no frame; another row previews
// at once.
TEST(ThemeSelector, MovesInsideTheHighlightedRowAskForNoFrame) {
  Selector f;
  auto counter = f.test.app().create<NotifyCounter>();
  (void)counter.update([&](NotifyCounter &, gui::Context<NotifyCounter> &cx) {
    cx.observe(f.entity, [](NotifyCounter &n, gui::Context<NotifyCounter> &) {
        ++n.notified;
      }).detach();
  });
  ASSERT_TRUE(f.window.hover("theme-row-3"));
  f.redraw();
  ASSERT_EQ(f.active(), "Ayu Dark");
  // Settled, with the clock standing still, so that the filter's caret draws nothing either.
  f.test.advance_clock(std::chrono::seconds(1));
  f.test.run_until_parked();
  const auto frames = f.window.window().frame_count();
  const int notified = counter.read().notified;
  const auto row = *f.window.find("theme-row-3");
  f.window.mouse_move({row.origin.x + 5, row.origin.y + 3});
  f.window.mouse_move({row.origin.x + 9, row.origin.y + 3});
  f.test.run_until_parked();
  EXPECT_EQ(f.window.window().frame_count(), frames);
  EXPECT_FALSE(f.window.window().frame_requested());
  EXPECT_EQ(counter.read().notified, notified);
  ASSERT_TRUE(f.window.hover("theme-row-4"));
  f.test.run_until_parked();
  EXPECT_GT(f.window.window().frame_count(), frames);
  EXPECT_EQ(f.active(), "Gruvbox Dark");
}

// A row drawn before the list shrank chooses nothing: the theme in use stays, and the status
// and the settings name it.
TEST(ThemeSelector, AStaleRowKeepsAndNamesTheActiveTheme) {
  Selector f;
  ASSERT_TRUE(f.window.hover("theme-row-3"));
  f.redraw();
  ASSERT_EQ(f.active(), "Ayu Dark");
  // The row of "Gruvbox Dark" was drawn; the list lost it before the click reached the row.
  f.app().themes.entries.pop_back();
  f.app().shell.theme_selector.highlight = 4;
  shell::confirm_theme_selection(f.app());
  f.redraw();
  EXPECT_EQ(f.active(), "Ayu Dark");
  EXPECT_EQ(f.app().status_message, "Theme: Ayu Dark");
  EXPECT_EQ(f.app().settings.theme, "Ayu Dark");
  EXPECT_FALSE(f.app().shell.overlays.theme_selector_open);
}

TEST(ThemeSelector, TheBackdropCancels) {
  Selector f;
  shell::move_theme_selection(f.app(), 1);
  f.redraw();
  f.window.mouse_down({100, 650});
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.theme_selector_open);
  EXPECT_EQ(f.active(), "One Dark");
}

// Drawn from the selector's state alone, with no app: rows are named by their place in the
// theme list, the highlighted one is lit and the theme of the opening carries the check.
TEST(ThemeSelector, DrawnFromItsStateLightsTheHighlightAndMarksTheOpeningTheme) {
  const components::ShellColors &c = default_shell_colors();
  shell::ThemeSelectorState state;
  state.highlight = 4;
  state.before = "One Dark";
  const std::vector<ListedTheme> listed = {{1, "One Dark"}, {4, "Gruvbox Dark"}};
  testing::ComponentWindow w(
      [&] {
        return render_theme_selector_view(state, listed, gui::div(), c,
                                          [](const shell::AppChange &) {});
      },
      {800, 600});
  const auto lit = [&](const char *id) {
    const auto row = w.window().find(id);
    if (!row)
      return false;
    for (const auto *q : w.window().window().scene().all<gui::QuadPrimitive>())
      if (row->contains(q->bounds.center()) && q->background.color == c.element_selected)
        return true;
    return false;
  };
  ASSERT_TRUE(w.window().find("theme-row-1"));
  ASSERT_TRUE(w.window().find("theme-row-4"));
  EXPECT_FALSE(w.window().find("theme-row-0"));
  EXPECT_TRUE(lit("theme-row-4"));
  EXPECT_FALSE(lit("theme-row-1"));
  EXPECT_EQ(w.icon_tint("theme-row-1"), c.text_muted);
  EXPECT_EQ(w.icon_tint("theme-row-4"), std::nullopt);
  EXPECT_EQ(w.window().text_of("theme-row-4").value_or(""), "Gruvbox Dark");
}

} // namespace
} // namespace selvor::ui
