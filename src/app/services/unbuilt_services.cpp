#include "app/services/unbuilt_services.h"

#include "app/selvor_app.h"

namespace selvor {

bool UnbuiltOnboarding::folder_can_be_imported(const std::filesystem::path &folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / "bruno.json", ec);
}

namespace {

// Separators and "." parts do not count; letter case does.
std::vector<std::string> path_parts(const std::filesystem::path &p) {
  std::vector<std::string> parts;
  for (const auto &part : p)
    if (!part.empty() && part != ".")
      parts.push_back(part.string());
  return parts;
}

} // namespace

bool UnbuiltOnboarding::library_has_collection_path(const SelvorApp &app, const std::string &path) {
  const auto wanted = path_parts(path);
  for (const auto &c : app.collections())
    if (!c.linked_path.empty() && path_parts(c.linked_path) == wanted)
      return true;
  return false;
}

// Nothing is copied until the import exists; the status says so rather than leave the
// "importing" message standing.
void UnbuiltOnboarding::begin_import(SelvorApp &app, const std::filesystem::path &folder) {
  set_status(app, "Could not import " + folder.filename().string() + ": importing is not built yet",
             true);
}

} // namespace selvor
