/*
 * Builds the report side of an ImportResult and finds template placeholders that sending would
 * leave unexpanded. Warnings and skipped items share the `issues` vector in the order they are
 * added, and the counting functions work their totals out from the stored vectors on each call, so
 * no cached count has to be kept in step. A script translation leaves a tally and, when something
 * needs attention, warnings beside it. The placeholder search goes down the collection tree to the
 * requests, scans their text fields and gathers the names in one vector, which ends up sorted in a
 * single warning.
 */
#include "domain/import/import_result.h"

#include "domain/import/import_walk.h"

#include "domain/template/template.h"
#include "domain/text/blank.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace selvor::importing {
namespace {

struct SourceText {
  std::string_view name;
  std::string_view label;
};

// Indexed by the enumerator's value, so the rows must stand in the order of ImportSource: OpenApi
// is the sixth enumerator, has the value 5 and picks the sixth row. An enumerator added in the
// middle needs its row at the same place. The last row doubles as the fallback of source_text.
constexpr std::array<SourceText, 9> source_texts{{
    {"PostmanCollection", "Postman collection"},
    {"PostmanEnvironment", "Postman environment"},
    {"BrunoCollection", "Bruno collection"},
    {"BrunoEnvironment", "Bruno environment"},
    {"BrunoFolder", "Bruno collection folder"},
    {"OpenApi", "OpenAPI specification"},
    {"YaakWorkspace", "Yaak workspace"},
    {"Insomnia", "Insomnia"},
    {"Unrecognized", "Import"},
}};

// The returned reference, and the views taken from it, point into a constant table of string
// literals, so callers may keep them for the whole run.
const SourceText &source_text(ImportSource source) {
  const auto at = static_cast<std::size_t>(source);
  // A value past the table, such as one cast from a bad integer, gets the last row
  // ("Unrecognized", shown as "Import") instead of reading out of bounds.
  return source_texts[at < source_texts.size() ? at : source_texts.size() - 1];
}

// A placeholder the sender leaves as written: a "$" name that is neither a date form nor a
// dynamic value it expands, or a read of the process environment.
bool is_unresolved_placeholder(std::string_view inner) {
  if (inner.starts_with("process.env."))
    return true;
  // An ordinary name such as "host" is not reported here, whether or not some variable defines it.
  if (!inner.starts_with('$'))
    return false;
  const PlaceholderKind kind = parse_placeholder(inner).kind;
  return kind != PlaceholderKind::Date && kind != PlaceholderKind::Now &&
         kind != PlaceholderKind::Dynamic;
}

void scan_text(std::string_view text, std::vector<std::string> &names) {
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos)
      return;
    // An opening pair without a closing one ends the scan, since no later placeholder could be
    // closed either.
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos)
      return;
    // For "{{ab}}" `open` is 0 and `close` is 4, which leaves a length of 2. "{{}}" gives an empty
    // text, which counts as resolved.
    const std::string_view inner = trim_unicode(text.substr(open + 2, close - open - 2));
    if (is_unresolved_placeholder(inner) &&
        std::find(names.begin(), names.end(), inner) == names.end())
      names.emplace_back(inner);
    at = close + 2;
  }
}

// A template because the row types differ; a row needs only `key` and `value`. An enabled flag is
// not looked at, so rows that are switched off are scanned too.
template <typename Rows> void scan_rows(const Rows &rows, std::vector<std::string> &names) {
  for (const auto &row : rows) {
    scan_text(row.key, names);
    scan_text(row.value, names);
  }
}

// Scans the fields whatever body mode or auth type the request uses, so a placeholder in a field
// not in use is reported as well. A text field added to the records is covered only once it is
// listed here.
void scan_request(const RequestState &r, std::vector<std::string> &names) {
  for (const std::string *text : {&r.url, &r.body, &r.graphql.query, &r.graphql.variables})
    scan_text(*text, names);
  scan_rows(r.params, names);
  scan_rows(r.path_params, names);
  scan_rows(r.headers, names);
  scan_rows(r.form_params, names);
  scan_rows(r.multipart_params, names);
  const AuthState &a = r.auth;
  const OAuth2State &o = a.oauth2;
  for (const std::string *text : {&a.username,
                                  &a.password,
                                  &a.token,
                                  &a.api_key_name,
                                  &a.api_key_value,
                                  &o.authorize_url,
                                  &o.access_token_url,
                                  &o.client_id,
                                  &o.client_secret,
                                  &o.redirect_uri,
                                  &o.scope,
                                  &o.state,
                                  &a.aws_access_key,
                                  &a.aws_secret_key,
                                  &a.aws_session_token,
                                  &a.aws_region,
                                  &a.aws_service,
                                  &a.oauth1_consumer_key,
                                  &a.oauth1_consumer_secret,
                                  &a.oauth1_token,
                                  &a.oauth1_token_secret,
                                  &a.oauth1_realm})
    scan_text(*text, names);
}

} // namespace

