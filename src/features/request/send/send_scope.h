#pragma once

#include "domain/records/library_collection.h"
#include "domain/template/variable_context.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
namespace shell {
struct RequestTab;
}
} // namespace selvor

namespace selvor::send {

// The environment chosen in the collection, which sends read and script writes change; a
// choice read from the session counts until the collection has loaded.
std::optional<std::string> selected_collection_environment(const SelvorApp &app,
                                                           const LibraryCollection &c);

// The collection the tab belongs to, or none.
const LibraryCollection *tab_collection(const SelvorApp &app, const shell::RequestTab &tab);

// What the tab's templates expand with: its own variable rows, the folders above its saved
// request (nearest first), the collection with its selected environment, and the workspace
// environments with the selected one and the globals.
VariableContext request_variable_context(const SelvorApp &app, const shell::RequestTab &tab);
// The same with the saved request's folder path already found in the tab's collection.
VariableContext
request_variable_context(const SelvorApp &app, const shell::RequestTab &tab,
                         const std::optional<std::vector<const FolderNode *>> &path);

// `request_variable_context` with its folder and request rows expanded, as a send expands the
// tab's templates.
VariableContext request_expansion_context(const SelvorApp &app, const shell::RequestTab &tab);

// The selected collection and workspace environment names joined with " · ", or
// "No environment".
std::string environment_status_label(const SelvorApp &app, const shell::RequestTab &tab);

// The saved request's name, else the URL.
std::string request_label(const SelvorApp &app, const shell::RequestTab &tab);

} // namespace selvor::send
