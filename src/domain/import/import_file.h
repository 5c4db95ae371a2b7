#pragma once

#include "base/error.h"
#include "domain/import/import_result.h"
#include "domain/import/script_measure.h"
#include "domain/json/value.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::importing {

// An importer's answer: the result, or the one message for a document it cannot read.
using ImportAnswer = std::expected<ImportResult, Error>;

// What an import may use that the domain does not have itself.
struct ImportOptions {
  ScriptMeasurer measure_script;
};

// What a file of curl commands answers: a command is pasted, not imported from a file.
inline constexpr std::string_view curl_file_message =
    "This file holds curl commands: paste one into a tab's URL to import it";

// A file's whole text (UTF-8): parsed as JSON, else YAML, recognised and handed to its
// importer. Reads no file and no application state.
ImportAnswer import_file(std::string_view text, const ImportOptions &options = {});
// What a parsed document is; never `BrunoFolder`.
ImportSource sniff_import_format(const JsonValue &document);
// The root of the Bruno collection holding `path` (a folder, a .bru file or bruno.json), or
// none; a folder that is also one of our own collections is none.
std::optional<std::filesystem::path> collection_folder_kind(const std::filesystem::path &path);

// The importers the entry dispatches to, each over a parsed document.
ImportAnswer import_postman_collection(const JsonValue &document, const ImportOptions &options);
ImportAnswer import_postman_environment(const JsonValue &document);
ImportAnswer import_bruno_json(const JsonValue &document, const ImportOptions &options);
// A Bruno environment file as a result holding that one environment.
ImportAnswer import_bruno_environment(const JsonValue &document);
ImportAnswer import_openapi(const JsonValue &document, const ImportOptions &options);
// A Yaak export without a workspace key.
ImportAnswer import_yaak_export(const JsonValue &document, const ImportOptions &options);
ImportAnswer import_insomnia_export(const JsonValue &document, const ImportOptions &options);

// A Bruno collection folder on disk.
ImportAnswer import_bru_folder(const std::filesystem::path &folder, const ImportOptions &options);
// Another client's local data, told from its path alone.
enum class NativeStoreKind : std::uint8_t { YaakDatabase, InsomniaData, YaakWorkspaceFolder };
struct NativeStore {
  NativeStoreKind kind = NativeStoreKind::YaakDatabase;
  // The database file, or the folder.
  std::filesystem::path path;
  bool operator==(const NativeStore &) const = default;
};
// Reads metadata and folder listings only.
std::optional<NativeStore> detect_native_store(const std::filesystem::path &path);
// Every workspace of the store, merged; a workspace that fails is a skipped line when others
// import.
ImportAnswer import_native_store(const NativeStore &store, const ImportOptions &options);
// The store at `path`, or a message when it is none.
ImportAnswer import_native_store(const std::filesystem::path &path, const ImportOptions &options);

} // namespace selvor::importing
