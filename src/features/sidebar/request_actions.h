#pragma once

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
struct RequestItem;
} // namespace selvor

// What the sidebar's rows do to the application.
namespace selvor::sidebar {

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
void select_sidebar_view(SelvorApp &app, int view);

} // namespace selvor::sidebar