std::string_view import_source_label(ImportSource source) { return source_text(source).label; }

std::string_view import_source_name(ImportSource source) { return source_text(source).name; }

ImportResult empty_import_result(ImportSource source) {
  ImportResult result;
  result.source = source;
  return result;
}

void add_warning(ImportResult &result, std::string subject, std::string message) {
  // The braces fill ImportIssue by position: subject, message, kind. Reordering its two string
  // fields would still compile and swap the texts.
  result.issues.push_back({std::move(subject), std::move(message), ImportIssueKind::Warning});
}

void add_skipped(ImportResult &result, std::string subject, std::string message) {
  result.issues.push_back({std::move(subject), std::move(message), ImportIssueKind::Skipped});
}

std::size_t import_issue_count(const ImportResult &result, ImportIssueKind kind) {
  return static_cast<std::size_t>(std::count_if(result.issues.begin(), result.issues.end(),
                                                [&](const auto &i) { return i.kind == kind; }));
}

std::uint64_t import_script_count(const ImportResult &result) {
  std::uint64_t total = 0;
  for (const auto &tally : result.script_tallies)
    total += tally.scripts;
  return total;
}

// Sums the tallies' figures, which can be higher than the translator's line counts because
// record_script_translation raises them to the number of notes.
std::uint64_t import_attention_count(const ImportResult &result) {
  std::uint64_t total = 0;
  for (const auto &tally : result.script_tallies)
    total += tally.attention_lines;
  return total;
}

void record_script_translation(const std::vector<std::string> &path_segments, std::uint64_t scripts,
                               std::uint64_t attention_lines, std::vector<std::string> notes,
                               ImportResult &result) {
  // With no scripts the notes are dropped too, and no tally is left.
  if (scripts == 0)
    return;
  const std::string path = joined_path(path_segments);
  // The tally takes the larger of the two figures, so notes without counted lines still show up: 0
  // lines with 2 notes store 2, and 3 lines with 1 note store 3.
  result.script_tallies.push_back(
      {path, scripts, std::max<std::uint64_t>(attention_lines, notes.size())});
  // The tally is already stored here, so scripts that translated without remarks count in the
  // totals but add no line to the report.
  if (attention_lines == 0 && notes.empty())
    return;
  add_warning(result, path,
              attention_lines != 0
                  ? fmt::format("{} script(s) translated, {} line(s) need attention", scripts,
                                attention_lines)
                  : fmt::format("{} script(s) translated to Scrivel", scripts));
  // `notes` is this function's own copy, so its strings can be moved out; each becomes a warning
  // after the summary line.
  for (std::string &note : notes)
    add_warning(result, path, std::move(note));
}

void collect_unresolved_dynamic_variables(const std::vector<CollectionNode> &nodes,
                                          std::vector<std::string> &names) {
  // Folders are entered recursively with the same `names`, so a name met in several requests of
  // the tree is kept once. A folder adds nothing of its own.
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      collect_unresolved_dynamic_variables(folder->children, names);
    else
      scan_request(std::get<RequestItem>(node).request, names);
  }
}

void report_unresolved_dynamic_variables(const std::vector<CollectionNode> &nodes,
                                         std::string_view subject, ImportResult &result) {
  std::vector<std::string> names;
  collect_unresolved_dynamic_variables(nodes, names);
  if (names.empty())
    return;
  // Sorting makes the warning's text independent of the order of requests in the tree.
  std::sort(names.begin(), names.end());
  add_warning(result, std::string(subject),
              fmt::format("{} not resolved by Selvor: {} — these arrive verbatim and will be sent "
                          "as written, so replace them with an environment variable if the value "
                          "matters",
                          names.size() == 1 ? "1 dynamic variable" : "Dynamic variables",
                          fmt::join(names, ", ")));
}

} // namespace selvor::importing
