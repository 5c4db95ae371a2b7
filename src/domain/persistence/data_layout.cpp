/*
 * Turns ids, display names and relative strings into path components and joins them under a
 * caller's root. `is_safe_file_name` is the shared test, and its callers differ on failure:
 * `path_safe_name` substitutes a digest, `entity_file_name` returns an error, `join_relative_path`
 * drops the piece. The folder functions build on one another, so changing a parent moves the paths
 * derived from it. No state is kept, so equal arguments give equal paths and calls need no order.
 */
#include "domain/persistence/data_layout.h"

#include "domain/crypto/digest.h"
#include "domain/opencollection/item_names.h"

namespace selvor::persistence {

// Only NUL among the control characters: a folder already named after an id with a tab in
// it must keep its name, or its workspace would no longer be found.
bool is_safe_file_name(std::string_view text) {
  if (text.empty() || text == "." || text == "..")
    return false;
  for (char c : text)
    if (c == '/' || c == '\\' || c == ':' || c == '\0')
      return false;
  return true;
}

std::string path_safe_name(std::string_view id) {
  // The digest is repeatable, so a later lookup with the same id reaches the same name, but the id
  // cannot be read back from it.
  return is_safe_file_name(id) ? std::string(id) : crypto::sha256_hex(id);
}

std::string file_slug(std::string_view text) {
  std::string slug = opencollection::slugify(text);
  if (slug.size() > 100)
    slug.resize(100);
  // Trimming has to follow the cut, which can land just after a hyphen: 99 letters, "-" and more
  // text shrink to 100 characters, then to 99.
  while (!slug.empty() && slug.back() == '-')
    slug.pop_back();
  return slug.empty() ? std::string("item") : slug;
}

std::expected<std::string, Error> entity_file_name(std::string_view name, std::string_view id,
                                                   std::string_view extension) {
  if (!is_safe_file_name(id))
    return std::unexpected("invalid path component: " + std::string(id));
  // ".yml" and "yml" give the same name, and an extension of dots alone ends up empty and is
  // refused below.
  while (extension.starts_with('.'))
    extension.remove_prefix(1);
  // The explicit length 3 keeps the NUL in the search set; without it the literal would end there.
  if (extension.empty() ||
      extension.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return std::unexpected("invalid path component: " + std::string(extension));
  // Name "My API", id "a1" and extension "yml" give "my-api--a1.yml". The id stays verbatim, so
  // entities sharing a name still get separate files.
  std::string out = file_slug(name);
  out += "--";
  out += id;
  out += '.';
  out += extension;
  return out;
}

std::optional<std::string> check_portable_relative_path(std::string_view path) {
  const bool drive =
      path.size() >= 2 && static_cast<unsigned char>(path[0]) < 0x80 && path[1] == ':';
  if (path.empty() || path.front() == '/' || path.front() == '\\' ||
      path.find('\0') != std::string_view::npos || drive)
    return "absolute or unsafe path: " + std::string(path);
  bool first = true;
  for (std::string_view rest = path; !rest.empty();) {
    // Both separators split on every platform, so "a\..\b" is caught just like "a/../b".
    const auto cut = rest.find_first_of("/\\");
    const std::string_view piece = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (piece.empty())
      continue;
    // ".." is refused even where it would stay inside, as in "a/../b". "./a" fails too, while
    // "a/./b" passes.
    if (piece == ".." || (piece == "." && first))
      return "path escapes its root: " + std::string(path);
    first = false;
  }
  return std::nullopt;
}

Path profile_folder_path(const Path &root) { return root / "profile"; }
Path profile_manifest_path(const Path &root) { return root / "profile" / "selvor.json"; }
Path settings_document_path(const Path &root) { return root / "profile" / "settings.json"; }
Path workspaces_folder_path(const Path &root) { return root / "profile" / "workspaces"; }
// "work--" in front of the id: every stored data folder and the sync branches name workspace
// folders so.
Path workspace_folder_path(const Path &root, std::string_view workspace_id) {
  return workspaces_folder_path(root) / ("work--" + path_safe_name(workspace_id));
}
Path local_folder_path(const Path &root) { return root / "local"; }
Path ui_document_path(const Path &root) { return root / "local" / "ui.json"; }
Path local_session_document_path(const Path &root) { return root / "local" / "session.json"; }
Path sessions_folder_path(const Path &root) { return root / "local" / "sessions"; }
Path session_document_path(const Path &root, std::string_view workspace_id) {
  return sessions_folder_path(root) / (path_safe_name(workspace_id) + ".json");
}
Path responses_folder_path(const Path &root) { return root / "local" / "responses"; }
Path response_document_path(const Path &root, std::string_view response_id) {
  // Id "ab12" lands in "responses/ab/ab12.json"; ids under two bytes share "00". The prefix needs
  // its own safety pass, because "..x" is a safe id whose first two bytes are not.
  const std::string prefix =
      response_id.size() < 2 ? std::string("00") : std::string(response_id.substr(0, 2));
  return responses_folder_path(root) / path_safe_name(prefix) /
         (path_safe_name(response_id) + ".json");
}
// "refs" cannot clash with a prefix folder, whose name is two bytes or a 64-digit digest.
Path response_refs_folder_path(const Path &root) { return responses_folder_path(root) / "refs"; }
Path response_refs_document_path(const Path &root, std::string_view workspace_id) {
  return response_refs_folder_path(root) / (path_safe_name(workspace_id) + ".json");
}
Path blobs_folder_path(const Path &root) { return root / "local" / "blobs"; }
Path device_paths_overlay_path(const Path &root) {
  return root / "local" / "secrets" / "paths.json";
}
Path request_secrets_overlay_path(const Path &root) {
  return root / "local" / "secrets" / "requests.json";
}
Path environment_secrets_overlay_path(const Path &root) {
  return root / "local" / "secrets" / "environments.json";
}
Path local_file_path(const Path &root, std::string_view relative) {
  return join_relative_path(local_folder_path(root), relative);
}
Path keymap_document_path(const Path &root) { return root / "keymap.json"; }
Path instance_lock_path(const Path &root) { return root / "selvor.lock"; }

// Only "/" splits here, so a piece such as "a\b" is dropped whole. Dropping is silent: "a/../b"
// becomes "a/b" under `base`, and an empty or wholly unsafe `relative` returns `base` itself, so
// distinct inputs can share a path.
Path join_relative_path(const Path &base, std::string_view relative) {
  Path out = base;
  while (true) {
    const auto slash = relative.find('/');
    const auto piece = relative.substr(0, slash);
    if (is_safe_file_name(piece))
      out /= std::string(piece);
    if (slash == std::string_view::npos)
      break;
    relative.remove_prefix(slash + 1);
  }
  return out;
}

} // namespace selvor::persistence
