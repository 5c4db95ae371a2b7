// History entries and favorites read back from their files: the metadata checks, each with
// its message after the path, and the name a snapshot without one takes from its file name.
#include "core/storage/tree_read/request_snapshots.h"
#include "domain/persistence/request_file_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

RequestState sample_request() {
  RequestState r;
  r.method = "POST";
  r.url = "https://api.test/users/7";
  r.headers.push_back({"X-Trace", "t1", "", true});
  r.body_mode = BodyMode::raw;
  r.raw_format = RawFormat::json;
  r.body = "{\"n\": 1}";
  return r;
}

// The file the application writes for a snapshot of this kind.
std::string written_snapshot(std::string_view kind) {
  persistence::TreeWritePlan plan;
  persistence::RequestFileMeta meta;
  meta.kind = std::string(kind);
  meta.id = "s1";
  meta.time_ms = 1700000000000;
  meta.response_id = "r1";
  const fs::path path = fs::path("/nowhere") / "get-user--s1.yml";
  persistence::write_request_file(plan, path, "Get user", AuthState{}, meta, false,
                                  sample_request());
  EXPECT_EQ(plan.writes.size(), 1u);
  return plan.writes.empty() ? std::string() : plan.writes.begin()->second;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in\n" << text;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

std::string without_line(const std::string &text, std::string_view starting) {
  std::string out;
  std::size_t begin = 0;
  bool found = false;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + begin, end - begin);
    if (line.find_first_not_of(' ') != std::string_view::npos &&
        line.substr(line.find_first_not_of(' ')).starts_with(starting))
      found = true;
    else
      out.append(line);
    begin = end;
  }
  EXPECT_TRUE(found) << starting << " in\n" << text;
  return out;
}

std::string without_metadata(const std::string &text) {
  const auto at = text.find("extensions:");
  EXPECT_NE(at, std::string::npos) << text;
  return text.substr(0, at);
}

TEST(RequestSnapshots, EachCheckRefusesWithItsMessage) {
  const std::string history = written_snapshot("history");
  const std::string favorite = written_snapshot("favorite");
  struct Case {
    const char *what;
    std::string text;
    const char *kind;
    // After the path and ": "; empty when the file reads.
    std::string message;
  };
  const Case cases[] = {
      {"a history entry as written", history, "history", ""},
      {"a favorite as written", favorite, "favorite", ""},
      {"no metadata", without_metadata(history), "history", "has no Selvor metadata"},
      {"metadata that is no mapping", replaced(history, "  selvor:", "  selvor: 5\n  other:"),
       "history", "invalid type: integer `5`, expected struct SnapshotExtension"},
      {"empty metadata", without_metadata(history) + "extensions:\n  selvor:\n", "history",
       "missing field `kind`"},
      {"extensions that are no mapping", without_metadata(history) + "extensions: [1]\n", "history",
       "has no Selvor metadata"},
      {"another kind", history, "favorite", "contains history metadata, expected favorite"},
      {"another kind the other way", favorite, "history",
       "contains favorite metadata, expected history"},
      {"a later schema", replaced(history, "schema_version: 1", "schema_version: 2"), "history",
       "uses unsupported schema version 2"},
      {"not an HTTP request", replaced(history, "type: http", "type: graphql"), "history",
       "is not an HTTP request"},
      {"an edited history entry",
       replaced(history, "https://api.test/users/7", "https://api.test/users/8"), "history",
       "has an invalid request fingerprint"},
      {"an edited favorite",
       replaced(favorite, "https://api.test/users/7", "https://api.test/users/8"), "favorite", ""},
      {"an edited history entry without a fingerprint",
       without_line(replaced(history, "https://api.test/users/7", "https://api.test/users/8"),
                    "request_fingerprint:"),
       "history", ""},
      {"a history entry with only a saved time", replaced(history, "sent_at_ms:", "saved_at_ms:"),
       "history", "has no timestamp"},
      {"a favorite with only a sent time", replaced(favorite, "saved_at_ms:", "sent_at_ms:"),
       "favorite", "has no timestamp"},
      {"a key given twice", replaced(history, "  selvor:\n", "  selvor:\n    id: x\n"), "history",
       "duplicate entry with key \"id\""},
      {"text that is no YAML", "info: [\n", "history", "did not find expected"},
  };
  support::TempDir dir;
  const fs::path path = dir.path() / "get-user--s1.yml";
  for (const Case &c : cases) {
    support::write_text_file(path, c.text);
    auto item = storage::read_request_snapshot(path, c.kind);
    if (c.message.empty()) {
      ASSERT_TRUE(item) << c.what << ": " << item.error().message << "\n" << c.text;
      EXPECT_EQ(item->id, "s1") << c.what;
      EXPECT_EQ(item->name, "Get user") << c.what;
      EXPECT_EQ(item->response_id, std::optional<std::string>("r1")) << c.what;
      EXPECT_EQ(item->saved_at_ms, 1700000000000u) << c.what;
      continue;
    }
    ASSERT_FALSE(item) << c.what << "\n" << c.text;
    const std::string prefix = path.string() + ": ";
    EXPECT_TRUE(item.error().message.starts_with(prefix + c.message))
        << c.what << ": " << item.error().message;
  }
  // A file that cannot be read is no snapshot either; nothing is made up for it.
  EXPECT_FALSE(storage::read_request_snapshot(dir.path() / "missing.yml", "history"));
}

// A snapshot without a name takes it from its file name: the part before "--", hyphens read
// as spaces; one written with a name keeps it, even an empty one.
TEST(RequestSnapshots, ANameMissingFromTheFileComesFromItsFileName) {
  const std::string unnamed = without_line(written_snapshot("favorite"), "name: Get user");
  struct Case {
    const char *file;
    std::string text;
    const char *name;
  };
  const Case cases[] = {
      {"get-user-by-id--3f2a.yml", unnamed, "get user by id"},
      {"users.yml", unnamed, "Request"},
      {"--3f2a.yml", unnamed, "Request"},
      {"- -  --3f2a.yml", unnamed, "Request"},
      {"-a--b--c.yml", unnamed, " a"},
      {"v1.2-list--x.yml", unnamed, "v1.2 list"},
      {"named--3f2a.yml", replaced(unnamed, "info:\n", "info:\n  name: \"\"\n"), ""},
      {"named--3f2a.yml", replaced(unnamed, "info:\n", "info:\n  name: \"  \"\n"), "  "},
  };
  support::TempDir dir;
  for (const Case &c : cases) {
    const fs::path path = dir.path() / c.file;
    support::write_text_file(path, c.text);
    auto item = storage::read_request_snapshot(path, "favorite");
    ASSERT_TRUE(item) << c.file << ": " << item.error().message << "\n" << c.text;
    EXPECT_EQ(item->name, c.name) << c.file;
    fs::remove(path);
  }
  const struct {
    fs::path path;
    const char *name;
  } names[] = {
      {"", "Request"},   {"dir/", "Request"},   {".yml", "Request"},
      {"..", "Request"}, {"a--b.tar.yml", "a"}, {std::string("bad\xff--x.yml"), "Request"},
  };
  for (const auto &n : names)
    EXPECT_EQ(storage::name_from_snapshot_file(n.path), n.name) << n.path;
}

} // namespace
