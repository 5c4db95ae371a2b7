/*
 * Moves large response bodies of hidden tabs out of their records and puts them back when the tab
 * is shown. Each upkeep pass forgets tabs that are gone, then starts a parking job for a hidden
 * tab or a restoring job for the active one. The heavy work runs on the background executor over
 * copies; a coroutine then takes the result into the app state, after checking that the tab still
 * fits it. An id in `parking` marks a job under way and keeps the upkeep from starting another,
 * while an entry in `parked` holds the texts its record was stripped of.
 */
#include "features/request/send/response_parking.h"

#include "app/selvor_app.h"
#include "domain/url/percent_encoding.h"
#include "features/request/send/apply_response.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"

#include <set>

namespace selvor::send {

namespace {

shell::RequestTab *open_tab(SelvorApp &app, const std::string &id) {
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

shell::RequestTab *open_or_closed_tab(SelvorApp &app, const std::string &id) {
  if (auto *t = open_tab(app, id))
    return t;
  for (auto &t : app.shell.tabs.closed_request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

bool queued_for_json(const SelvorApp &app, const std::string &id) {
  const auto &q = app.sends.json_format_queue;
  return std::find(q.begin(), q.end(), id) != q.end();
}

// The raw bytes are not counted, so a record with a small text stays as it is, whatever the size
// of its raw form.
std::size_t shown_bytes(const ResponseRecord &r) {
  return r.body.size() + (r.display ? r.display->size() : 0) + (r.lines ? r.lines->bytes() : 0);
}

// Status, headers and test results stay on the record. An empty body at version 0 is what
// finish_restore takes as the mark of a stripped record.
void strip_response_body(ResponseRecord &r) {
  r.body.clear();
  r.row_starts.clear();
  r.folds.clear();
  r.raw.reset();
  r.display.reset();
  r.lines.reset();
  r.version = 0;
}

// No body, or one already held as a path, passes through unchanged; bytes in memory are written to
// the scratch folder.
StoredBody to_file(const StoredBody &body) {
  if (!body)
    return body;
  if (const auto *bytes = std::get_if<std::string>(&body->content))
    return spill_body_to_file(*bytes, runner_scratch_dir());
  return body;
}

// Without bodies the compression gave nothing to keep, and finish_park leaves the record as it is.
struct Parked {
  std::optional<StoredBodies> bodies;
};

// The id and the weak handle are taken by value because the coroutine outlives the call that
// started it. The size and version are those of the record when its texts were copied.
gui::Task<void> finish_park(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                            std::size_t body_size, std::uint64_t version, gui::Task<Parked> work) {
  auto parked = co_await work;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
    auto &state = app.sends;
    // Cleared before the checks, so that a job whose result is dropped does not hold off the next
    // upkeep pass.
    state.parking.erase(tab_id);
    if (!parked.bodies || state.sending.contains(tab_id) || queued_for_json(app, tab_id))
      return;
    if (tab_id == app.shell.tabs.active_request_tab_id && open_tab(app, tab_id))
      return; // shown again meanwhile
    auto *tab = open_or_closed_tab(app, tab_id);
    if (!tab || !tab->last_response || tab->last_response->body.size() != body_size ||
        tab->last_response->version != version)
      return; // the response changed meanwhile
    strip_response_body(*tab->last_response);
    // Stripping and storing happen in the same update, so no render finds the texts in neither
    // place.
    state.parked[tab_id] = ParkedBody{parked.bodies->text, parked.bodies->raw, body_size};
  });
}

// At most one of `formatted` and `index` is set, and just for a text above
// max_formatted_body_bytes. With neither, finish_restore formats the body itself.
struct Restored {
  std::string text;
  std::optional<std::string> raw;
  std::optional<FormattedBody> formatted;
  std::optional<BodyIndex> index;
  bool unreadable = false;
};

// An absent body reads as an empty text, while a scratch file that no longer exists gives nullopt.
// The caller needs the two kept apart to report a failed read.
std::optional<std::string> read_back(const StoredBody &body) {
  if (!body)
    return std::string();
  if (const auto *bytes = std::get_if<std::string>(&body->content))
    return inflate_body(*bytes);
  if (!std::filesystem::exists(std::get<std::filesystem::path>(body->content)))
    return std::nullopt;
  return inflate_body(read_stored_body(body));
}

gui::Task<void> finish_restore(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                               gui::Task<Restored> work) {
  auto restored = co_await work;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &state = app.sends;
    state.parking.erase(tab_id);
    state.parked.erase(tab_id);
    auto *tab = open_tab(app, tab_id);
    // A record that has gained a body, a display text or a version holds something newer than the
    // parked text, which must not overwrite it.
    if (!tab || !tab->last_response || !tab->last_response->body.empty() ||
        !tab->last_response->display_text().empty() || tab->last_response->version != 0)
      return;
    // Said, not restored as an empty text: an empty body would read as the response itself.
    if (restored.unreadable) {
      set_status(app, "Could not read the response back from its scratch file", true);
      format_response_body(*tab->last_response);
      return;
    }
    ResponseRecord &r = *tab->last_response;
    r.raw = std::move(restored.raw);
    r.body = std::move(restored.text);
    if (restored.formatted) {
      set_formatted_body(r, std::move(*restored.formatted));
    } else if (restored.index) {
      set_response_body(r, std::move(r.body), std::move(*restored.index));
    } else {
      format_response_body(r);
    }
    // The restore tried the formatter already: a body that is not JSON is not tried again.
    state.json_format_tried[tab_id] = r.version;
    ++state.body_revision;
    cx.notify();
  });
}

} // namespace

