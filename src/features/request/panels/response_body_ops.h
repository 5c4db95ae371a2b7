#pragma once

#include "domain/response/response_record.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {
class App;
class TextSystem;
} // namespace gui

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

inline constexpr float response_row_height = 23;
inline constexpr float response_font_size = 13.5f;

// The active tab's response; none without a tab or a response.
const ResponseRecord *active_response(const SelvorApp &app);
// What the body view shows, copies, searches and selects; empty without a response.
std::string_view active_shown_text(const SelvorApp &app);

// The response selection as (anchor, head), while it belongs to the shown text.
std::optional<std::pair<std::size_t, std::size_t>> active_response_selection(const SelvorApp &app);
void set_response_selection(SelvorApp &app, std::size_t anchor, std::size_t head);
std::optional<std::string> response_selection_text(const SelvorApp &app);
// The word at `offset` of `text` (letters, digits, '_' and whole UTF-8 characters beyond
// ASCII), else the one character there; none past the end.
std::optional<std::pair<std::size_t, std::size_t>> response_word_at(std::string_view text,
                                                                    std::size_t offset);

// Shared among a frame's users; computed once per (response, fold generation).
std::shared_ptr<const VisibleRows> visible_response_rows(const SelvorApp &app);
void toggle_response_fold(SelvorApp &app, std::uint64_t row);
// Unfolds what hides the row and scrolls the rows so that it is centred.
void reveal_response_line(SelvorApp &app, std::size_t row);

// The text of the response search field.
std::string response_search_query(const SelvorApp &app);
// Texts above this are searched off the main thread while the query is typed.
inline constexpr std::size_t background_search_bytes = 1u << 20;

// The matches of the search query in the shown text; empty while the bar is closed, and those
// found so far while a large text is still being searched. Computed once per text, query and
// options.
std::shared_ptr<const std::vector<TextMatch>> response_search_matches(const SelvorApp &app);
// A large text's matches for the current query are still being searched for.
bool response_search_running(const SelvorApp &app);
// The step asked for while the current search ran (true: backwards), taken once all its
// matches are in.
std::optional<bool> take_pending_search_step(SelvorApp &app);
// Starts the background search of a large text when the cached matches are not for the
// current query; `landed` runs on the main thread after each piece's matches are added.
void refresh_response_search(SelvorApp &app, gui::App &cx, std::function<void()> landed);
// The search step: selects the next or previous match and returns its row.
std::optional<std::size_t> search_response_body(SelvorApp &app, bool backwards);

// The rows as shown, folded regions shortened; true when something was copied.
bool copy_visible_response_rows(SelvorApp &app, gui::App &cx);

// The active tab's send is in flight, and since when its response arrives.
bool active_tab_sending(const SelvorApp &app);
std::optional<gui::Instant> active_response_started_at(const SelvorApp &app);
// The body view is drawing its loading shimmer (no gutter).
bool response_body_loading(const SelvorApp &app);
// Where row text starts from the list's left edge: digits × 8.5 + 30, 0 while loading.
float response_text_x(std::size_t row_count, bool loading);
// The row under a window point, and x from the list's left edge.
std::optional<std::pair<std::size_t, float>> response_body_scroll_metrics(const SelvorApp &app,
                                                                          gui::Point point);
// How much of a row to lay out: rows are clipped at the list's edge, so a long row needs only
// the bytes that fill `width` (its whole text when shorter); 0 keeps the whole row.
std::size_t response_row_shown_bytes(gui::TextSystem &text, std::string_view row, float width);
// The byte offset of the shown text under x on a row.
std::optional<std::size_t> response_body_row_metrics(const SelvorApp &app, std::size_t row, float x,
                                                     gui::TextSystem &text);

} // namespace selvor::panels
