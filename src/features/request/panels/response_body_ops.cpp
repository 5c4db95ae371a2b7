#include "features/request/panels/response_body_ops.h"

#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "features/request/panels/response_menu.h"
#include "features/request/request_panels_services.h"
#include "features/request/rows/row_press.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/exec/task.h"
#include "gui/platform/platform.h"
#include "gui/text/text_system.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace selvor::panels {

namespace {

struct RowsCache {
  std::uint64_t version = 0;
  std::uint64_t generation = 0;
  std::shared_ptr<const VisibleRows> rows;
};

std::shared_ptr<const gui::TextLayout> lay_out_row(gui::TextSystem &text_system,
                                                   std::string_view row) {
  gui::TextRun run;
  run.len = row.size();
  run.font.family = "JetBrains Mono";
  gui::TextParams params;
  params.font_size = response_font_size;
  params.line_height = response_row_height;
  return text_system.layout(row, {run}, params);
}

// The byte offset after `count` characters of `text`, or its size.
std::size_t after_characters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (; i < text.size() && count > 0; --count)
    for (++i; i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;)
      ++i;
  return i;
}

std::size_t digits_of(std::size_t n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

} // namespace

const ResponseRecord *active_response(const SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  if (tab.id != app.shell.tabs.active_request_tab_id || !tab.last_response)
    return nullptr;
  return &*tab.last_response;
}

std::string_view active_shown_text(const SelvorApp &app) {
  const ResponseRecord *r = active_response(app);
  return r ? shown_response_text(*r) : std::string_view();
}

std::optional<std::pair<std::size_t, std::size_t>> active_response_selection(const SelvorApp &app) {
  const auto &sel = app.panels.response_selection;
  const ResponseRecord *r = active_response(app);
  if (!sel || !r || sel->response_version != r->version)
    return std::nullopt;
  return std::pair{sel->anchor, sel->head};
}

void set_response_selection(SelvorApp &app, std::size_t anchor, std::size_t head) {
  const ResponseRecord *r = active_response(app);
  if (!r) {
    app.panels.response_selection.reset();
    return;
  }
  app.panels.response_selection = ResponseSelection{anchor, head, r->version};
}

std::optional<std::string> response_selection_text(const SelvorApp &app) {
  auto sel = active_response_selection(app);
  if (!sel)
    return std::nullopt;
  std::string text = shown_text_range(*active_response(app), std::min(sel->first, sel->second),
                                      std::max(sel->first, sel->second));
  if (text.empty())
    return std::nullopt;
  return text;
}

std::optional<std::pair<std::size_t, std::size_t>> response_word_at(std::string_view text,
                                                                    std::size_t offset) {
  const auto in_word = [&](std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    return b >= 0x80 || std::isalnum(b) || b == '_';
  };
  // A press past a line's last character lands at its end: the word is the one before it.
  if (offset < text.size() && !in_word(offset) && offset > 0 && in_word(offset - 1))
    --offset;
  else if (offset == text.size() && offset > 0 && in_word(offset - 1))
    --offset;
  if (offset >= text.size())
    return std::nullopt;
  if (!in_word(offset)) {
    if (text[offset] == '\n')
      return std::nullopt;
    return std::pair{offset, offset + 1};
  }
  std::size_t start = offset, end = offset;
  while (start > 0 && in_word(start - 1))
    --start;
  while (end < text.size() && in_word(end))
    ++end;
  return std::pair{start, end};
}

std::shared_ptr<const VisibleRows> visible_response_rows(const SelvorApp &app) {
  static thread_local RowsCache cache;
  const ResponseRecord *r = active_response(app);
  if (!r)
    return std::make_shared<const VisibleRows>();
  const std::uint64_t generation = app.shell.focus.response_fold_generation;
  if (cache.rows && r->version != 0 && cache.version == r->version &&
      cache.generation == generation)
    return cache.rows;
  auto rows = std::make_shared<const VisibleRows>(compute_visible_rows(
      r->row_starts.size(), app.shell.focus.collapsed_response_folds, r->folds));
  if (r->version != 0)
    cache = {r->version, generation, rows};
  return rows;
}

