#pragma once

#include "domain/response/response_record.h"

#include <cstdint>
#include <string>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Where a finished response becomes visible: ends the tab's sending state, formats the body,
// puts the record into the tab, lists the request in the project requests, sets the status,
// applies the variable captures, queues a save and formats large JSON in the background.
void apply_response_to_tab(SelvorApp &app, std::string tab_id, ResponseRecord response,
                           gui::App &cx);

// A body over the formatting bound that looks like JSON by media type or first character.
bool is_large_json_response(const ResponseRecord &response);

// The light copy a project request entry keeps: no line index, raw bytes or captures.
ResponseRecord copy_tab_response(const ResponseRecord &response);

// Queues the tab's stored response for background formatting when it is large, unformatted
// JSON.
void queue_json_prettify(SelvorApp &app, const std::string &tab_id);
// Starts the formatting of every queued tab; the root view calls it on each render.
void drain_json_prettify_queue(SelvorApp &app, gui::App &cx);
// Pretty-prints the tab's body off the main thread; the result lands only while the tab's
// response revision still equals `revision`.
void spawn_json_format(SelvorApp &app, std::string tab_id, std::uint64_t revision, gui::App &cx);

// The tab's response revision after one more bump.
std::uint64_t bump_response_revision(SelvorApp &app, const std::string &tab_id);

} // namespace selvor::send
