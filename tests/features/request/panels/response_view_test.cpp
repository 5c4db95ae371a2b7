// The response view and its body view in the main window, headless.
#include "app/dispatch/app_window.h"
#include "app/dispatch/root_pointer.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_menu.h"
#include "features/request/panels/response_save.h"
#include "features/request/panels/response_view.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/send_services.h"
#include "features/themes/themes.h"
#include "gui/scene/scene.h"
#include "gui/testing/headless_platform.h"
#include "gui/testing/test_app.h"
#include "gui/text/text_system.h"
#include "shell/focus.h"
#include "shell/panel_toggles.h"
#include "shell/scrollbar_fade.h"
#include "shell/tabs.h"
#include "shell/upkeep.h"
#include "support/process.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace selvor {
namespace {

using namespace std::chrono_literals;

ResponseRecord json_response(std::string body, std::uint16_t status = 200) {
  ResponseRecord r;
  r.status = status;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}, {"Server", "nginx"}};
  r.body = std::move(body);
  r.size_bytes = r.body.size();
  r.duration_ms = 235;
  return r;
}

const char *const seven_rows = "{\"a\":1,\"b\":[1,2]}";

struct ResponseViewTest : ::testing::Test {
  testing::AppWindow w;
  // The panels sit on the request page, which shows once onboarding is done.
  void SetUp() override { w.app().settings.onboarding_done = true; }
  SelvorApp &app() { return w.app(); }
  gui::TestWindow &win() { return w.window(); }
  std::string open_tab_with(std::optional<ResponseRecord> r) {
    shell::new_request_tab(app().shell);
    std::string id = app().shell.tabs.request_tabs.back().id;
    if (r)
      send::apply_response_to_tab(app(), id, std::move(*r), w.test().app());
    redraw();
    return id;
  }
  void redraw() {
    win().window().refresh();
    win().draw();
  }
  bool shown(std::string_view id) { return win().find(id).has_value(); }
  std::string text(std::string_view id) { return win().text_of(id).value_or("(none)"); }
  // The pill of the active tab, from what the window gathers for it.
  ui::StatusPill pill(const ui::ShellColors &c) {
    return ui::response_status_pill(panels::active_response(app()),
                                    panels::active_tab_sending(app()),
                                    panels::active_response_started_at(app()).has_value(), c);
  }
};

TEST_F(ResponseViewTest, ShowsTheBodyRowsWithNumbersAndTheMeta) {
  open_tab_with(json_response(seven_rows));
  EXPECT_EQ(text("response-meta-time"), "235ms");
  EXPECT_EQ(text("response-meta-size"), "17 B");
  EXPECT_EQ(text("response-pill-status"), "200 OK");
  EXPECT_EQ(text("response-row-2"), "3  \"b\": [");
  EXPECT_TRUE(shown("response-fold-0"));
  EXPECT_TRUE(shown("response-fold-2"));
  EXPECT_FALSE(shown("response-fold-1"));
  // No test results: no chip.
  EXPECT_FALSE(shown("response-tests-chip"));
}

TEST_F(ResponseViewTest, StatusPillByStateAndCode) {
  const ui::ShellColors &c = ui::default_shell_colors();
  struct Case {
    std::optional<std::uint16_t> status;
    bool error;
    const char *text;
    gui::Hsla color;
  } cases[] = {
      {299, false, "299 OK", c.success},
      {300, false, "300 OK", c.warning},
      {399, false, "399 OK", c.warning},
      {400, false, "400 OK", c.error},
      {503, false, "503 OK", c.error},
      {200, true, "Failed", c.error},
      {std::nullopt, false, "0 OK", c.text_muted},
  };
  for (const Case &k : cases) {
    ResponseRecord r = json_response("{}", 200);
    r.status = k.status;
    if (k.error)
      r.error = "refused";
    open_tab_with(r);
    ui::StatusPill shown_pill = pill(c);
    EXPECT_EQ(shown_pill.text, k.text);
    EXPECT_EQ(shown_pill.id, "response-pill-status");
    EXPECT_EQ(shown_pill.color, k.color) << k.text;
  }
  // No response, then sending before and after the response starts to arrive.
  open_tab_with(std::nullopt);
  EXPECT_EQ(pill(c).text, "-");
  const std::string id = app().shell.tabs.active_request_tab_id;
  app().sends.sending[id] = 1;
  EXPECT_EQ(pill(c).id, "");
  app().sends.started_at[id] = win().window().now();
  EXPECT_EQ(pill(c).text, "0 B");
  EXPECT_EQ(pill(c).id, "response-pill-size");
  redraw();
  // While sending only the pill shows.
  EXPECT_FALSE(shown("response-meta-time"));
  EXPECT_TRUE(shown("response-leg-icon"));
  // The arrived response pops in while the in-flight size leaves the pill for 220 ms.
  app().settings.animations = true;
  ResponseRecord arrived = json_response("{\"k\":1}");
  send::apply_response_to_tab(app(), id, arrived, w.test().app());
  redraw();
  EXPECT_EQ(text("response-pill-status"), "200 OK");
  EXPECT_EQ(text("response-pill-exit-content"), "7 B");
  w.advance(219ms);
  redraw();
  EXPECT_TRUE(shown("response-pill-exit-content"));
  w.advance(2ms);
  redraw();
  EXPECT_FALSE(shown("response-pill-exit-content"));
}