void toggle_response_fold(SelvorApp &app, std::uint64_t row) {
  auto &folded = app.shell.focus.collapsed_response_folds;
  if (!folded.erase(row))
    folded.insert(row);
  ++app.shell.focus.response_fold_generation;
}

void reveal_response_line(SelvorApp &app, std::size_t row) {
  const ResponseRecord *r = active_response(app);
  if (!r)
    return;
  bool changed = false;
  auto position = reveal_row(r->row_starts.size(), app.shell.focus.collapsed_response_folds,
                             r->folds, row, changed);
  if (changed)
    ++app.shell.focus.response_fold_generation;
  if (position)
    app.panels.response_rows_scroll.scroll_to_item_centered(*position);
}

std::string response_search_query(const SelvorApp &app) {
  // The hosted field holds the text while it exists; the model text otherwise.
  if (app.services.text_input)
    if (auto text = app.services.text_input->text_input_for_field(
            app, static_cast<std::uint64_t>(FieldKind::ResponseSearch), 0))
      return *text;
  auto it = app.shell.field_texts.find(FieldKind::ResponseSearch);
  return it == app.shell.field_texts.end() ? std::string() : it->second;
}

namespace {

struct SearchKey {
  const ResponseRecord *record = nullptr;
  // What the text is known by: its bytes, or the lines a large one is written from (written
  // out whole on a worker, never for a frame).
  const char *identity = nullptr;
  std::size_t size = 0;
  std::string query;
  MatchOptions options;

