#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace selvor {

// The last component of a path when it is a plain name ("a/b/" gives "b"); none for a root,
// "..", or an empty path.
std::optional<std::string> path_file_name(const std::filesystem::path &path);
// The last plain name, skipping ".." and the root from the end; the whole path when there is
// none. Names made from folders (a new collection's, a linked folder's label) use it.
std::string path_display_name(const std::filesystem::path &path);
// A verbatim drive path ("\\?\C:\...") made of plain names reads as an ordinary one; every
// other path, a verbatim share among them, comes back unchanged.
std::filesystem::path strip_verbatim_prefix(const std::filesystem::path &path);

} // namespace selvor
