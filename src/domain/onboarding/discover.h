#pragma once

// The readers of other API clients' data on this machine: where each keeps it, whether it is
// installed, what its store holds, and one workspace as that client's own export document.
// Everything here only reads the other client's files; copies it needs go into a private
// scratch folder that is removed when the operation ends.

#include "base/error.h"
#include "domain/import/import_file.h"
#include "domain/json/value.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::onboarding {

// ---- Installed programs -------------------------------------------------------------------

struct InstallProbe {
  bool found = false;
  // One sentence for the user; present exactly when `found`.
  std::optional<std::string> detail;
  bool operator==(const InstallProbe &) const = default;
};

struct ClientToolSpec {
  std::string_view display_name;
  std::vector<std::string_view> command_names;
  std::vector<std::string_view> install_folder_names;
  std::vector<std::string_view> desktop_ids;
  std::vector<std::string_view> package_names;
  std::optional<std::string_view> extra_package_name;
};

const ClientToolSpec &yaak_tool();
const ClientToolSpec &bruno_tool();
const ClientToolSpec &postman_tool();
const ClientToolSpec &insomnia_tool();

struct ToolSearchRoots {
  std::vector<std::filesystem::path> command_folders;
  std::vector<std::filesystem::path> application_folders;
  std::vector<std::filesystem::path> package_folders;
  std::vector<std::filesystem::path> loose_file_folders;
};

// PATH, the home's launcher folders, /opt, /usr/lib, desktop-entry, Flatpak and Snap folders.
ToolSearchRoots tool_search_roots();
// The sentence of the first hit; launchers count only when they are executable.
std::optional<std::string> search_tool_roots(const ClientToolSpec &spec,
                                             const ToolSearchRoots &roots);
std::optional<std::string> find_installed_tools(const ClientToolSpec &spec);
// The probe's answer when the client's own data was not found.
InstallProbe installed_probe(const ClientToolSpec &spec);

// ---- Where clients keep their data -----------------------------------------------------------

// Folders under the user's configuration homes that exist, in order and without repeats
// (compared after resolving links): XDG_CONFIG_HOME (when absolute), ~/.config, then the
// Flatpak and Snap homes of the client.
std::vector<std::filesystem::path>
config_folders(std::string_view name, std::string_view flatpak_id, std::string_view snap_name);
// The same under the data homes: XDG_DATA_HOME (when absolute), ~/.local/share, Flatpak, Snap.
std::vector<std::filesystem::path> data_folders(std::string_view name, std::string_view flatpak_id,
                                                std::string_view snap_name);

// A folder only this process can enter, removed with everything in it when the object goes.
// Copies of other clients' files (which may hold their secrets) are made only here.
class ScratchFolder {
public:
  static std::expected<ScratchFolder, Error> make();
  // The process's own folder that the operations' folders are made in.
  static std::optional<std::filesystem::path> process_root();
  ScratchFolder(ScratchFolder &&other) noexcept;
  ScratchFolder &operator=(ScratchFolder &&) = delete;
  ScratchFolder(const ScratchFolder &) = delete;
  ~ScratchFolder();

  const std::filesystem::path &path() const { return path_; }
  // A private copy (mode 0600, never through a link) of `source` named `name`.
  std::expected<std::filesystem::path, Error> copy_in(const std::filesystem::path &source,
                                                      std::string_view name) const;

private:
  explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// A regular file or a folder there (links followed), false for anything that cannot be told.
bool is_plain_file(const std::filesystem::path &path);
bool is_folder_path(const std::filesystem::path &path);
// The folder's entries in path order; none when it cannot be listed.
std::vector<std::filesystem::path> sorted_folder_entries(const std::filesystem::path &folder);

// The file's bytes when it is a regular file of at most `limit` bytes holding valid UTF-8.
std::optional<std::string> read_small_text_file(const std::filesystem::path &path,
                                                std::uintmax_t limit = 1'048'576);

// ---- Yaak ------------------------------------------------------------------------------------

struct YaakWorkspaceSummary {
  std::string id;
  std::string name;
  std::string detail;
  std::uint64_t http_count = 0;
  std::uint64_t skipped_count = 0;
  bool encrypted = false;
  bool operator==(const YaakWorkspaceSummary &) const = default;
};

std::vector<std::filesystem::path> yaak_data_folders();
std::optional<std::filesystem::path> find_yaak_database();
InstallProbe detect_yaak_installation();

// Yaak's database opened as a private copy: the database with its log, folded and checked.
class YaakDatabase {
public:
  static std::expected<YaakDatabase, Error> open(const std::filesystem::path &database);
  YaakDatabase(YaakDatabase &&other) noexcept;
  YaakDatabase &operator=(YaakDatabase &&) = delete;
  ~YaakDatabase();