  std::string_view text() const { return shown_response_text(*record); }
};

std::optional<SearchKey> search_key(const SelvorApp &app, bool force_open) {
  const ResponseRecord *r = active_response(app);
  if ((!app.panels.response_search_open && !force_open) || !r)
    return std::nullopt;
  SearchKey k{r,
              r->lines ? reinterpret_cast<const char *>(r->lines.get())
                       : shown_response_text(*r).data(),
              shown_response_size(*r),
              response_search_query(app),
              {app.panels.response_search_case_sensitive, app.panels.response_search_whole_word}};
  if (k.query.empty())
    return std::nullopt;
  return k;
}

bool same_key(const ResponseSearchCache &c, const SearchKey &k) {
  return c.data == k.identity && c.size == k.size && c.version == k.record->version &&
         c.query == k.query && c.case_sensitive == k.options.case_sensitive &&
         c.whole_word == k.options.whole_word;
}

void store_key(ResponseSearchCache &c, const SearchKey &k) {
  c.data = k.identity;
  c.size = k.size;
  c.version = k.record->version;
  c.query = k.query;
  c.case_sensitive = k.options.case_sensitive;
  c.whole_word = k.options.whole_word;
  c.matches.reset();
  c.complete = false;
}

const std::shared_ptr<const std::vector<TextMatch>> &no_matches() {
  static const auto none = std::make_shared<const std::vector<TextMatch>>();
  return none;
}

// The matches now, searching here when the background has not done it.
std::shared_ptr<const std::vector<TextMatch>> matches_now(const SelvorApp &app,
                                                          const SearchKey &k) {
  ResponseSearchCache &c = *app.panels.response_search;
  if (same_key(c, k) && c.matches && c.complete)
    return c.matches;
  store_key(c, k);
  ++c.search;
  c.matches =
      std::make_shared<std::vector<TextMatch>>(find_text_matches(k.text(), k.query, k.options));
  c.complete = true;
  return c.matches;
}

bool searched_in_background(const SearchKey &k) { return k.size > background_search_bytes; }

// Freeing a list of millions of matches takes longer than a frame.
void release_off_main(gui::BackgroundExecutor &background,
                      std::shared_ptr<std::vector<TextMatch>> matches) {
  if (matches)
    background.post([held = std::move(matches)]() mutable { held.reset(); });
}

// A piece's matches, or when they do not fit the list's room, the whole list made anew with
// them: the copy into a larger list runs on the worker, never in a frame.
struct Piece {
  std::vector<TextMatch> matches;
  std::shared_ptr<std::vector<TextMatch>> grown;
};

Piece search_piece(std::string_view text, std::string_view query, MatchOptions options,
                   std::size_t from, std::size_t to, const std::vector<TextMatch> &so_far) {
  Piece p{find_text_matches(text, query, options, from, to), nullptr};
  const std::size_t needed = so_far.size() + p.matches.size();
  if (needed <= so_far.capacity())
    return p;
  p.grown = std::make_shared<std::vector<TextMatch>>();
  p.grown->reserve(std::max(needed, 2 * so_far.capacity()));
  p.grown->assign(so_far.begin(), so_far.end());
  p.grown->insert(p.grown->end(), p.matches.begin(), p.matches.end());
  p.matches = {};
  return p;
}

// The searched text, held so that it outlives a response replaced meanwhile: the body itself
// (a body still streaming in is searched as the prefix it is, not copied), or a text made from it.
struct SearchedText {
  SharedBody body;
  std::shared_ptr<const std::string> made;
  std::string_view view() const { return made ? std::string_view(*made) : body.view(); }
};

// Each piece is searched on a background thread and its matches added on the main thread, so
// the counter fills in as they land; a newer search (another query or text) ends this one.
// The key's fields are taken as arguments: the coroutine may start after a newer search has
// replaced them.
gui::Task<void> search_in_pieces(gui::BackgroundExecutor &background, SearchedText text,
                                 std::shared_ptr<const FormattedLines> lines,
                                 std::shared_ptr<ResponseSearchCache> cache, std::uint64_t search,
                                 std::string query, MatchOptions options,
                                 std::function<void()> landed) {
  if (lines) { // the lines are written from the body
    auto whole =
        background.spawn([lines, body = text.body]() -> std::shared_ptr<const std::string> {
          return lines->whole(body);
        });
    text.made = co_await std::move(whole);
    if (cache->search != search)
      co_return;
  }
  std::size_t from = 0;
  while (cache->search == search && !cache->complete) {
    const std::size_t to = std::min(text.view().size(), from + background_search_bytes);
    // The task is made before the await: a lambda inside the await's expression is not
    // destroyed reliably by this compiler's coroutines. Only this loop changes the list, and
    // not while it waits, so the worker may read it.
    auto piece = background.spawn([text, query, options, from, to, held = cache->matches] {
      return search_piece(text.view(), query, options, from, to, *held);
    });
    Piece found = co_await std::move(piece);
    if (cache->search != search)
      co_return;
    if (found.grown)
      release_off_main(background, std::exchange(cache->matches, std::move(found.grown)));
    else
      cache->matches->insert(cache->matches->end(), found.matches.begin(), found.matches.end());
    const auto &matches = *cache->matches;
    from = std::max(to, matches.empty() ? 0 : matches.back().end);
    cache->complete = from >= text.view().size();
    if (landed)
      landed();
  }
}

} // namespace

std::shared_ptr<const std::vector<TextMatch>> response_search_matches(const SelvorApp &app) {
  auto k = search_key(app, false);
  if (!k)
    return no_matches();
  const ResponseSearchCache &c = *app.panels.response_search;
  if (same_key(c, *k))
    return c.matches ? c.matches : no_matches();
  if (searched_in_background(*k))
    return no_matches(); // refresh_response_search starts it
  return matches_now(app, *k);
}