// The job works on copies of the text and the raw bytes, since the record may change or go
// meanwhile. The record keeps its body until finish_park lands, so a dropped job loses nothing.
void park_response(SelvorApp &app, const std::string &tab_id, bool spill_now, gui::App &cx) {
  auto *tab = open_or_closed_tab(app, tab_id);
  if (!tab || !tab->last_response)
    return;
  const ResponseRecord &r = *tab->last_response;
  app.sends.parking.insert(tab_id);
  auto work = cx.background().spawn([text = r.body, raw = r.raw, spill_now] {
    Parked out;
    out.bodies = compress_response_bodies(text, raw);
    if (out.bodies && spill_now) {
      out.bodies->text = to_file(out.bodies->text);
      out.bodies->raw = to_file(out.bodies->raw);
    }
    return out;
  });
  finish_park(app.sends.self, tab_id, r.body.size(), r.version, std::move(work)).detach();
}

void restore_parked_response(SelvorApp &app, const std::string &tab_id, gui::App &cx) {
  auto it = app.sends.parked.find(tab_id);
  if (it == app.sends.parked.end())
    return;
  // The `parked` entry stays until finish_restore takes it out; this id keeps renders in between
  // from starting a second restore.
  app.sends.parking.insert(tab_id);
  // Decided as on every other road that shows a body: a large JSON body is shown formatted.
  std::string content_type;
  bool may_format = false;
  if (auto *tab = open_tab(app, tab_id); tab && tab->last_response) {
    content_type = response_content_type(tab->last_response->headers);
    may_format = !tab->last_response->error;
  }
  auto work = cx.background().spawn([parked = it->second, content_type, may_format] {
    Restored out;
    auto text = read_back(parked.body);
    auto raw = parked.raw ? read_back(parked.raw) : std::optional<std::string>();
    // An empty `raw` alone is no failure: it also stands for a response that had no raw bytes. It
    // counts as unreadable only when a raw body was parked.
    if (!text || (parked.raw && !raw)) {
      out.unreadable = true;
      return out;
    }
    out.text = url::utf8_lossy(*text);
    out.raw = std::move(raw);
    // Large texts are formatted or indexed here, off the main thread. One of exactly the limit or
    // less is left to finish_restore.
    if (out.text.size() > max_formatted_body_bytes) {
      if (may_format && is_large_json_body(content_type, out.text))
        out.formatted = format_large_json(out.text);
      if (!out.formatted)
        out.index = index_body_text(out.text);
    }
    return out;
  });
  finish_restore(app.sends.self, tab_id, std::move(work)).detach();
}

void upkeep_parked_responses(SelvorApp &app, gui::App &cx) {
  auto &state = app.sends;
  std::set<std::string> known;
  for (const auto &t : app.shell.tabs.request_tabs)
    known.insert(t.id);
  for (const auto &t : app.shell.tabs.closed_request_tabs)
    known.insert(t.id);
  // Closed tabs count as known, so one waiting to be reopened keeps its parked body. A job whose
  // id is dropped here still returns, finds no tab and discards its result.
  std::erase_if(state.parked, [&](const auto &e) { return !known.contains(e.first); });
  std::erase_if(state.parking, [&](const auto &id) { return !known.contains(id); });
  std::erase_if(state.json_format_tried, [&](const auto &e) { return !known.contains(e.first); });

  const std::string &active = app.shell.tabs.active_request_tab_id;
  auto consider = [&](const shell::RequestTab &tab) {
    if (state.parking.contains(tab.id))
      return;
    if (tab.id == active && open_tab(app, tab.id)) {
      if (state.parked.contains(tab.id))
        restore_parked_response(app, tab.id, cx);
      return;
    }
    // A 20000-byte body with a 15000-byte display text makes 35000 and is parked, being over
    // 32768. A tab that is sending or queued for JSON formatting is left alone, as its record is
    // about to be written.
    if (!tab.last_response || state.parked.contains(tab.id) || state.sending.contains(tab.id) ||
        queued_for_json(app, tab.id) || shown_bytes(*tab.last_response) < min_parked_bytes)
      return;
    // Only the body decides about the scratch folder: 600000 bytes of body with as much display
    // text stay below 1048576 and are not spilled at once.
    park_response(app, tab.id, tab.last_response->body.size() >= spill_now_bytes, cx);
  };
  for (const auto &tab : app.shell.tabs.request_tabs)
    consider(tab);
  // A closed tab waits in the reopen stack with its response; it is parked like a hidden one.
  for (const auto &tab : app.shell.tabs.closed_request_tabs)
    consider(tab);
}

} // namespace selvor::send