TEST_F(ResponseViewTest, TestsChipCountsFailuresAndLeavesSkippedOut) {
  struct Case {
    std::vector<std::pair<bool, bool>> results; // passed, skipped
    const char *chip;
  } cases[] = {
      {{{true, false}, {true, false}, {true, false}}, "3 passed"},
      {{{true, false}, {false, false}, {true, false}}, "1 failed"},
      {{{true, false}, {false, true}}, "1 passed"},
      {{{false, true}}, nullptr},
  };
  for (const Case &k : cases) {
    ResponseRecord r = json_response("{}");
    for (auto [passed, skipped] : k.results)
      r.test_results.push_back({"t", passed, std::nullopt, {}, skipped});
    open_tab_with(r);
    if (k.chip)
      EXPECT_EQ(text("response-tests-chip"), k.chip);
    else
      EXPECT_FALSE(shown("response-tests-chip"));
  }
}

TEST_F(ResponseViewTest, TabsShowTheirContentAndSaveTheChoice) {
  ResponseRecord r = json_response(seven_rows);
  r.test_results.push_back({"status is 200", true, std::nullopt, {}, false});
  open_tab_with(r);
  ASSERT_TRUE(win().click("response-tab-headers"));
  redraw();
  EXPECT_EQ(app().response_panel, ResponsePanelTab::headers);
  EXPECT_NE(text("response-body").find("Content-Type"), std::string::npos);
  EXPECT_NE(text("response-body").find("nginx"), std::string::npos);
  ASSERT_TRUE(win().click("response-tab-tests"));
  redraw();
  EXPECT_TRUE(shown("response-test-row-0"));
  ASSERT_TRUE(win().click("response-tab-examples"));
  redraw();
  EXPECT_EQ(text("response-examples-panel"), "No saved response examples on this request.");
  ASSERT_TRUE(win().click("response-tab-visualizer"));
  redraw();
  EXPECT_EQ(text("response-visualizer"), "No visualizer available for this content type.");
}

TEST_F(ResponseViewTest, VisualizerStates) {
  struct Case {
    const char *type;
    std::string body;
    std::string want; // text of the visualizer; empty: an image
  } cases[] = {
      {"application/json", "[{\"a\":1},{\"a\":2}]", "JSON table (2 rows)1  {\"a\":1}2  {\"a\":2}"},
      {"text/html", "<p>Hi</p>", "HTML preview\nHi\n"},
      {"text/plain", "   ", "No response body to visualize."},
      {"text/plain", "hello", "No visualizer available for this content type."},
      {"image/png", "\x89PNG", ""},
  };
  // Each new tab opens on Body: the Visualizer is chosen in it.
  auto visualize = [&] {
    app().response_panel = ResponsePanelTab::visualizer;
    redraw();
  };
  for (const Case &k : cases) {
    ResponseRecord r = json_response(k.body);
    r.headers = {{"content-type", k.type}};
    open_tab_with(r);
    visualize();
    if (k.want.empty())
      EXPECT_EQ(text("response-visualizer"), "");
    else
      EXPECT_EQ(text("response-visualizer"), k.want) << k.type;
  }
  open_tab_with(std::nullopt);
  visualize();
  EXPECT_EQ(text("response-visualizer"), "No response to visualize.");
}

// The picture is decoded off the main thread and shown once the decoder is done.
TEST_F(ResponseViewTest, TheVisualizerDecodesAnImageInTheBackground) {
  const auto png = support::read_text_file(std::filesystem::path(SELVOR_SOURCE_DIR) /
                                           "tests/fixtures/responses/gradient.png");
  ASSERT_FALSE(png.empty());
  ResponseRecord r = json_response("");
  r.headers = {{"Content-Type", "image/png"}};
  r.raw = png;
  open_tab_with(std::move(r));
  app().response_panel = ResponsePanelTab::visualizer;
  redraw();
  EXPECT_TRUE(shown("response-visualizer"));
  w.test().run_until_parked();
  redraw();
  const auto image = win().find("visualizer-image");
  ASSERT_TRUE(image);
  EXPECT_GT(image->size.width, 0);
}

TEST_F(ResponseViewTest, NoResponseFailedAndEmptyBody) {
  open_tab_with(std::nullopt);
  EXPECT_EQ(text("response-body"), "Send a request to see the response here");
  ResponseRecord failed;
  failed.error = "Connection refused";
  open_tab_with(failed);
  EXPECT_EQ(text("response-error"), "Request failed: Connection refused");
  ASSERT_TRUE(win().click("response-copy-body"));
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(),
            "Request failed: Connection refused");
  EXPECT_EQ(app().status_message, "Copied error message");
  // An empty body: one row numbered 1, nothing to copy.
  open_tab_with(json_response(""));
  EXPECT_EQ(text("response-row-0"), "1");
  EXPECT_EQ(panels::visible_response_rows(app())->size(), 1u);
  w.test().platform().write_to_clipboard("before");
  ASSERT_TRUE(win().click("response-copy-body"));
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(), "before");
}

// The tint of the copy button's icon while the pointer is over the button.
std::optional<gui::Hsla> hovered_copy_icon(gui::TestWindow &win) {
  EXPECT_TRUE(win.hover("response-copy-body"));
  win.window().refresh();
  win.draw();
  const auto b = win.find("response-copy-body");
  if (!b)
    return std::nullopt;
  for (const auto *s : win.window().scene().all<gui::SvgPrimitive>())
    if (b->contains(s->bounds.center()))
      return s->color;
  return std::nullopt;
}

