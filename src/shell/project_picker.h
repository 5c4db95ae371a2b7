#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

inline constexpr std::size_t recent_projects_kept = 12;

// Moves the id to the front of the recent projects, keeping the twelve newest.
void remember_recent_project(SelvorApp &app, const std::string &id);
// The picker's rows: the open project, then the recent ones still in the library, narrowed
// by the query (a collection's name or its folder's last part).
std::vector<std::string> collection_picker_ids(const SelvorApp &app);

// The title bar's project button: closes the picker, or opens it while a project is open.
void toggle_project_picker(SelvorApp &app);
void close_project_picker(SelvorApp &app);
void move_project_selection(SelvorApp &app, int delta);
// Opens the highlighted project (only closes the picker for the open one).
void confirm_collection_picker(SelvorApp &app);
// The open collection becomes the project and the newest recent one.
void switch_project(SelvorApp &app, const std::string &id);
// Back to the collections list; the collection stays in the library.
void close_project(SelvorApp &app);

} // namespace selvor::shell
