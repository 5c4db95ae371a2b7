#pragma once

#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"
#include "input/field_id.h"

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
struct RequestItem;
} // namespace selvor

// What the sidebar's rows do to the application.
namespace selvor::sidebar {

struct RenameTarget;

// Where a listed request lives.
struct RequestSource {
  enum class Kind { history, favorites, collection } kind = Kind::collection;
  std::string collection_id;
};

// The request with the id in the history, then the favorites, then the collections.
const RequestItem *find_sidebar_request(const SelvorApp &app, const std::string &id);
// The collection whose tree holds the request, if any.
std::optional<std::string> collection_of_request(const SelvorApp &app, const std::string &id);

void open_request_in_active_tab(SelvorApp &app, const std::string &id);
void open_request_tab(SelvorApp &app, const std::string &id);
void remove_history_request(SelvorApp &app, const std::string &id);
void remove_favorite(SelvorApp &app, const std::string &id);
void toggle_expanded(SelvorApp &app, const std::string &id);
// A press on a collection's or folder's header: it folds or unfolds, and is what F2 renames.
void press_header(SelvorApp &app, const RenameTarget &node);
void select_sidebar_view(SelvorApp &app, int view);
// The pointer entered or left a request row: its highlight fades from `now`.
void hover_sidebar_row(SelvorApp &app, const std::string &id, bool over, gui::Instant now);
// The list scrolled, or the wheel turned over it: the hover card goes at once, as the rows move
// from under it. True when a card was up or still fading out.
bool dismiss_sidebar_hover_card(SelvorApp &app, gui::Instant now);
// The pointer entered or left the list: its scrollbar fades in or out; true when that changed.
bool show_sidebar_scrollbar(SelvorApp &app, bool inside, gui::Instant now, bool animations);
// A press on the sidebar's resize handle at pointer x: the drag starts and a hidden sidebar shows.
void start_sidebar_resize(SelvorApp &app, float x);
// A right press on the empty part of the Collections list: its menu at `at`.
void open_collections_area_menu(SelvorApp &app, gui::Point at);
// A press in one of the sidebar's text fields.
void focus_sidebar_field(SelvorApp &app, const FieldId &field);

} // namespace selvor::sidebar