// A double click on the body selects the word under the pointer, and Ctrl+C then copies that
// word, not the whole body; a single click after it drops the selection again.
TEST_F(ResponseViewTest, ADoubleClickSelectsAWordThatCtrlCCopies) {
  app().services.panels = std::make_shared<panels::AppRequestPanels>();
  app().services.requests = std::make_shared<send::SendServices>();
  open_tab_with(json_response("{\"word\":\"alphabetical_order\",\"n\":12}"));
  const std::string_view shown = panels::active_shown_text(app());
  const std::size_t word = shown.find("alphabetical_order");
  ASSERT_NE(word, std::string_view::npos);
  const gui::Bounds view = app().panels.response_rows_scroll.viewport();
  std::optional<gui::Point> at;
  for (float x = view.left(); x < view.right() && !at; x += 1) {
    const gui::Point p{x, view.top() + 30};
    if (app().services.panels->response_offset_at(app(), p, win().window()) == word + 5)
      at = p;
  }
  ASSERT_TRUE(at);
  win().mouse_down(*at, gui::MouseButton::left, 1);
  win().mouse_up(*at, gui::MouseButton::left, 1);
  win().mouse_down(*at, gui::MouseButton::left, 2);
  win().mouse_up(*at, gui::MouseButton::left, 2);
  EXPECT_EQ(panels::response_selection_text(app()), "alphabetical_order");
  ASSERT_TRUE(win().keystrokes("ctrl-c"));
  const auto copied = w.test().platform().read_from_clipboard();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text(), "alphabetical_order");
  EXPECT_EQ(app().status_message, "Copied response selection");
  win().mouse_down(*at, gui::MouseButton::left, 1);
  win().mouse_up(*at, gui::MouseButton::left, 1);
  EXPECT_FALSE(panels::response_selection_text(app()));

  struct Case {
    std::size_t offset;
    std::optional<std::pair<std::size_t, std::size_t>> word;
  };
  const std::string_view text = "ab cd,\n\u00e9t\u00e9";
  const Case cases[] = {{0, {{0, 2}}},     {2, {{0, 2}}},  {4, {{3, 5}}},   {5, {{3, 5}}},
                        {6, std::nullopt}, {7, {{7, 12}}}, {12, {{7, 12}}}, {13, std::nullopt}};
  for (const Case &c : cases)
    EXPECT_EQ(panels::response_word_at(text, c.offset), c.word) << c.offset;
  EXPECT_EQ(panels::response_word_at("a , b", 2), (std::pair<std::size_t, std::size_t>{2, 3}));
}

TEST_F(ResponseViewTest, CopyShowsTheCheckForTwoSeconds) {
  const ui::ShellColors c = ui::shell_colors_of(theme_colors(app()));
  // Hovered, the icon turns to the text colour only while the button can copy.
  open_tab_with(json_response(""));
  EXPECT_EQ(hovered_copy_icon(win()), c.text_placeholder);
  open_tab_with(json_response(seven_rows));
  EXPECT_EQ(hovered_copy_icon(win()), c.text);
  ASSERT_TRUE(win().click("response-copy-body"));
  EXPECT_EQ(hovered_copy_icon(win()), c.text_accent);
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(), panels::active_shown_text(app()));
  EXPECT_EQ(app().status_message, "Copied response body");
  ASSERT_TRUE(app().panels.response_copied_at);
  w.advance(1900ms);
  redraw();
  EXPECT_TRUE(app().panels.response_copied_at);
  // The selection wins over the body.
  panels::set_response_selection(app(), 2, 5);
  ASSERT_TRUE(win().click("response-copy-body"));
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(), "  \"");
  EXPECT_EQ(app().status_message, "Copied response selection");
}

TEST_F(ResponseViewTest, FoldTogglesHideRowsAndShowTheSummary) {
  open_tab_with(json_response(seven_rows));
  ASSERT_TRUE(win().click("response-fold-2"));
  redraw();
  EXPECT_FALSE(shown("response-row-3"));
  EXPECT_EQ(text("response-row-2"), "3  \"b\": [ \u2026 ]  2 items");
  EXPECT_TRUE(shown("response-row-6"));
  ASSERT_TRUE(win().click("response-fold-0"));
  redraw();
  EXPECT_EQ(panels::visible_response_rows(app())->size(), 1u);
  EXPECT_EQ(text("response-row-0"), "1{ \u2026 }  2 keys");
  ASSERT_TRUE(panels::copy_visible_response_rows(app(), w.test().app()));
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(), "{ \u2026 }");
  EXPECT_EQ(app().status_message, "Copied visible response rows");
  // Revealing row 4 unfolds row 0, then row 2.
  panels::reveal_response_line(app(), 4);
  EXPECT_TRUE(app().shell.focus.collapsed_response_folds.empty());
}

