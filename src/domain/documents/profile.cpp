/*
 * Maps the profile manifest, workspace documents and the two overlays to and from JSON, and
 * chooses the manifest a save should write. One table per type names its members, and the
 * read_into and write_value overloads pair that table with the struct's fields. The manifest and
 * workspace parsers go through read_stored_document and so check the envelope, while the overlay
 * parsers read plain JSON.
 */
#include "domain/documents/profile.h"

#include "domain/records/linked_collection_json.h"
#include "domain/uuid/uuid.h"

namespace selvor {

namespace {

// The calls to read_record and write_record pass values without names, so their arguments must
// stand in the order of this table. Swapping two entries of the same type, such as `kind` and
// `profile_id`, would still compile but exchange their values in the file. The same holds for the
// tables below.
constexpr JsonField manifest_fields[] = {
    {"kind", true}, {"schema_version", true}, {"profile_id", true}};
constexpr JsonStruct manifest_struct{"ProfileManifest", manifest_fields};

constexpr JsonField workspace_fields[] = {{"kind", true},  {"schema_version", true},
                                          {"id", true},    {"name", true},
                                          {"order", true}, {"linked_collections"}};
constexpr JsonStruct workspace_struct{"WorkspaceDocument", workspace_fields};

constexpr JsonField secret_fields[] = {{"values"}};
constexpr JsonStruct secret_struct{"SecretOverlay", secret_fields};

constexpr JsonField path_fields[] = {{"paths"}};
constexpr JsonStruct path_struct{"DevicePathOverlay", path_fields};

} // namespace

ProfileManifest new_profile_manifest() {
  ProfileManifest manifest;
  // Time-ordered (version 7). A manifest read back keeps whatever id it holds, the random
  // ones of earlier builds included.
  manifest.profile_id = uuid_v7();
  return manifest;
}

// No text gives a new manifest and nothing to preserve; a text that passes gives its own manifest,
// id unchanged. Anything else gives a new id with the flag set: a manifest with schema_version 2,
// for instance, is refused by the envelope check and ends there.
ManifestForSave manifest_for_save(const std::optional<std::string> &existing_text) {
  if (!existing_text)
    return {new_profile_manifest(), false};
  if (auto existing = parse_profile_manifest(*existing_text))
    return {std::move(*existing), false};
  return {new_profile_manifest(), true};
}

// read_stored_document is a template and finds this overload through its argument's namespace, so
// it has to stay in `selvor` beside the type.
JsonResult<void> read_into(JsonReader &r, ProfileManifest &m) {
  return read_record(r, manifest_struct, m.kind, m.schema_version, m.profile_id);
}

JsonResult<void> read_into(JsonReader &r, WorkspaceDocument &w) {
  return read_record(r, workspace_struct, w.kind, w.schema_version, w.id, w.name, w.order,
                     w.linked_collections);
}

JsonResult<void> read_into(JsonReader &r, SecretOverlay &o) {
  return read_record(r, secret_struct, o.values);
}

JsonResult<void> read_into(JsonReader &r, DevicePathOverlay &o) {
  return read_record(r, path_struct, o.paths);
}

void write_value(JsonWriter &w, const ProfileManifest &m) {
  write_record(w, manifest_struct, m.kind, m.schema_version, m.profile_id);
}

void write_value(JsonWriter &w, const WorkspaceDocument &d) {
  write_record(w, workspace_struct, d.kind, d.schema_version, d.id, d.name, d.order,
               d.linked_collections);
}

void write_value(JsonWriter &w, const SecretOverlay &o) {
  write_record(w, secret_struct, o.values);
}

void write_value(JsonWriter &w, const DevicePathOverlay &o) {
  write_record(w, path_struct, o.paths);
}

DocumentResult<ProfileManifest> parse_profile_manifest(std::string_view text) {
  return read_stored_document<ProfileManifest>(text, kind_profile);
}

DocumentResult<WorkspaceDocument> parse_workspace_document(std::string_view text) {
  return read_stored_document<WorkspaceDocument>(text, kind_workspace);
}

// With no kind or version to check, the failure is a plain JsonError rather than a
// DocumentFailure.
JsonResult<SecretOverlay> parse_secret_overlay(std::string_view text) {
  return read_whole<SecretOverlay>(text, [](JsonReader &r) { return read_as<SecretOverlay>(r); });
}

JsonResult<DevicePathOverlay> parse_device_path_overlay(std::string_view text) {
  return read_whole<DevicePathOverlay>(text,
                                       [](JsonReader &r) { return read_as<DevicePathOverlay>(r); });
}

} // namespace selvor
