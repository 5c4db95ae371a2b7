#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where each file of the data folder lives. Pure path arithmetic: nothing here touches the disk.
namespace selvor::persistence {

// Not empty, not "." or "..", and without "/", "\", ":" or NUL.
bool is_safe_file_name(std::string_view text);
// A safe id unchanged, any other the 64 lower-case hexadecimal digits of its SHA-256.
std::string path_safe_name(std::string_view id);

// ASCII letters lower-cased and digits kept, every other run one "-" (none at either end), at
// most 100 characters; "item" when nothing is left.
std::string file_slug(std::string_view text);
// Slug, "--", id, "." and the extension; the id when it is not a safe file name (the caller
// then falls back to `path_safe_name`).
std::expected<std::string, Error> entity_file_name(std::string_view name, std::string_view id,
                                                   std::string_view extension);

// Nothing when `path` is relative and made only of plain names ("." between names ignored),
// else "absolute or unsafe path: " or "path escapes its root: " and the path.
std::optional<std::string> check_portable_relative_path(std::string_view path);

using Path = std::filesystem::path;

Path profile_folder_path(const Path &root);
Path profile_manifest_path(const Path &root);
Path settings_document_path(const Path &root);
Path workspaces_folder_path(const Path &root);
Path workspace_folder_path(const Path &root, std::string_view workspace_id);
Path local_folder_path(const Path &root);
Path ui_document_path(const Path &root);
Path local_session_document_path(const Path &root);
Path sessions_folder_path(const Path &root);
Path session_document_path(const Path &root, std::string_view workspace_id);
Path responses_folder_path(const Path &root);
Path response_document_path(const Path &root, std::string_view response_id);
Path response_refs_folder_path(const Path &root);
Path response_refs_document_path(const Path &root, std::string_view workspace_id);
Path blobs_folder_path(const Path &root);
Path device_paths_overlay_path(const Path &root);
Path request_secrets_overlay_path(const Path &root);
Path environment_secrets_overlay_path(const Path &root);
Path local_file_path(const Path &root, std::string_view relative);
Path keymap_document_path(const Path &root);
// Held by the one running program that saves into the data folder.
Path instance_lock_path(const Path &root);

// Each "/"-separated piece appended in turn; unsafe pieces are skipped, so the result never
// leaves `base`.
Path join_relative_path(const Path &base, std::string_view relative);

} // namespace selvor::persistence