// The row's runs take the theme's syntax colours by span kind.
TEST_F(ResponseViewTest, RowsTakeTheThemesSyntaxColours) {
  open_tab_with(json_response(seven_rows));
  const ThemeColors &theme = theme_colors(app());
  const gui::TextLayout *row = nullptr;
  for (const auto *t : win().window().scene().all<gui::TextPrimitive>())
    if (t->layout && t->layout->text() == "  \"a\": 1,")
      row = t->layout.get();
  ASSERT_TRUE(row);
  auto colour_at = [&](std::size_t offset) {
    std::size_t at = 0;
    for (const auto &run : row->runs()) {
      if (offset < at + run.len)
        return run.color;
      at += run.len;
    }
    return gui::Hsla{};
  };
  EXPECT_EQ(colour_at(2), theme_hsla(theme.syntax_property)) << "the key";
  EXPECT_EQ(colour_at(7), theme_hsla(theme.syntax_number)) << "the number";
}

// A selection drag held below the body scrolls it frame by frame until its end, the selection
// following to the end of the text; the release stops it.
TEST_F(ResponseViewTest, ADragHeldBelowTheBodyScrollsFrameByFrame) {
  std::string body = "[";
  for (int i = 0; i < 200; ++i)
    body += (i ? "," : "") + std::to_string(i);
  open_tab_with(json_response(body + "]"));
  const gui::Bounds view = app().panels.response_rows_scroll.viewport();
  ASSERT_GT(app().panels.response_rows_scroll.max_offset().height, 0);
  win().mouse_down({view.left() + 60, view.top() + 30});
  ASSERT_TRUE(app().panels.response_drag_anchor);
  win().mouse_move({view.left() + 60, view.bottom() + 40}, gui::MouseButton::left);
  const float first = app().panels.response_rows_scroll.offset().y;
  EXPECT_LT(first, 0);
  // The pointer holds still: the frames step on.
  win().draw();
  EXPECT_LT(app().panels.response_rows_scroll.offset().y, first);
  for (int i = 0; i < 1000 && app().panels.response_autoscroll.armed; ++i)
    win().draw();
  EXPECT_FALSE(app().panels.response_autoscroll.armed) << "the end disarms it";
  EXPECT_EQ(app().panels.response_rows_scroll.offset().y,
            -app().panels.response_rows_scroll.max_offset().height);
  auto selection = panels::active_response_selection(app());
  ASSERT_TRUE(selection);
  EXPECT_EQ(std::max(selection->first, selection->second),
            shown_response_text(*panels::active_response(app())).size());
  win().mouse_up({view.left() + 60, view.bottom() + 40});
  EXPECT_FALSE(app().panels.response_drag_anchor);
}

// A thumb grab, once stored, drags with every move until the release, whether or not the move
// reports the button; after the release a move scrolls nothing.
TEST_F(ResponseViewTest, AStoredThumbGrabDragsUntilTheRelease) {
  std::string body = "[";
  for (int i = 0; i < 200; ++i)
    body += (i ? "," : "") + std::to_string(i);
  open_tab_with(json_response(body + "]"));
  auto &scroll = app().panels.response_rows_scroll;
  const gui::Bounds view = scroll.viewport();
  ASSERT_GT(scroll.max_offset().height, 0);
  app().panels.response_scrollbar_drag = 0.f;
  win().draw();
  win().mouse_move({view.right() - 7, view.bottom() + 200});
  EXPECT_EQ(scroll.offset().y, -scroll.max_offset().height) << "dragged to the end";
  win().mouse_up({view.right() - 7, view.bottom() + 200});
  EXPECT_FALSE(app().panels.response_scrollbar_drag);
  win().mouse_move({view.right() - 7, view.top() - 200});
  EXPECT_EQ(scroll.offset().y, -scroll.max_offset().height) << "no drag after the release";
}

TEST_F(ResponseViewTest, TheBodyScrollbarFadeDrawsItsFramesAndFollowsTheAnimationsSetting) {
  open_tab_with(json_response(seven_rows));
  const auto &fade = app().shell.animations.scrollbar_fades[static_cast<std::size_t>(
      layout::ScrollbarFadeSlot::response_body)];
  ASSERT_TRUE(win().hover("response-body-surface"));
  ASSERT_TRUE(fade.start);
  EXPECT_EQ(fade.target[0], 1);
  // While it fades in the window keeps drawing; once in, it stops.
  EXPECT_TRUE(shell::frame_upkeep(app().shell, {*fade.start + 100ms}).another_frame);
  EXPECT_FALSE(shell::frame_upkeep(app().shell, {*fade.start + 500ms}).another_frame);
  // The fade-out waits a second on a timer, then draws again.
  ASSERT_TRUE(win().hover("url-field"));
  ASSERT_TRUE(fade.start);
  EXPECT_EQ(fade.target[0], 0);
  const gui::Instant out = *fade.start;
  EXPECT_EQ(shell::frame_upkeep(app().shell, {gui::Instant{}}).frame_at, out);
  // With animations off it shows and hides at once.
  app().settings.animations = false;
  ASSERT_TRUE(win().hover("response-body-surface"));
  EXPECT_FALSE(fade.start);
  EXPECT_EQ(fade.target[0], 1);
}

TEST_F(ResponseViewTest, CopyVisibleWithoutAResponseClosesTheMenuOnly) {
  open_tab_with(std::nullopt);
  app().shell.overlays.response_menu_open = true;
  set_status(app(), "before");
  EXPECT_FALSE(panels::copy_visible_response_rows(app(), w.test().app()));
  EXPECT_FALSE(app().shell.overlays.response_menu_open);
  EXPECT_EQ(app().status_message, "before");
}

