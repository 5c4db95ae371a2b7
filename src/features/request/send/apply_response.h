#pragma once

#include "domain/response/response_record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// A finished response with the part of applying it that needs nothing of the application
// done: raw bytes equal to the body dropped, the display formatted and indexed, and the light
// copy a project entry keeps made. A send makes it on its transfer thread, so a large body is
// never walked or copied on the main thread.
struct ReadyResponse {
  ResponseRecord record;
  // Shared by the project entry and the background JSON formatting, which only read it.
  std::shared_ptr<const ResponseRecord> light;
};
// With `index`, the body's index made as it came (a stream): a body too large to be formatted
// is shown as it is with that index, and not walked again.
ReadyResponse ready_response(ResponseRecord response,
                             std::optional<BodyIndex> index = std::nullopt);

// Where a finished response becomes visible: ends the tab's sending state, formats the body,
// puts the record into the tab, lists the request in the project requests, sets the status,
// applies the variable captures, queues a save and formats large JSON in the background.
void apply_response_to_tab(SelvorApp &app, std::string tab_id, ResponseRecord response,
                           gui::App &cx);
void apply_response_to_tab(SelvorApp &app, std::string tab_id, ReadyResponse response,
                           gui::App &cx);

// A body over the formatting bound that looks like JSON by media type or first character.
bool is_large_json_response(const ResponseRecord &response);
// The same for a body and the value of its first Content-Type header.
bool is_large_json_body(std::string_view content_type, std::string_view body);
// The value of the first Content-Type header, or empty.
std::string_view response_content_type(const std::vector<HeaderPair> &headers);

// The light copy a project request entry and the stored response keep: no line index or
// captures.
ResponseRecord copy_tab_response(const ResponseRecord &response);

// Queues the tab's response for background formatting when it is large JSON not shown
// formatted yet, and not tried at this version.
void queue_json_prettify(SelvorApp &app, const std::string &tab_id);
// Starts the formatting of every queued tab, the shown one first queued when it needs it; the
// root view calls it on each render.
void drain_json_prettify_queue(SelvorApp &app, gui::App &cx);
// Pretty-prints the tab's body off the main thread; the result lands only while the tab's
// response revision still equals `revision`.
void spawn_json_format(SelvorApp &app, std::string tab_id, std::uint64_t revision, gui::App &cx);
// The same on a body the caller shares and never changes.
void spawn_json_format(SelvorApp &app, std::string tab_id, std::uint64_t revision,
                       std::shared_ptr<const std::string> body, gui::App &cx);

// The tab's response revision after one more bump.
std::uint64_t bump_response_revision(SelvorApp &app, const std::string &tab_id);

} // namespace selvor::send
