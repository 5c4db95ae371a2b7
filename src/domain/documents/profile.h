#pragma once

#include "domain/documents/envelope.h"
#include "domain/records/linked_collection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// `profile/selvor.json`.
struct ProfileManifest {
  std::string kind = std::string(kind_profile);
  std::uint32_t schema_version = current_schema_version;
  // A version-7 UUID made once, when the manifest is first written.
  std::string profile_id;

  bool operator==(const ProfileManifest &) const = default;
};

// A manifest with a new profile id.
ProfileManifest new_profile_manifest();

// The manifest the next save writes: the existing one when its text reads and passes the
// envelope check, else a new one. A text that was there but did not read is to be kept aside
// before it is replaced, so the profile id it held is not lost for good.
struct ManifestForSave {
  ProfileManifest manifest;
  bool preserve_existing = false;
};
ManifestForSave manifest_for_save(const std::optional<std::string> &existing_text);

// `workspace.json` of each workspace folder.
struct WorkspaceDocument {
  std::string kind = std::string(kind_workspace);
  std::uint32_t schema_version = current_schema_version;
  std::string id;
  std::string name;
  std::int64_t order = 0;
  std::vector<LinkedCollection> linked_collections;

  bool operator==(const WorkspaceDocument &) const = default;
};

// Overlay key ("request/<id>.auth.password") to secret value, in key byte order.
struct SecretOverlay {
  TextMap values;

  bool operator==(const SecretOverlay &) const = default;
};

// Overlay key to a machine-local file path.
struct DevicePathOverlay {
  TextMap paths;

  bool operator==(const DevicePathOverlay &) const = default;
};

JsonResult<void> read_into(JsonReader &reader, ProfileManifest &out);
JsonResult<void> read_into(JsonReader &reader, WorkspaceDocument &out);
JsonResult<void> read_into(JsonReader &reader, SecretOverlay &out);
JsonResult<void> read_into(JsonReader &reader, DevicePathOverlay &out);
void write_value(JsonWriter &writer, const ProfileManifest &manifest);
void write_value(JsonWriter &writer, const WorkspaceDocument &workspace);
void write_value(JsonWriter &writer, const SecretOverlay &overlay);
void write_value(JsonWriter &writer, const DevicePathOverlay &overlay);

DocumentResult<ProfileManifest> parse_profile_manifest(std::string_view text);
DocumentResult<WorkspaceDocument> parse_workspace_document(std::string_view text);
// Overlays carry no envelope.
JsonResult<SecretOverlay> parse_secret_overlay(std::string_view text);
JsonResult<DevicePathOverlay> parse_device_path_overlay(std::string_view text);

} // namespace selvor