TEST_F(ResponseViewTest, SearchBarCountsStepsAndWraps) {
  open_tab_with(json_response("[\"ab\",\"ab\",\"ab\"]"));
  app().panels.response_search_open = true;
  redraw();
  EXPECT_EQ(text("response-search-counter"), "0/0");
  app().shell.field_texts[FieldKind::ResponseSearch] = "zz";
  redraw();
  EXPECT_EQ(text("response-search-counter"), "0/0");
  // The step buttons do nothing without matches.
  ASSERT_TRUE(win().click("response-search-next"));
  EXPECT_FALSE(panels::active_response_selection(app()));
  app().shell.field_texts[FieldKind::ResponseSearch] = "AB";
  redraw();
  EXPECT_EQ(text("response-search-counter"), "1/3");
  ASSERT_TRUE(win().click("response-search-prev"));
  redraw();
  EXPECT_EQ(text("response-search-counter"), "3/3");
  EXPECT_EQ(app().status_message, "Response match 3/3");
  ASSERT_TRUE(win().click("response-search-next"));
  redraw();
  EXPECT_EQ(text("response-search-counter"), "1/3");
  ASSERT_TRUE(win().click("response-search-case"));
  redraw();
  EXPECT_EQ(text("response-search-counter"), "0/0");
  EXPECT_TRUE(app().panels.response_search_case_sensitive);
}

// A step taken while another place has the keys (a press in the body took them) gives the search
// field the focus back and keeps the match it just selected.
TEST_F(ResponseViewTest, AStepFromOutsideTheSearchFieldKeepsItsMatch) {
  open_tab_with(json_response("[\"ab\",\"ab\",\"ab\"]"));
  app().panels.response_search_open = true;
  app().shell.field_texts[FieldKind::ResponseSearch] = "ab";
  redraw();
  shell::focus_field(app().shell, field(FieldKind::Url));
  redraw();
  ASSERT_TRUE(win().click("response-search-prev"));
  redraw();
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ResponseSearch));
  EXPECT_EQ(panels::response_selection_text(app()), "ab");
  EXPECT_EQ(text("response-search-counter"), "3/3");
}

// A placeholder typed into the search takes the template colours, as in every template field:
// one that resolves and one that does not get different colours, the error colour for the
// second. Drawn with the window's real text input.
TEST(ResponseSearchField, APlaceholderInTheQueryTakesTheTemplateColours) {
  testing::ShellApp f;
  f.app().settings.onboarding_done = true;
  EnvVar host;
  host.key = "host";
  host.value = "api.test";
  f.app().globals.push_back(host);
  shell::new_request_tab(f.app().shell);
  send::apply_response_to_tab(f.app(), f.app().shell.tabs.request_tabs.back().id,
                              json_response("[\"ab\"]"), f.test.app());
  auto redraw = [&] {
    f.window.window().refresh();
    f.window.draw();
  };
  f.app().services.requests->focus_response_search(f.app());
  redraw();
  f.app().services.text_input->edit(f.app(), FieldEdit::insert_text, "{{host}} {{nowhere}}");
  redraw();
  redraw();
  auto in = f.input_of(field(FieldKind::ResponseSearch));
  ASSERT_EQ(in.read().text, "{{host}} {{nowhere}}");
  auto it = in.read().highlights.find(1);
  ASSERT_NE(it, in.read().highlights.end());
  ASSERT_EQ(it->second.size(), 2u);
  EXPECT_NE(it->second[0].style.color, it->second[1].style.color);
  EXPECT_EQ(it->second[1].style.color, ui::shell_colors_of(theme_colors(f.app())).error);
  EXPECT_EQ(it->second[1].start, 9u);
}

// A large body is searched in pieces: after each piece the matches found so far are there, in
// order, until the last one completes the count; a step asked for meanwhile waits for it, and
// the pieces of a search left behind (the query changed, then changed back) are dropped.
TEST_F(ResponseViewTest, ALargeBodysSearchFillsInAsItsPiecesLand) {
  ResponseRecord r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "text/plain"}};
  std::string body;
  while (body.size() < 3 * panels::background_search_bytes + 100)
    body += "hay needle hay Needle\n";
  r.body = std::move(body);
  r.size_bytes = r.body.size();
  open_tab_with(std::move(r));
  app().panels.response_search_open = true;
  auto &query = app().shell.field_texts[FieldKind::ResponseSearch];
  const auto whole = find_text_matches(panels::active_shown_text(app()), "needle", {});

  std::vector<std::size_t> counts;
  auto count = [&] { counts.push_back(panels::response_search_matches(app())->size()); };
  query = "needle";
  panels::refresh_response_search(app(), w.test().app(), count);
  EXPECT_TRUE(panels::response_search_running(app()));
  EXPECT_FALSE(panels::search_response_body(app(), true));
  query = "hay";
  panels::refresh_response_search(app(), w.test().app(), count);
  query = "needle";
  panels::refresh_response_search(app(), w.test().app(), count);
  w.test().run_until_parked();

  EXPECT_FALSE(panels::response_search_running(app()));
  EXPECT_EQ(*panels::response_search_matches(app()), whole);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_LT(counts.front(), whole.size());
  EXPECT_EQ(counts.back(), whole.size());
  // Shift-Enter pressed while it ran goes to the last match once all are in.
  EXPECT_EQ(panels::take_pending_search_step(app()), std::optional<bool>(true));
  EXPECT_EQ(panels::take_pending_search_step(app()), std::nullopt);
}