  std::expected<std::vector<YaakWorkspaceSummary>, Error> list_workspaces() const;
  // The workspace as a Yaak export document.
  std::expected<JsonValue, Error> export_workspace(std::string_view workspace_id) const;
  std::expected<std::vector<JsonValue>, Error> rows_as_json(std::string_view sql,
                                                            std::string_view workspace_id) const;

private:
  YaakDatabase(ScratchFolder scratch, void *connection)
      : scratch_(std::move(scratch)), connection_(connection) {}
  ScratchFolder scratch_;
  void *connection_ = nullptr;
};

std::expected<std::vector<YaakWorkspaceSummary>, Error>
list_yaak_workspaces(const std::filesystem::path &database);
// One workspace through the Yaak importer; a key text, when not blank, is checked against the
// workspace's challenge first.
selvor::importing::ImportAnswer import_yaak_workspace(const YaakDatabase &database,
                                                      std::string_view workspace_id,
                                                      std::optional<std::string_view> key_text,
                                                      const importing::ImportOptions &options);
// "workspace_id" as "workspaceId".
std::string snake_to_camel(std::string_view name);

// ---- Bruno -----------------------------------------------------------------------------------

enum class BrunoCandidateOrigin : std::uint8_t { recently_opened, workspace, default_folder };
enum class BrunoEntryKind : std::uint8_t { open_collection, bruno, missing, unusable };

struct BrunoCollectionEntry {
  BrunoEntryKind kind = BrunoEntryKind::missing;
  std::string name;
  std::filesystem::path path;
  std::string detail;
  std::uint64_t request_count = 0;
  BrunoCandidateOrigin origin = BrunoCandidateOrigin::recently_opened;
  bool operator==(const BrunoCollectionEntry &) const = default;
};

std::string_view bruno_origin_label(BrunoCandidateOrigin origin);
std::optional<std::filesystem::path> find_bruno_data_folder();
InstallProbe detect_bruno_installation();
std::vector<BrunoCollectionEntry> discover_bruno_collections(const std::filesystem::path &data);
BrunoCollectionEntry inspect_bruno_candidate(const std::filesystem::path &path,
                                             std::optional<std::string> hint,
                                             BrunoCandidateOrigin origin);
std::filesystem::path normalize_candidate_path(const std::filesystem::path &path);

// ---- Insomnia --------------------------------------------------------------------------------

// Documents by id, in byte order of the ids.
using InsomniaCollection = std::map<std::string, JsonValue>;

struct InsomniaWorkspace {
  std::string id;
  std::string name;
  std::string summary;
  std::optional<std::string> project;
  std::uint64_t request_count = 0;
  std::uint64_t skipped_count = 0;
  bool operator==(const InsomniaWorkspace &) const = default;
};

struct InsomniaScan {
  bool installed = false;
  std::optional<std::string> install_note;
  std::optional<std::filesystem::path> data_folder;
  std::vector<InsomniaWorkspace> workspaces;
  std::optional<std::string> error;
};

std::vector<std::filesystem::path> insomnia_data_folders();
InstallProbe detect_insomnia_install();
InsomniaScan scan_insomnia_store();
InsomniaCollection parse_nedb_text(std::string_view text);
std::expected<InsomniaCollection, Error>
read_insomnia_collection(const std::filesystem::path &folder, std::string_view name);
// Every collection of a data folder, read once for a listing and the exports after it; only
// the workspaces must be readable.
struct InsomniaStore {
  InsomniaCollection workspaces;
  std::map<std::string, InsomniaCollection, std::less<>> collections;
};
std::expected<InsomniaStore, Error> read_insomnia_store(const std::filesystem::path &folder);
std::expected<std::vector<InsomniaWorkspace>, Error>
list_insomnia_workspaces(const std::filesystem::path &folder);
std::vector<InsomniaWorkspace> list_insomnia_workspaces(const InsomniaStore &store);
std::expected<JsonValue, Error> build_insomnia_export(const InsomniaStore &store,
                                                      std::string_view workspace_id);
JsonValue insomnia_export_resource(const JsonValue &document, std::string_view type);
bool is_insomnia_document_folder(const std::filesystem::path &folder);

// ---- Postman ---------------------------------------------------------------------------------

enum class PostmanItemKind : std::uint8_t { Collection, Environment, History, Backup };

struct PostmanItem {
  PostmanItemKind kind = PostmanItemKind::Collection;
  std::string id;
  std::string name;
  // The file the item is read from: the file itself, the backup, the archive, or Postman's
  // data folder for its local history.
  std::filesystem::path path;
  std::string detail;
  std::uint64_t count = 0;
  // The entry of the archive at `path` that holds the item; read again at import, never
  // copied out.
  std::optional<std::string> archive_entry;
  // An environment listed from a backup: only that one is imported.
  std::optional<std::string> environment;
  // The history kept in Postman's local store under `path`.
  bool local_history = false;
  bool operator==(const PostmanItem &) const = default;
};

struct PostmanScan {
  std::vector<PostmanItem> items;
  InstallProbe installation;
};

inline constexpr std::uintmax_t postman_file_limit = 52'428'800;
inline constexpr std::size_t postman_zip_entry_limit = 10'000;
inline constexpr std::uintmax_t postman_zip_total_limit = 268'435'456;

std::optional<std::filesystem::path> find_postman_data_folder();
InstallProbe detect_postman_installation();
PostmanScan discover_postman_items();
std::optional<PostmanItem> classify_postman_file(const std::filesystem::path &path);
std::optional<PostmanItem> classify_postman_json(std::string_view path_or_name,
                                                 const JsonValue &value);
std::uint64_t count_postman_requests(const JsonValue &items);
void read_postman_zip_export(const std::filesystem::path &archive, std::vector<PostmanItem> &items);
// One entry of an archive, within the caps; none when it cannot be read.
std::optional<std::string> read_postman_zip_entry(const std::filesystem::path &archive,
                                                  std::string_view entry);

// History entries of every IndexedDB store of Postman's data folder, newest first per store.
std::vector<JsonValue> read_local_postman_history(const std::filesystem::path &data);
// The requests of a history document (a "history" array, or an array of entries).
std::vector<RequestItem> postman_history_requests(const JsonValue &value);

// A collection, environment or backup item.
selvor::importing::ImportAnswer import_postman_item(const PostmanItem &item,
                                                    const importing::ImportOptions &options);
// A history item's requests.
std::expected<std::vector<RequestItem>, Error> import_postman_history_item(const PostmanItem &item);
// The chosen items without the environments listed from a backup that is chosen too: the
// backup brings them, and a second copy would be a second environment of the same name.
std::vector<PostmanItem> without_items_a_backup_brings(std::vector<PostmanItem> items);

// ---- LevelDB ---------------------------------------------------------------------------------

// Every serialised object still present in the folder's log and table files, stale copies
// included, in file and block order.
std::vector<JsonValue> read_leveldb_objects(const std::filesystem::path &folder);
std::vector<std::string> read_leveldb_log_records(std::string_view bytes);
std::vector<std::string> read_leveldb_table_blocks(std::string_view bytes);
std::optional<std::string> snappy_decompress(std::string_view bytes);

} // namespace selvor::onboarding
