#pragma once

#include "domain/records/environment.h"
#include "domain/records/library_collection.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// What an import read. The detection of a file yields every value but `BrunoFolder`.
enum class ImportSource : std::uint8_t {
  PostmanCollection,
  PostmanEnvironment,
  BrunoCollection,
  BrunoEnvironment,
  BrunoFolder,
  OpenApi,
  YaakWorkspace,
  Insomnia,
  Unrecognized,
};
// The same enumeration under the name the import pipeline uses.
using ImportKind = ImportSource;

// The text the import panel shows for a source.
std::string_view import_source_label(ImportSource source);
// The enumerator's own name ("PostmanCollection"), for the probe's output.
std::string_view import_source_name(ImportSource source);

enum class ImportIssueKind : std::uint8_t { Warning, Skipped };

// One line of the report.
struct ImportIssue {
  // The item's path or name, a collection name or a file path; may be empty.
  std::string subject;
  std::string message;
  ImportIssueKind kind = ImportIssueKind::Warning;
  bool operator==(const ImportIssue &) const = default;
};

struct ScriptTranslationTally {
  // Folder names and the item's own name joined with " / ".
  std::string path;
  std::uint64_t scripts = 0;
  std::uint64_t attention_lines = 0;
  bool operator==(const ScriptTranslationTally &) const = default;
};

// What every importer returns; the pipeline takes it over whole.
struct ImportResult {
  std::vector<LibraryCollection> collections;
  std::vector<Environment> environments;
  std::vector<ImportIssue> issues;
  std::vector<ScriptTranslationTally> script_tallies;
  // The global tier; only a globals file sets it.
  std::optional<Environment> globals;
  std::uint64_t request_count = 0;
  ImportSource source = ImportSource::Unrecognized;
  // By item id, the name a folder or request had on the source's disk (a Bruno folder's
  // directories and `.bru` files, suffix dropped): the collection folder keeps them, as the
  // source's scripts name requests by their files.
  std::map<std::string, std::string> file_names;
  bool operator==(const ImportResult &) const = default;
};

// The empty result of one importer.
ImportResult empty_import_result(ImportSource source);

void add_warning(ImportResult &result, std::string subject, std::string message);
void add_skipped(ImportResult &result, std::string subject, std::string message);
// Lines of that kind, as the panel counts them for its tabs.
std::size_t import_issue_count(const ImportResult &result, ImportIssueKind kind);
// Scripts and attention lines over every tally.
std::uint64_t import_script_count(const ImportResult &result);
std::uint64_t import_attention_count(const ImportResult &result);

// Records what the translator said of one item's scripts: a tally, and report lines when
// something needs attention. Nothing at all when there were no scripts.
void record_script_translation(const std::vector<std::string> &path_segments, std::uint64_t scripts,
                               std::uint64_t attention_lines, std::vector<std::string> notes,
                               ImportResult &result);

// Placeholders that sending would leave as written ("$" names the system does not expand,
// "process.env." reads), appended to `names` without repeats, in the order met.
void collect_unresolved_dynamic_variables(const std::vector<CollectionNode> &nodes,
                                          std::vector<std::string> &names);
// One warning under `subject` listing them, sorted; nothing when there are none.
void report_unresolved_dynamic_variables(const std::vector<CollectionNode> &nodes,
                                         std::string_view subject, ImportResult &result);

} // namespace selvor::importing