// A large JSON body's formatted text is kept as lines read from the body: its rows, folds,
// hit tests, search and selection are those of the formatted text, and the body stays as it
// came.
TEST_F(ResponseViewTest, ALargeJsonBodyShowsFoldsAndSearchesItsFormattedText) {
  constexpr int items = 40000; // past a megabyte: searched in pieces on the workers
  std::string body = "[";
  for (int i = 0; i < items; ++i)
    body += std::string(i ? "," : "") + R"({"k":"v)" + std::to_string(i) + R"(","n":[1,2]})";
  body += "]";
  app().sends.self = w.entity().downgrade(); // where the formatted text lands
  open_tab_with(json_response(body));
  w.test().run_until_parked();
  redraw();
  const ResponseRecord &r = *panels::active_response(app());
  ASSERT_TRUE(r.lines);
  EXPECT_FALSE(r.display);
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(text("response-row-1"), "2  {");
  EXPECT_EQ(text("response-row-2"), "3    \"k\": \"v0\",");
  EXPECT_EQ(text("response-row-4"), "5      1,");
  auto &text_system = w.test().app().text_system();
  // Row 2 starts at byte 6 of the formatted text ("[\n  {\n" before it).
  EXPECT_EQ(panels::response_body_row_metrics(app(), 2, 0, text_system), 6u);
  EXPECT_EQ(panels::response_body_row_metrics(app(), 2, 10000, text_system), 6u + 14);
  ASSERT_TRUE(win().click("response-fold-1"));
  redraw();
  EXPECT_EQ(text("response-row-1"), "2  { \u2026 }  2 keys");
  EXPECT_EQ(text("response-row-8"), "9  {");

  app().panels.response_search_open = true;
  app().shell.field_texts[FieldKind::ResponseSearch] = "\"v39999\"";
  redraw();
  w.test().run_until_parked();
  redraw();
  EXPECT_EQ(text("response-search-counter"), "1/1");
  ASSERT_TRUE(win().click("response-search-next"));
  redraw();
  EXPECT_EQ(panels::response_selection_text(app()), "\"v39999\"");
  EXPECT_EQ(text("response-search-counter"), "1/1");
  const auto sel = panels::active_response_selection(app());
  ASSERT_TRUE(sel);
  const std::size_t row = row_of_offset(r.row_starts, sel->first);
  EXPECT_EQ(row, 2 + 7 * std::size_t{items - 1});
  std::string scratch;
  EXPECT_EQ(shown_row(r, row, scratch), "    \"k\": \"v39999\",");
}

TEST_F(ResponseViewTest, ASelectionBelongsToTheTextItWasMadeOn) {
  const std::string id = open_tab_with(json_response(seven_rows));
  panels::set_response_selection(app(), 0, 3);
  ASSERT_TRUE(panels::response_selection_text(app()));
  // A new response replaces the text: the old range selects nothing in it.
  send::apply_response_to_tab(app(), id, json_response("[1]"), w.test().app());
  EXPECT_FALSE(panels::active_response_selection(app()));
  EXPECT_FALSE(panels::response_selection_text(app()));
}

TEST_F(ResponseViewTest, HitTestsMapPointsToRowsAndOffsets) {
  open_tab_with(json_response(seven_rows));
  const gui::Bounds view = app().panels.response_rows_scroll.viewport();
  ASSERT_GT(view.size.height, 0);
  struct Case {
    float dy;
    std::size_t row;
  } cases[] = {{-30, 0}, {0, 0}, {22.9f, 0}, {23, 1}, {500, 6}};
  for (const Case &k : cases) {
    auto at = panels::response_body_scroll_metrics(app(), {view.left() + 60, view.top() + k.dy});
    ASSERT_TRUE(at);
    EXPECT_EQ(at->first, k.row) << k.dy;
    EXPECT_EQ(at->second, 60);
  }
  auto &text_system = w.test().app().text_system();
  // Row 1 is `  "a": 1,`; the text starts at 1 × 8.5 + 30 = 38.5.
  EXPECT_EQ(panels::response_body_row_metrics(app(), 1, 0, text_system), 2u);
  EXPECT_EQ(panels::response_body_row_metrics(app(), 1, 10000, text_system), 11u);
  EXPECT_EQ(panels::response_body_row_metrics(app(), 9, 50, text_system), std::nullopt);
  EXPECT_EQ(panels::response_text_x(9, false), 38.5f);
  EXPECT_EQ(panels::response_text_x(10, false), 47.f);
  EXPECT_EQ(panels::response_text_x(10, true), 0.f);
  // Through the root's pointer listeners: a press on the text starts a selection drag.
  panels::AppRequestPanels panels;
  gui::Point p{view.left() + 100, view.top() + 30};
  EXPECT_TRUE(panels.point_in_response_body(app(), p));
  auto offset = panels.response_offset_at(app(), p, win().window());
  ASSERT_TRUE(offset);
  panels.start_response_selection(app(), *offset, win().window());
  panels::drag_response_selection_to(app(), *offset + 2);
  EXPECT_TRUE(panels::active_response_selection(app()));
  panels::drag_response_selection_to(app(), *offset);
  EXPECT_FALSE(panels::active_response_selection(app()));
  EXPECT_TRUE(panels.end_response_selection_drag(app()));
  EXPECT_FALSE(panels.end_response_selection_drag(app()));
  app().response_panel = ResponsePanelTab::headers;
  EXPECT_FALSE(panels.point_in_response_body(app(), p));
}