std::optional<bool> take_pending_search_step(SelvorApp &app) {
  auto &p = app.panels.response_search_step;
  const ResponseSearchCache &now = *app.panels.response_search;
  if (!p || !now.complete)
    return std::nullopt;
  // The same query: the text may have been formatted meanwhile, the step still stands.
  const bool backwards = p->backwards;
  const bool current = p->query == now.query && p->case_sensitive == now.case_sensitive &&
                       p->whole_word == now.whole_word;
  p.reset();
  return current ? std::optional<bool>(backwards) : std::nullopt;
}

bool response_search_running(const SelvorApp &app) {
  auto k = search_key(app, false);
  if (!k || !searched_in_background(*k))
    return false;
  const ResponseSearchCache &c = *app.panels.response_search;
  return !same_key(c, *k) || !c.complete;
}

void refresh_response_search(SelvorApp &app, gui::App &cx, std::function<void()> landed) {
  auto k = search_key(app, false);
  if (!k || !searched_in_background(*k))
    return;
  ResponseSearchCache &c = *app.panels.response_search;
  if (same_key(c, *k))
    return; // found, or being searched
  release_off_main(cx.background(), std::move(c.matches));
  store_key(c, *k);
  ++c.search;
  c.matches = std::make_shared<std::vector<TextMatch>>();
  // The display text and the body are shared, so they outlive a response replaced meanwhile.
  auto lines = k->record->lines;
  SearchedText text{k->record->body, lines ? nullptr : k->record->display};
  search_in_pieces(cx.background(), std::move(text), std::move(lines), app.panels.response_search,
                   c.search, k->query, k->options, std::move(landed))
      .detach();
}

std::optional<std::size_t> search_response_body(SelvorApp &app, bool backwards) {
  const ResponseRecord *r = active_response(app);
  if (!r)
    return std::nullopt;
  auto key = search_key(app, true);
  // A large text is searched off the main thread: the step waits for all its matches instead
  // of searching here and freezing the window.
  if (key && searched_in_background(*key)) {
    ResponseSearchCache &c = *app.panels.response_search;
    if (!same_key(c, *key) || !c.complete) {
      app.panels.response_search_step = PendingSearchStep{key->query, key->options.case_sensitive,
                                                          key->options.whole_word, backwards};
      return std::nullopt;
    }
  }
  auto matches = key ? matches_now(app, *key) : no_matches();
  const std::string_view text = shown_response_text(*r);
  auto target = step_match_index(*matches, active_response_selection(app), text, backwards);
  if (!target) {
    if (!response_search_query(app).empty())
      set_status(app, "No response matches");
    app.panels.response_selection.reset();
    return std::nullopt;
  }
  const TextMatch &m = (*matches)[*target];
  set_response_selection(app, m.start, m.end);
  // The search field takes the keys again, so Enter steps on after a press in the body.
  if (app.shell.focus.focused_field.kind != FieldKind::ResponseSearch)
    shell::focus_field(app.shell, field(FieldKind::ResponseSearch));
  set_status(app, "Response match " + std::to_string(*target + 1) + "/" +
                      std::to_string(matches->size()));
  return row_of_offset(r->row_starts, m.start);
}

bool copy_visible_response_rows(SelvorApp &app, gui::App &cx) {
  const ResponseRecord *r = active_response(app);
  app.shell.overlays.response_menu_open = false;
  if (!r)
    return false;
  std::string text =
      copy_visible_text(shown_response_text(*r), r->row_starts, *visible_response_rows(app),
                        app.shell.focus.collapsed_response_folds, r->folds);
  if (text.empty())
    return false;
  cx.platform().write_to_clipboard(text);
  set_status(app, "Copied visible response rows");
  return true;
}

bool active_tab_sending(const SelvorApp &app) {
  return app.sends.sending.contains(app.shell.tabs.active_request_tab_id);
}

std::optional<gui::Instant> active_response_started_at(const SelvorApp &app) {
  auto it = app.sends.started_at.find(app.shell.tabs.active_request_tab_id);
  if (it == app.sends.started_at.end())
    return std::nullopt;
  return it->second;
}

