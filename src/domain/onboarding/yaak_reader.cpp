/*
 * Reads workspaces out of Yaak's SQLite database and hands them to the Yaak importer as if they
 * came from a JSON export. YaakDatabase::open copies the database and its log into a scratch
 * folder, folds the log in, reopens the copy read-only and checks it; queries then run on that
 * snapshot, not on Yaak's own file. Rows become JSON objects in rows_as_json, export_workspace
 * gathers them by table, and import_yaak_workspace adds the key handling. SQLite is loaded at run
 * time, so yaak_sqlite_calls must have succeeded before another helper uses yaak_sqlite.
 */
#include "base/try.h"
#include "domain/import/yaak/yaak_export.h"
#include "domain/json/reader.h"
#include "domain/json/utf8.h"
#include "domain/onboarding/discover.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "domain/url/percent_encoding.h"
#include "platform/shared_library.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

// Columns whose integers become true or false in the JSON. Four of these names are also in
// json_columns; the type SQLite reports for the stored value decides which list counts, so an
// integer 1 becomes true while text is parsed as JSON.
constexpr std::array<std::string_view, 5> boolean_columns{
    "public", "setting_send_cookies", "setting_store_cookies", "setting_follow_redirects",
    "setting_validate_certificates"};
// Columns whose text is itself JSON and is parsed in place. Names here are the database's
// snake_case ones, not the camelCase keys of the output.
constexpr std::array<std::string_view, 13> json_columns{"body",
                                                        "headers",
                                                        "metadata",
                                                        "variables",
                                                        "authentication",
                                                        "url_parameters",
                                                        "setting_send_cookies",
                                                        "setting_store_cookies",
                                                        "setting_dns_overrides",
                                                        "setting_request_timeout",
                                                        "setting_follow_redirects",
                                                        "setting_request_message_size",
                                                        "setting_validate_certificates"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N> &names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// SQLite's calls, from the library opened with the first Yaak database rather than at start.
struct YaakSqlite {
  // decltype takes each signature from sqlite3.h without using the function, so the types match
  // the header and no link to the library is needed.
  decltype(&::sqlite3_bind_parameter_count) bind_parameter_count;
  decltype(&::sqlite3_bind_text) bind_text;
  decltype(&::sqlite3_busy_timeout) busy_timeout;
  decltype(&::sqlite3_close_v2) close_v2;
  decltype(&::sqlite3_column_bytes) column_bytes;
  decltype(&::sqlite3_column_count) column_count;
  decltype(&::sqlite3_column_double) column_double;
  decltype(&::sqlite3_column_int64) column_int64;
  decltype(&::sqlite3_column_name) column_name;
  decltype(&::sqlite3_column_text) column_text;
  decltype(&::sqlite3_column_type) column_type;
  decltype(&::sqlite3_errmsg) errmsg;
  decltype(&::sqlite3_errstr) errstr;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_extended_result_codes) extended_result_codes;
  decltype(&::sqlite3_finalize) finalize;
  decltype(&::sqlite3_free) free;
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_prepare_v2) prepare_v2;
  decltype(&::sqlite3_step) step;
};