// Hidden, the panel keeps the bounds of the last frame that drew it, where the request panel
// now lies: a press there is the request panel's, and opens no response menu.
TEST_F(ResponseViewTest, AHiddenPanelTakesNoPressesWhereItWas) {
  open_tab_with(json_response(seven_rows));
  const gui::Bounds view = app().panels.response_rows_scroll.viewport();
  ASSERT_GT(view.size.height, 0);
  const gui::Point p{view.left() + 100, view.top() + 30};
  app().services.panels = std::make_shared<panels::AppRequestPanels>();
  auto &panels = *app().services.panels;
  ASSERT_TRUE(panels.point_in_response_body(app(), p));
  layout::toggle_response_hidden(app());
  redraw();
  ASSERT_FALSE(shown("response-body-surface"));
  EXPECT_FALSE(panels.point_in_response_body(app(), p));
  EXPECT_FALSE(panels.response_panel_bounds(app()));
  shell::focus_field(app().shell, field(FieldKind::Url));
  EXPECT_FALSE(root_left_press(app(), p, win().window()));
  EXPECT_FALSE(app().panels.response_drag_anchor);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::Url));
  EXPECT_FALSE(root_right_press(app(), p, win().window()));
  EXPECT_FALSE(app().shell.overlays.response_menu_open);
  // Shown again, the same press is the body's.
  layout::toggle_response_hidden(app());
  redraw();
  EXPECT_TRUE(root_right_press(app(), p, win().window()));
  EXPECT_TRUE(app().shell.overlays.response_menu_open);
}

// Rows are clipped at the list's edge, so a long row lays out only the text that fills the
// list: a prefix of the row at least as wide as the list, whatever its characters take.
TEST_F(ResponseViewTest, LongRowsDrawOnlyTheTextThatFillsTheList) {
  auto &text_system = w.test().app().text_system();
  auto width_of = [&](std::string_view s) {
    gui::TextRun run;
    run.len = s.size();
    run.font.family = "JetBrains Mono";
    gui::TextParams params;
    params.font_size = panels::response_font_size;
    params.line_height = panels::response_row_height;
    return text_system.layout(s, {run}, params)->width();
  };
  struct Case {
    const char *name;
    std::string unit;
  } cases[] = {
      {"ascii", "abcd"},
      {"combining marks", "e\xCC\x81"},
      {"wide characters", "\xE6\xBC\xA2"},
      {"control characters", "a\x01"},
  };
  for (const Case &c : cases) {
    std::string body;
    while (body.size() < 1500)
      body += c.unit;
    ResponseRecord r = json_response(body);
    r.headers = {{"Content-Type", "text/plain"}};
    open_tab_with(std::move(r));
    const ResponseRecord &shown_record = *panels::active_response(app());
    const std::string_view row = row_text(shown_record.display_text(), shown_record.row_starts, 0);
    const std::string drawn = text("response-row-0");
    ASSERT_TRUE(drawn.starts_with("1")) << c.name;
    const std::string_view cut = std::string_view(drawn).substr(1);
    EXPECT_TRUE(row.starts_with(cut)) << c.name;
    EXPECT_LT(cut.size(), row.size()) << c.name;
    const float list_width = app().panels.response_rows_scroll.viewport().size.width;
    ASSERT_GT(list_width, 0) << c.name;
    EXPECT_GE(width_of(cut), list_width) << c.name;
  }
  // A row that fits is drawn whole.
  open_tab_with(json_response(seven_rows));
  EXPECT_EQ(text("response-row-2"), "3  \"b\": [");
}