bool response_body_loading(const SelvorApp &app) {
  return app.settings.animations && active_tab_sending(app) &&
         active_response_started_at(app).has_value();
}

float response_text_x(std::size_t row_count, bool loading) {
  if (loading)
    return 0;
  return static_cast<float>(digits_of(row_count)) * 8.5f + 30;
}

std::optional<std::pair<std::size_t, float>> response_body_scroll_metrics(const SelvorApp &app,
                                                                          gui::Point point) {
  auto rows = visible_response_rows(app);
  const auto &scroll = app.panels.response_rows_scroll;
  // Before the list is laid out its viewport is unknown too, so a default row height would
  // map the point against nothing: no row.
  if (rows->size() == 0 || scroll.list_item_height() <= 0)
    return std::nullopt;
  const gui::Bounds view = scroll.viewport();
  auto k = scroll.list_item_at(point.y - view.top());
  if (!k || *k >= rows->size())
    return std::nullopt;
  return std::pair{rows->row_at(*k), point.x - view.left() - scroll.offset().x};
}

std::size_t response_row_shown_bytes(gui::TextSystem &text_system, std::string_view row,
                                     float width) {
  if (width <= 0)
    return row.size();
  // A cell of the font is about 8.1 px, and printable ASCII takes a cell each; narrower
  // glyphs (marks, controls, fallback fonts) are caught by measuring the cut.
  std::size_t characters = static_cast<std::size_t>(width / 8) + 2;
  for (;;) {
    if (row.size() <= characters)
      return row.size();
    const std::size_t end = after_characters(row, characters);
    if (end >= row.size())
      return end;
    const std::string_view cut = row.substr(0, end);
    if (std::all_of(cut.begin(), cut.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) ||
        lay_out_row(text_system, cut)->width() >= width)
      return end;
    characters *= 2;
  }
}

std::optional<std::size_t> response_body_row_metrics(const SelvorApp &app, std::size_t row, float x,
                                                     gui::TextSystem &text_system) {
  const ResponseRecord *r = active_response(app);
  if (!r || row >= r->row_starts.size())
    return std::nullopt;
  std::string scratch;
  const std::string_view line = shown_row(*r, row, scratch);
  if (!r->lines) {
    const std::string_view text = shown_response_text(*r);
    auto [a, b] = row_range(text, r->row_starts, row);
    if (floor_char_boundary(text, a) != a || floor_char_boundary(text, b) != b)
      return std::nullopt;
  }
  const std::size_t a = r->row_starts[row];
  if (line.empty())
    return a;
  const float xr =
      std::max(0.f, x - response_text_x(r->row_starts.size(), response_body_loading(app)));
  auto layout = lay_out_row(text_system, line);
  if (xr >= layout->width())
    return a + line.size();
  return a + layout->index_for_x(0, xr);
}

} // namespace selvor::panels

// The response menu's side in the window: what it is drawn from.
namespace selvor::ui {

void add_response_menu_overlay(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx) {
  overlays[RootOverlay::response_menu] = [&app, weak = cx.weak_self()](RootFrame &f,
                                                                       gui::Window &w) {
    ResponseMenuInputs in;
    if (const ResponseRecord *r = panels::active_response(app)) {
      in.has_response = true;
      in.is_error = r->error.has_value();
      in.selected = panels::active_response_selection(app).has_value();
      in.copy_text = app.services.panels->active_response_copy_text(app).has_value();
      in.copy_visible = app.response_panel == ResponsePanelTab::body &&
                        !app.shell.focus.collapsed_response_folds.empty();
      in.at = app.shell.overlays.response_menu_position;
    }
    return response_menu(in, row_update_of(weak), f.colors, w);
  };
}

void select_all_from_response_menu(SelvorApp &app) {
  app.services.requests->select_all_response_body(app);
  app.shell.overlays.response_menu_open = false;
}

} // namespace selvor::ui
