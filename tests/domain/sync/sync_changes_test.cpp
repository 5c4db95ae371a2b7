#include "domain/sync/sync_changes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace selvor {
namespace {

using C = SyncCategory;
using K = SyncChangeKind;

TEST(SyncChanges, PathsAreClassifiedByWhereTheyLie) {
  struct Case {
    std::string path;
    std::optional<SyncPathClass> expected;
  } cases[] = {
      {"history/get-a--h1.json", SyncPathClass{C::history_entry, "get-a"}},
      {"favorites/f--1.yml", SyncPathClass{C::favorite, "f"}},
      {"environments/staging--e1.yml", SyncPathClass{C::environment, "staging"}},
      {"collections/api--c1/environments/dev--e2.yml", SyncPathClass{C::environment, "dev"}},
      {"collections/api--c1/users--d1/folder.yml", SyncPathClass{C::folder, "users"}},
      {"collections/api--c1/opencollection.yml", SyncPathClass{C::collection, "api"}},
      {"collections/api--c1/get-user--a1.yml", SyncPathClass{C::request, "get-user"}},
      {"collections/api--c1/a/b/environments/x--1.yml", SyncPathClass{C::request, "x"}},
      {"workspace.json", SyncPathClass{C::settings, std::nullopt}},
      {"selvor.json", SyncPathClass{C::settings, std::nullopt}},
      {"encryption.json", SyncPathClass{C::environment, std::nullopt}},
      {"globals.yml", SyncPathClass{C::environment, std::nullopt}},
      {"notes/readme.md", SyncPathClass{C::other_file, std::nullopt}},
      {"--x.yml", SyncPathClass{C::other_file, std::nullopt}},
      {"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(classify_sync_path(c.path), c.expected) << c.path;
}

TEST(SyncChanges, NameStatusLinesGiveKindsAndPaths) {
  struct Case {
    std::string line;
    std::optional<SyncChange> expected;
  } cases[] = {
      {"A\tcollections/c--1/get--a1.yml",
       SyncChange{{}, {}, "get", "collections/c--1/get--a1.yml", C::request, K::added}},
      {"C75\told.yml\tnotes/n--2.yml",
       SyncChange{{}, {}, "n", "notes/n--2.yml", C::other_file, K::added}},
      {"T\thistory/h--1.json",
       SyncChange{{}, {}, "h", "history/h--1.json", C::history_entry, K::updated}},
      {"D\tfavorites/f--1.yml",
       SyncChange{{}, {}, "f", "favorites/f--1.yml", C::favorite, K::removed}},
      {"R100\tcollections/c--1/old--a.yml\tcollections/c--1/new--a.yml",
       SyncChange{"collections/c--1/old--a.yml", "old", "new", "collections/c--1/new--a.yml",
                  C::request, K::renamed}},
      {"X\tpath", std::nullopt},
      {"M", std::nullopt},
      {"R100\tonly-old", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_name_status_line(c.line), c.expected) << c.line;
}

SyncChange change(K kind, C category, std::string path, std::optional<std::string> name = {}) {
  return SyncChange{{}, {}, std::move(name), std::move(path), category, kind};
}

TEST(SyncChanges, CommitMessagesNameWhatChanged) {
  std::vector<SyncChange> history;
  history.reserve(25);
  for (int i = 0; i < 25; ++i)
    history.push_back(change(K::added, C::history_entry, fmt::format("history/h--{:02}.json", i)));
  std::string history_body = "Added:\n";
  for (int i = 0; i < 20; ++i)
    history_body += fmt::format("  history/h--{:02}.json\n", i);
  history_body += "  \u2026 and 5 more\n";

  SyncChange renamed{"collections/c/old.yml",    std::nullopt, "new",
                     "collections/c/new--a.yml", C::request,   K::renamed};
  struct Case {
    std::string name;
    std::vector<SyncChange> changes;
    std::string message;
  } cases[] = {
      {"none", {}, "Sync from Selvor"},
      {"one added request",
       {change(K::added, C::request, "collections/c--1/get-user--a1.yml", "get-user")},
       "Add request \"get-user\"\n\nAdded:\n  collections/c--1/get-user--a1.yml\n"},
      {"rename from a nameless file",
       {renamed},
       "Rename request \"new\"\n\nRenamed:\n  collections/c/old.yml \u2192 "
       "collections/c/new--a.yml\n"},
      {"two kinds",
       {change(K::added, C::request, "collections/c/b--2.yml", "b"),
        change(K::updated, C::settings, "settings.json"),
        change(K::added, C::request, "collections/c/a--1.yml", "a")},
       "Added 2 requests; Updated 1 settings\n\nAdded:\n  collections/c/a--1.yml\n  "
       "collections/c/b--2.yml\nUpdated:\n  settings.json\n"},
      {"long list", history, "Added 25 history entries\n\n" + history_body},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sync_commit_message(c.changes), c.message) << c.name;
}

TEST(SyncChanges, ALaterPartJoinsTheSubjectOnlyWithinSeventyBytes) {
  // A first part of 56 or 57 bytes, then "Removed 1 file" (14 bytes).
  auto changes = [](int files) {
    std::vector<SyncChange> out;
    for (int i = 0; i < 10; ++i)
      for (C cat : {C::request, C::collection, C::folder})
        out.push_back(change(K::added, cat, "p"));
    for (int i = 0; i < files; ++i)
      out.push_back(change(K::added, C::other_file, "f"));
    out.push_back(change(K::removed, C::other_file, "gone"));
    return out;
  };
  auto subject = [](const std::string &message) { return message.substr(0, message.find('\n')); };
  const std::string head = "Added 10 requests, 10 collections, 10 folders, ";
  EXPECT_EQ(subject(sync_commit_message(changes(100))), head + "100 files; Removed 1 file");
  EXPECT_EQ(subject(sync_commit_message(changes(1000))), head + "1000 files\u2026");
}

} // namespace
} // namespace selvor