TEST(ResponseFileName, FromTheDispositionElseTheMediaType) {
  struct Case {
    std::vector<HeaderPair> headers;
    std::string name;
  };
  const Case cases[] = {
      {{}, "response.bin"},
      {{{"content-disposition", "attachment; filename=\"report 1.pdf\""}}, "report 1.pdf"},
      {{{"Content-Disposition", "attachment; FILENAME=data.csv; size=3"}}, "data.csv"},
      {{{"Content-Disposition", "attachment; filename=\"../../etc/passwd\""}}, "passwd"},
      {{{"Content-Disposition", "attachment; filename=\"C:\\tmp\\a<b>?.txt\""}}, "a_b__.txt"},
      {{{"Content-Disposition", "attachment; filename=\"..\""},
        {"Content-Type", "application/json; charset=utf-8"}},
       "response.json"},
      {{{"Content-Type", "text/html"}}, "response.html"},
      {{{"Content-Type", "image/svg+xml"}}, "response.svg"},
      {{{"Content-Type", "application/atom+xml"}}, "response.xml"},
      {{{"Content-Type", "text/javascript"}}, "response.js"},
      {{{"Content-Type", "application/x-yaml"}}, "response.yaml"},
      {{{"Content-Type", "text/csv"}}, "response.csv"},
      {{{"Content-Type", "text/plain"}}, "response.txt"},
      {{{"Content-Type", "IMAGE/JPEG"}}, "response.jpg"},
      {{{"Content-Type", "application/x-gzip"}}, "response.gz"},
      {{{"Content-Type", "application/octet-stream"}}, "response.bin"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(panels::suggested_response_file_name(c.headers), c.name)
        << (c.headers.empty() ? "" : c.headers[0].value);
}

TEST_F(ResponseViewTest, SaveAsWritesTheBytesReceivedToThePickedFile) {
  support::TempDir dir;
  const std::string bytes("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
  ResponseRecord r = json_response("\xef\xbf\xbdPNG");
  r.headers = {{"Content-Type", "image/png"}};
  r.raw = bytes;
  open_tab_with(std::move(r));
  auto &platform = w.test().platform();
  // The menu opens on a right press in the response; its Save As asks for a path.
  auto save_as = [&](std::optional<std::string> answer) {
    const auto body = win().find("response-body");
    ASSERT_TRUE(body);
    const gui::Point inside{body->origin.x + 40, body->origin.y + 10};
    win().mouse_down(inside, gui::MouseButton::right);
    win().mouse_up(inside, gui::MouseButton::right);
    w.test().run_until_parked();
    redraw();
    ASSERT_TRUE(shown("response-menu"));
    EXPECT_EQ(text("response-menu-save"), "Save As...");
    platform.answer_next_save_dialog(std::move(answer));
    ASSERT_TRUE(win().click("response-menu-save"));
    w.test().run_until_parked();
    redraw();
    EXPECT_FALSE(shown("response-menu"));
  };

  const auto target = dir.path() / "picture.png";
  {
    std::ofstream old(target);
    old << "old";
  }
  save_as(target.string());
  ASSERT_FALSE(platform.asked_save.empty());
  EXPECT_EQ(platform.asked_save.back().second, "response.png");
  EXPECT_EQ(app().status_message, "Saved response to " + target.string());
  EXPECT_FALSE(app().status_is_error);
  EXPECT_EQ(support::read_text_file(target), bytes);

  // A cancelled dialog changes nothing; the next dialog opens where the last save went.
  save_as(std::nullopt);
  EXPECT_EQ(app().status_message, "Saved response to " + target.string());
  EXPECT_EQ(std::filesystem::path(platform.asked_save.back().first), dir.path());

  // A folder that cannot be made: the failure is shown and nothing is written.
  {
    std::ofstream file(dir.path() / "plain");
    file << "x";
  }
  save_as((dir.path() / "plain" / "out.png").string());
  EXPECT_TRUE(app().status_message.starts_with("Could not save response: "))
      << app().status_message;
  EXPECT_TRUE(app().status_is_error);
  EXPECT_EQ(support::read_text_file(dir.path() / "plain"), "x");
  // A save that failed does not move the dialog's folder.
  save_as(std::nullopt);
  EXPECT_EQ(std::filesystem::path(platform.asked_save.back().first), dir.path());
}

// A window that draws the menu from plain inputs alone: no root object behind it.
struct MenuView {
  ui::ResponseMenuInputs in;
  gui::AnyElement render(gui::Window &w, gui::Context<MenuView> &) {
    return gui::div().size_full().relative().child(response_menu(
        in, [](const shell::AppChange &) {}, ui::default_shell_colors(), w));
  }
};

std::vector<std::string> entries(gui::TestWindow &w) {
  std::vector<std::string> out;
  for (const char *id : {"response-menu-copy", "response-menu-copy-visible",
                         "response-menu-select-all", "response-menu-save"})
    if (w.find(id))
      out.push_back(w.text_of(id).value_or(""));
  return out;
}

// The copy entry names what it copies, Copy Visible needs a text and folded rows, Select All
// leaves once a part is selected or the response failed, Save As... is always offered; with
// no response there is no menu.
TEST(ResponseMenu, OffersWhatTheResponseAllows) {
  struct Case {
    const char *name;
    ui::ResponseMenuInputs in;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"body",
       {.has_response = true, .copy_text = true},
       {"Copy BodyCtrl+C", "Select AllCtrl+A", "Save As..."}},
      {"selection",
       {.has_response = true, .selected = true, .copy_text = true},
       {"Copy SelectionCtrl+C", "Save As..."}},
      {"error",
       {.has_response = true, .is_error = true, .copy_text = true},
       {"Copy ErrorCtrl+C", "Save As..."}},
      {"folded",
       {.has_response = true, .copy_text = true, .copy_visible = true},
       {"Copy BodyCtrl+C", "Copy Visible", "Select AllCtrl+A", "Save As..."}},
      {"folded, nothing to copy",
       {.has_response = true, .copy_visible = true},
       {"Select AllCtrl+A", "Save As..."}},
      {"no response", {.copy_text = true}, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    gui::TestApp test;
    auto view = test.app().create<MenuView>(MenuView{k.in});
    auto w = test.open(view, {600, 400});
    EXPECT_EQ(entries(w), k.entries);
    EXPECT_EQ(w.find("response-menu").has_value(), !k.entries.empty());
  }
}

// A press near the window's far corner draws the menu inside the window.
TEST(ResponseMenu, StaysInsideTheWindow) {
  gui::TestApp test;
  auto view = test.app().create<MenuView>(
      MenuView{{.has_response = true, .copy_text = true, .at = {590, 395}}});
  auto w = test.open(view, {600, 400});
  const auto menu = w.find("response-menu");
  ASSERT_TRUE(menu);
  EXPECT_LE(menu->origin.x + menu->size.width, 600);
  EXPECT_LE(menu->origin.y + menu->size.height, 400);
  EXPECT_GE(menu->origin.x, 0);
  EXPECT_GE(menu->origin.y, 0);
}

} // namespace
} // namespace selvor
