/*
 * Builds a real SQLite file for tests: YaakStore creates it in WAL mode and loads the table
 * definitions, and `fill` adds the rows through it. The lifetime of the store decides what a
 * reader meets, since closing it moves the rows from the log into the main file. The rows are
 * picked for their edge cases, such as a blank name, a header text that does not parse and
 * deletion dates.
 */
#pragma once

// A Yaak database of four workspaces, written as Yaak keeps it.

#include "domain/text/base64.h"
#include "support/process.h"
#include "tests/domain/import/yaak/yaak_sealed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace yaak_test {

namespace fs = std::filesystem;

// A database as Yaak keeps it: WAL journal, with the writer left open so that the rows stay in
// the log, as they do while Yaak runs.
class YaakStore {
public:
  explicit YaakStore(const fs::path &path) : path_(path) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // Has to run before the tables are made: with automatic checkpoints off, what is written
    // afterwards stays in the log until the connection closes.
    exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    exec(support::read_text_file(fs::path(SELVOR_FIXTURES_DIR) / "onboarding/yaak_tables.sql"));
  }
  ~YaakStore() { close(); }
  void exec(const std::string &sql) {
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << "\n"
        << sql;
    // SQLite allocated the message, so SQLite must free it; null is allowed.
    sqlite3_free(error);
  }
  // Clearing the pointer lets the destructor call this again without closing twice.
  void close() {
    if (db_)
      sqlite3_close(db_);
    db_ = nullptr;
  }
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
  sqlite3 *db_ = nullptr;
};

inline const selvor::importing::YaakWorkspaceKey key = key_of(5);

inline void fill(YaakStore &store) {
  // Sealed with the shared `key`, so an import of wk_1 can tell that key from another.
  const std::string challenge = selvor::base64_standard(sealed(key, "challenge"));
  store.exec("INSERT INTO workspaces (id, name, encryption_key_challenge, headers, "
             "setting_follow_redirects) VALUES ('wk_1', 'Alpha', '" +
             challenge +
             "', '[{\"name\":\"X-A\",\"value\":\"1\",\"enabled\":true}]', 0);"
             "INSERT INTO workspaces (id, name, headers) VALUES ('wk_2', '   ', '{not json');"
             "INSERT INTO workspaces (id, name) VALUES ('wk_3', 'Beta');"
             "INSERT INTO workspaces (id, name, deleted_at) VALUES ('wk_4', 'Gone', "
             "'2024-01-01');"
             "INSERT INTO workspace_metas (id, workspace_id, encryption_key) VALUES "
             "('wm_1', 'wk_1', 'sealed-key'), ('wm_3', 'wk_3', '   ');"
             "INSERT INTO http_requests (id, workspace_id, name, url) VALUES "
             "('rq_1', 'wk_1', 'One', 'https://example.test/one'),"
             "('rq_3', 'wk_3', 'Three', 'https://example.test/three');"
             "INSERT INTO http_requests (id, workspace_id, name, url, deleted_at) VALUES "
             "('rq_x', 'wk_3', 'Old', 'https://example.test/old', '2024-01-01');"
             "INSERT INTO grpc_requests (id, workspace_id, name, url) VALUES "
             "('gr_1', 'wk_1', 'G1', 'grpc://a'), ('gr_2', 'wk_1', 'G2', 'grpc://b');");
}

} // namespace yaak_test