// Hands the table out only when all calls were found; otherwise the first error in list order is
// returned. A field added to YaakSqlite needs its own bind line here, or it stays null from the
// braces that initialise q.
std::expected<YaakSqlite, Error> bind_yaak_sqlite() {
  auto library = platform::SharedLibrary::open("libsqlite3.so.0", "to read Yaak's database");
  if (!library)
    return std::unexpected(std::move(library.error()));
  YaakSqlite q{};
  for (auto bound : {library->bind(q.bind_parameter_count, "sqlite3_bind_parameter_count"),
                     library->bind(q.bind_text, "sqlite3_bind_text"),
                     library->bind(q.busy_timeout, "sqlite3_busy_timeout"),
                     library->bind(q.close_v2, "sqlite3_close_v2"),
                     library->bind(q.column_bytes, "sqlite3_column_bytes"),
                     library->bind(q.column_count, "sqlite3_column_count"),
                     library->bind(q.column_double, "sqlite3_column_double"),
                     library->bind(q.column_int64, "sqlite3_column_int64"),
                     library->bind(q.column_name, "sqlite3_column_name"),
                     library->bind(q.column_text, "sqlite3_column_text"),
                     library->bind(q.column_type, "sqlite3_column_type"),
                     library->bind(q.errmsg, "sqlite3_errmsg"),
                     library->bind(q.errstr, "sqlite3_errstr"),
                     library->bind(q.exec, "sqlite3_exec"),
                     library->bind(q.extended_result_codes, "sqlite3_extended_result_codes"),
                     library->bind(q.finalize, "sqlite3_finalize"),
                     library->bind(q.free, "sqlite3_free"),
                     library->bind(q.open_v2, "sqlite3_open_v2"),
                     library->bind(q.prepare_v2, "sqlite3_prepare_v2"),
                     library->bind(q.step, "sqlite3_step")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return q;
}

// Loads the library on the first call and keeps the outcome for the life of the process. A failure
// is kept as well, so a library installed later is noticed only after a restart.
const std::expected<YaakSqlite, Error> &yaak_sqlite_calls() {
  static const std::expected<YaakSqlite, Error> calls = bind_yaak_sqlite();
  return calls;
}

// The bound calls: reached only once a database is open, which needs them.
const YaakSqlite &yaak_sqlite() { return *yaak_sqlite_calls(); }

sqlite3 *db(void *connection) { return static_cast<sqlite3 *>(connection); }

// Owns one prepared statement and finalizes it on scope exit, including early returns. It cannot
// be copied, since two owners would finalize the same statement twice. A null statement is
// skipped.
struct Statement {
  sqlite3_stmt *stmt = nullptr;
  Statement() = default;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  ~Statement() {
    if (stmt)
      yaak_sqlite().finalize(stmt);
  }
};

// Copies the text at once, because SQLite may overwrite its message on the next call and the
// message goes away with the connection. Take it before closing.
std::string message_of(sqlite3 *connection) { return yaak_sqlite().errmsg(connection); }

// A file URI for SQLite: everything but unreserved characters and "/" percent-encoded.
std::string file_uri(const fs::path &path, std::string_view query) {
  std::string out = "file:";
  // The unsigned type matters: isalnum is undefined for negative values, and bytes above 127 must
  // print as two hex digits. "/tmp/a b?" with the query "immutable=1" becomes
  // "file:/tmp/a%20b%3F?immutable=1", so a question mark in the name cannot start the query early.
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  out += '?';
  out += query;
  return out;
}

// Used on failed opens too, because SQLite may leave a handle that needs closing even when open_v2
// reports an error.
void close(sqlite3 *connection) {
  if (connection)
    yaak_sqlite().close_v2(connection);
}

// Folds a copied log into its copied database, so that rows Yaak has not checkpointed yet are
// read, and the copy no longer needs side files.
std::expected<void, Error> fold_log(const fs::path &copy) {
  sqlite3 *connection = nullptr;
  // Writable, since folding changes the file, but without the create flag, so a missing copy is an
  // error and not a new empty database. NOMUTEX means that one connection must not be used by two
  // threads at once.
  const int rc = yaak_sqlite().open_v2(copy.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is null when SQLite could not allocate it; the text then comes from the result
    // code alone.
    std::string text = connection ? message_of(connection) : yaak_sqlite().errstr(rc);
    close(connection);
    return std::unexpected(text);
  }
  yaak_sqlite().extended_result_codes(connection, 1);
  char *error = nullptr;
  // Leaving write-ahead logging makes SQLite write the log's contents into the database file and
  // delete the side files.
  if (yaak_sqlite().exec(connection, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error) !=
      SQLITE_OK) {
    std::string text = error ? error : message_of(connection);
    // SQLite allocated this message, so its own free must release it, and only after the text was
    // copied. Freeing null does nothing.
    yaak_sqlite().free(error);
    close(connection);
    return std::unexpected(text);
  }
  close(connection);
  return {};
}

// Carries a checked snapshot from open_copy to YaakDatabase. It does not close the connection
// itself: the receiver must do so, and must keep the folder for as long as the connection is open.
struct Opened {
  ScratchFolder scratch;
  sqlite3 *connection = nullptr;
};

// The order is fixed: load SQLite, copy the files, fold the log, reopen, check. The wording of the
// errors matters as well, because YaakDatabase::open tries again only when a message begins with
// "Could not open a snapshot"; a failed copy of the database begins differently and is final.
std::expected<Opened, Error> open_copy(const fs::path &database) {
  if (const auto &calls = yaak_sqlite_calls(); !calls)
    return std::unexpected(calls.error());
  auto scratch = SELVOR_TRY(ScratchFolder::make());
  const std::string advice = "Close Yaak and scan again, or export the workspace to JSON from Yaak "
                             "and import that file.";
  auto copy = scratch.copy_in(database, "db.sqlite");
  if (!copy)
    return std::unexpected(
        fmt::format("Could not open Yaak's database ({}). {}", copy.error(), advice));
  // SQLite finds a log by adding the suffix to the database's name, so the copies must be called
  // db.sqlite-wal and db.sqlite-shm. A database without side files is normal and simply has
  // nothing to copy.
  for (const char *suffix : {"-wal", "-shm"}) {
    fs::path side = database;
    side += suffix;
    std::error_code ec;
    if (fs::is_regular_file(side, ec))
      (void)scratch.copy_in(side, std::string("db.sqlite") + suffix);
  }
  if (auto folded = fold_log(*copy); !folded)
    return std::unexpected("Could not open a snapshot of Yaak's database: " +
                           folded.error().message);

  sqlite3 *connection = nullptr;
  // With immutable=1 SQLite takes no locks and does not watch for changes. That holds here because
  // fold_log has finished and closed the copy before this open, and this connection is read-only.
  // The URI flag below is needed for the query part to be understood.
  const std::string uri = file_uri(*copy, "immutable=1");
  const int rc =
      yaak_sqlite().open_v2(uri.c_str(), &connection,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = connection ? message_of(connection) : yaak_sqlite().errstr(rc);
    close(connection);
    return std::unexpected("Could not open a snapshot of Yaak's database: " + text);
  }
  yaak_sqlite().extended_result_codes(connection, 1);
  yaak_sqlite().busy_timeout(connection, 5000);

  // Files copied one after another while Yaak writes may disagree.
  Statement check;
  std::string verdict;
  // quick_check answers with the single row "ok" when it finds nothing wrong, and otherwise with
  // rows that describe problems, so the first row is enough. If the check cannot run at all,
  // SQLite's message becomes the verdict and fails the comparison below in the same way.
  if (yaak_sqlite().prepare_v2(connection, "PRAGMA quick_check", -1, &check.stmt, nullptr) ==
          SQLITE_OK &&
      yaak_sqlite().step(check.stmt) == SQLITE_ROW) {
    const auto *text = yaak_sqlite().column_text(check.stmt, 0);
    verdict = text ? reinterpret_cast<const char *>(text) : "";
  } else {
    verdict = message_of(connection);
  }
  if (verdict != "ok") {
    // The statement has to go before its connection. Setting the pointer to null keeps the
    // destructor of check from finalizing it a second time.
    yaak_sqlite().finalize(check.stmt);
    check.stmt = nullptr;
    close(connection);
    return std::unexpected("Could not open a snapshot of Yaak's database: " + verdict);
  }
  return Opened{std::move(scratch), connection};
}

// The table name is formatted into the SQL because a parameter cannot stand for a table, so
// callers must pass fixed names and never outside text. The workspace id is bound as a parameter.
// Rows with deleted_at set are not counted.
std::uint64_t count_workspace_rows(sqlite3 *connection, std::string_view table,
                                   std::string_view workspace_id) {
  const std::string sql =
      fmt::format("SELECT count(*) FROM {} WHERE workspace_id = ?1 AND deleted_at IS NULL", table);
  Statement statement;
  // A failure at any of these steps counts as 0, so a database that lacks the gRPC or WebSocket
  // table can still be listed.
  if (yaak_sqlite().prepare_v2(connection, sql.c_str(), -1, &statement.stmt, nullptr) !=
          SQLITE_OK ||
      yaak_sqlite().bind_text(statement.stmt, 1, workspace_id.data(),
                              static_cast<int>(workspace_id.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
      yaak_sqlite().step(statement.stmt) != SQLITE_ROW)
    return 0;
  const auto count = yaak_sqlite().column_int64(statement.stmt, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

// True only if the workspace's row holds a text encryption_key that is not blank. A missing table,
// a missing row or a null key all mean not encrypted. The key text is only tested here, not
// returned.
bool workspace_encrypted(sqlite3 *connection, std::string_view workspace_id) {
  Statement statement;
  if (yaak_sqlite().prepare_v2(connection,
                               "SELECT encryption_key FROM workspace_metas WHERE workspace_id = ?1 "
                               "LIMIT 1",
                               -1, &statement.stmt, nullptr) != SQLITE_OK ||
      yaak_sqlite().bind_text(statement.stmt, 1, workspace_id.data(),
                              static_cast<int>(workspace_id.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
      yaak_sqlite().step(statement.stmt) != SQLITE_ROW ||
      yaak_sqlite().column_type(statement.stmt, 0) != SQLITE_TEXT)
    return false;
  const auto *text = reinterpret_cast<const char *>(yaak_sqlite().column_text(statement.stmt, 0));
  // Asked for after column_text, because that call may convert the value and the size has to be
  // that of the converted text.
  const auto size = static_cast<std::size_t>(yaak_sqlite().column_bytes(statement.stmt, 0));
  return text && !is_blank(std::string_view(text, size));
}

// Copies the column, since SQLite's pointer lasts only until the next step or conversion. Taking
// the length from column_bytes keeps text after an embedded zero byte. Null becomes an empty
// string, so callers that must tell the two apart check the type first.
std::string text_column(sqlite3_stmt *stmt, int column) {
  const auto *text = reinterpret_cast<const char *>(yaak_sqlite().column_text(stmt, column));
  const auto size = static_cast<std::size_t>(yaak_sqlite().column_bytes(stmt, column));
  return text ? std::string(text, size) : std::string();
}

// Picks the JSON form from the type SQLite reports for this value, not from the declared column
// type, so one column can give different forms in different rows. Null and blob columns give a
// default JsonValue.
JsonValue column_value(sqlite3_stmt *stmt, int column, std::string_view name) {
  switch (yaak_sqlite().column_type(stmt, column)) {
  case SQLITE_INTEGER: {
    const auto value = yaak_sqlite().column_int64(stmt, column);
    if (listed(boolean_columns, name))
      return JsonValue::boolean(value != 0);
    // Written from the integer's decimal digits and not through a double, so 9007199254740993
    // keeps its last digit.
    return JsonValue::number(std::to_string(value));
  }
  case SQLITE_FLOAT: {
    const double value = yaak_sqlite().column_double(stmt, column);
    // JSON has no way to write an infinity or NaN.
    if (!std::isfinite(value))
      return {};
    return JsonValue::number(fmt::format("{}", value));
  }
  case SQLITE_TEXT: {
    std::string text = url::utf8_lossy(text_column(stmt, column));
    // Text in a listed column that does not parse stays a string, so one bad value does not fail
    // the row. "[]" in headers becomes an empty array, while "[]" in name stays text.
    if (listed(json_columns, name))
      if (auto parsed = parse_json(text, JsonSyntax::strict))
        return std::move(*parsed);
    return JsonValue::string(std::move(text));
  }
  default:
    return {};
  }
}

} // namespace

// Drops underscores and uppercases the character after each run of them: "setting_dns_overrides"
// becomes "settingDnsOverrides" and "a__b" becomes "aB". A leading underscore also raises the next
// letter, so "_id" gives "Id", and a trailing one just disappears.
std::string snake_to_camel(std::string_view name) {
  std::string out;
  bool upper = false;
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] == '_') {
      upper = true;
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(name[i]);
    // At least one byte is taken even where no valid UTF-8 sequence starts, as a length of 0 would
    // keep the loop from advancing.
    const std::size_t length =
        byte < 0x80 ? 1 : std::max<std::size_t>(1, utf8_sequence_length(name.substr(i)));
    const auto piece = name.substr(i, length);
    out += upper ? unicode_upper(piece) : std::string(piece);
    upper = false;
    i += length;
  }
  return out;
}

std::vector<fs::path> yaak_data_folders() {
  return data_folders("app.yaak.desktop", "app.yaak.desktop", "yaak");
}

// The first folder in the order of yaak_data_folders that has a db.sqlite wins; later ones are not
// looked at.
std::optional<fs::path> find_yaak_database() {
  for (const auto &folder : yaak_data_folders()) {
    std::error_code ec;
    if (fs::is_regular_file(folder / "db.sqlite", ec))
      return folder / "db.sqlite";
  }
  return std::nullopt;
}

// A database on disk is enough to count as found, even without the program, because the import
// needs only the data. The program is looked for only when there is no database.
InstallProbe detect_yaak_installation() {
  if (auto database = find_yaak_database())
    return {true, fmt::format("Found Yaak data at {}", url::utf8_lossy(database->string()))};
  return installed_probe(yaak_tool());
}

std::expected<YaakDatabase, Error> YaakDatabase::open(const fs::path &database) {
  // Once more when the copy came out torn: Yaak may have written between our copies.
  for (int attempt = 0;; ++attempt) {
    auto opened = open_copy(database);
    if (opened)
      return YaakDatabase(std::move(opened->scratch), opened->connection);
    // Attempt 0 may be followed by one more with fresh copies, and attempt 1 is the last. Other
    // errors, such as a missing SQLite library, return at once because a new copy would not help.
    if (attempt == 1 || !opened.error().message.starts_with("Could not open a snapshot"))
      return std::unexpected(opened.error());
  }
}

YaakDatabase::YaakDatabase(YaakDatabase &&other) noexcept
    : scratch_(std::move(other.scratch_)), connection_(other.connection_) {
  // Only one object may close the connection; close skips the null left behind here.
  other.connection_ = nullptr;
}

// The body runs before the members are destroyed, so the connection is closed before scratch_
// deletes the folder with the database file.
YaakDatabase::~YaakDatabase() { close(db(connection_)); }

// Lists the workspaces not marked as deleted, ordered by name, with counts taken by separate
// queries on the same connection. An error while reading fails the whole list, so callers do not
// get a partial one.
std::expected<std::vector<YaakWorkspaceSummary>, Error> YaakDatabase::list_workspaces() const {
  sqlite3 *connection = db(connection_);
  Statement statement;
  if (yaak_sqlite().prepare_v2(
          connection, "SELECT id, name FROM workspaces WHERE deleted_at IS NULL ORDER BY name", -1,
          &statement.stmt, nullptr) != SQLITE_OK)
    return std::unexpected("Unrecognized Yaak database: " + message_of(connection));
  std::vector<YaakWorkspaceSummary> out;
  // The first flag only chooses the error text: a failure on the first step means that the query
  // did not run, a later one that a row could not be read.
  for (bool first = true;; first = false) {
    const int rc = yaak_sqlite().step(statement.stmt);
    if (rc == SQLITE_DONE)
      break;
    if (rc != SQLITE_ROW)
      return std::unexpected(
          (first ? "Could not list Yaak workspaces: " : "Could not read a Yaak workspace: ") +
          message_of(connection));
    // Tested before text_column, which would turn a null into an empty string and hide it.
    if (yaak_sqlite().column_type(statement.stmt, 0) == SQLITE_NULL ||
        yaak_sqlite().column_type(statement.stmt, 1) == SQLITE_NULL)
      return std::unexpected(std::string("Could not read a Yaak workspace: a workspace has no "
                                         "id or name"));
    YaakWorkspaceSummary summary;
    summary.id = url::utf8_lossy(text_column(statement.stmt, 0));
    const std::string name = url::utf8_lossy(text_column(statement.stmt, 1));
    summary.name = is_blank(name) ? "Untitled workspace" : name;
    summary.http_count = count_workspace_rows(connection, "http_requests", summary.id);
    summary.skipped_count = count_workspace_rows(connection, "grpc_requests", summary.id) +
                            count_workspace_rows(connection, "websocket_requests", summary.id);
    summary.encrypted = workspace_encrypted(connection, summary.id);
    summary.detail =
        fmt::format("{} {}", summary.http_count, summary.http_count == 1 ? "request" : "requests");
    if (summary.skipped_count > 0)
      summary.detail += fmt::format(" \u2022 {} gRPC/WebSocket (skipped)", summary.skipped_count);
    if (summary.encrypted)
      summary.detail += " \u2022 encryption enabled";
    out.push_back(std::move(summary));
  }
  return out;
}

// Runs a query for one workspace and returns each row as an object with camelCase keys. The SQL
// must have exactly one parameter, which receives the workspace id; any other number is refused
// before the first step. A column added to a table by Yaak appears in the output without a change
// here when the query selects all columns.
std::expected<std::vector<JsonValue>, Error>
YaakDatabase::rows_as_json(std::string_view sql, std::string_view workspace_id) const {
  sqlite3 *connection = db(connection_);
  Statement statement;
  if (yaak_sqlite().prepare_v2(connection, sql.data(), static_cast<int>(sql.size()),
                               &statement.stmt, nullptr) != SQLITE_OK)
    return std::unexpected("Unrecognized Yaak database: " + message_of(connection));
  const int columns = yaak_sqlite().column_count(statement.stmt);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(columns));
  // Names are copied once up front, since SQLite's own strings do not outlive the statement and
  // each row needs them.
  for (int i = 0; i < columns; ++i)
    names.emplace_back(yaak_sqlite().column_name(statement.stmt, i));
  if (yaak_sqlite().bind_parameter_count(statement.stmt) != 1 ||
      yaak_sqlite().bind_text(statement.stmt, 1, workspace_id.data(),
                              static_cast<int>(workspace_id.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return std::unexpected("Could not read Yaak's database: " + message_of(connection));
  std::vector<JsonValue> rows;
  while (true) {
    const int rc = yaak_sqlite().step(statement.stmt);
    if (rc == SQLITE_DONE)
      break;
    if (rc != SQLITE_ROW)
      return std::unexpected("Could not read Yaak's database: " + message_of(connection));
    std::vector<JsonMember> members;
    members.reserve(names.size());
    // The key is converted to camelCase, but column_value gets the database name because its two
    // lists are written that way.
    for (int i = 0; i < columns; ++i)
      members.push_back({snake_to_camel(names[static_cast<std::size_t>(i)]),
                         column_value(statement.stmt, i, names[static_cast<std::size_t>(i)])});
    rows.push_back(JsonValue::object(std::move(members)));
  }
  return rows;
}

// Builds a document with the layout that import_yaak_export takes, with one array of rows per
// table under "resources". Each query leaves out rows marked as deleted.
std::expected<JsonValue, Error> YaakDatabase::export_workspace(std::string_view id) const {
  struct Table {
    std::string_view key;
    std::string_view sql;
    bool optional;
  };
  // The workspaces entry must stay first, because the check after the loop looks at the front of
  // the results. The optional flag marks tables that a database may lack.
  static constexpr std::array tables{
      Table{"workspaces", "SELECT * FROM workspaces WHERE id = ?1 AND deleted_at IS NULL", false},
      Table{"environments",
            "SELECT * FROM environments WHERE workspace_id = ?1 AND deleted_at IS NULL", false},
      Table{"folders", "SELECT * FROM folders WHERE workspace_id = ?1 AND deleted_at IS NULL",
            false},
      Table{"httpRequests",
            "SELECT * FROM http_requests WHERE workspace_id = ?1 AND deleted_at IS NULL", false},
      Table{"grpcRequests",
            "SELECT * FROM grpc_requests WHERE workspace_id = ?1 AND deleted_at IS NULL", true},
      Table{"websocketRequests",
            "SELECT * FROM websocket_requests WHERE workspace_id = ?1 AND deleted_at IS NULL",
            true},
  };
  std::vector<JsonMember> resources;
  for (const auto &table : tables) {
    auto rows = rows_as_json(table.sql, id);
    if (!rows && !table.optional)
      return std::unexpected(rows.error());
    // A failed optional table still gets its key, with an empty array, so the document has the
    // same keys either way.
    resources.push_back({std::string(table.key),
                         JsonValue::array(rows ? std::move(*rows) : std::vector<JsonValue>{})});
  }
  // An unknown or deleted id is no SQL error, it just matches no row, so it has to be caught here.
  if (resources.front().value.items().empty())
    return std::unexpected(fmt::format("Workspace {} is not in this Yaak database", id));
  return JsonValue::object({{"yaakVersion", JsonValue::string("selvor-db-read")},
                            {"yaakSchema", JsonValue::number("4")},
                            {"resources", JsonValue::object(std::move(resources))}});
}

// Opens a snapshot for this one call and deletes it on return. The summaries own their text and
// stay valid; a later import has to open the database again.
std::expected<std::vector<YaakWorkspaceSummary>, Error>
list_yaak_workspaces(const fs::path &database) {
  const auto opened = SELVOR_TRY(YaakDatabase::open(database));
  return opened.list_workspaces();
}

// Exports the workspace from an open snapshot and imports it, with a key if one was given. A
// missing key and one made only of white space are treated alike: the document is imported without
// decryption by key.
selvor::importing::ImportAnswer import_yaak_workspace(const YaakDatabase &database,
                                                      std::string_view workspace_id,
                                                      std::optional<std::string_view> key_text,
                                                      const importing::ImportOptions &options) {
  const auto document = SELVOR_TRY(database.export_workspace(workspace_id));
  const auto trimmed = key_text ? trim_unicode(*key_text) : std::string_view();
  if (trimmed.empty())
    return importing::import_yaak_export(document, options);
  const auto key = SELVOR_TRY(importing::parse_yaak_workspace_key(trimmed));
  std::optional<std::string> challenge;
  // The challenge is read from the exported JSON, where the column encryption_key_challenge has
  // become encryptionKeyChallenge. If it is absent or not a string, the check runs without one.
  if (const auto *resources = document.find("resources"))
    if (const auto *workspaces = resources->find("workspaces");
        workspaces && workspaces->is_array() && !workspaces->items().empty())
      if (const auto *value = workspaces->items().front().find("encryptionKeyChallenge");
          value && value->is_string())
        challenge = value->text();
  const auto check = importing::check_yaak_key(key, challenge);
  // Only a key found to be wrong stops the import. Any other outcome travels on with the key, so
  // that the importer knows how far it was checked.
  if (check == importing::YaakKeyCheck::wrong)
    return std::unexpected(std::string("Incorrect workspace key \u2014 copy it from Yaak's "
                                       "Workspace Settings \u2192 Encryption \u2192 Reveal Key"));
  return importing::import_yaak_export_with_key(document, importing::YaakKeyGiven{key, check});
} // namespace selvor::onboarding

} // namespace selvor::onboarding
