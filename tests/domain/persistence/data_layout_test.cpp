/*
 * Pins how ids and display names become file names, which relative paths are refused, and where
 * documents land under the data folder's root. The tests only compare strings and paths and create
 * no files, so "/data" need not exist. Raw ids and slugs follow different rules: an id is kept or
 * hashed, while a slug is a lossy form of a name. A record's file name joins the two, the slug for
 * reading and the id unchanged.
 */
#include "domain/persistence/data_layout.h"
#include "domain/persistence/load_failure.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::persistence;

TEST(PathSafeName, SafeIdsStayAndOthersAreHashed) {
  // A reserved device name, a trailing space or dot and non-ASCII text all pass unchanged.
  for (std::string id : {"abc-123", "con", "ends with space ", "dot.", "Ünïcode"})
    EXPECT_EQ(path_safe_name(id), id);
  // The explicit length 3 matters: without it the literal would end at its NUL and give "a", an id
  // that stays as it is.
  for (const std::string &id :
       {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("a\\b"),
        std::string("a:b"), std::string("a\0b", 3)}) {
    // The replacement is 64 lower-case hex digits, so it holds no separator, colon or dot that
    // could change the folder.
    const std::string name = path_safe_name(id);
    EXPECT_EQ(name.size(), 64u) << id;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

TEST(FileSlug, FollowsTheSlugRules) {
  // A run of other characters becomes one dash, and dashes at either end go. Non-ASCII letters
  // count as such characters: "Ünïcode" loses its first letter and turns the "ï" into a dash,
  // giving "n-code". When nothing is left the slug is "item".
  const std::pair<const char *, const char *> cases[] = {{"My API!", "my-api"},
                                                         {"Ünïcode", "n-code"},
                                                         {"!!!", "item"},
                                                         {"  Trim me  ", "trim-me"},
                                                         {"", "item"}};
  for (auto [name, slug] : cases)
    EXPECT_EQ(file_slug(name), slug) << name;
  EXPECT_EQ(file_slug(std::string(150, 'a')).size(), 100u);
  // The full slug would be 99 letters plus "-b", 101 characters; cutting it at 100 leaves a dash
  // at the end, which is dropped too.
  EXPECT_EQ(file_slug(std::string(99, 'a') + "!b"), std::string(99, 'a'));
}

TEST(FileSlug, RecordFileNamesAndPortablePaths) {
  // The extension may come with or without its dot. The id is not slugged, so " e1" below keeps
  // its space.
  EXPECT_EQ(entity_file_name("My Env", "e1", ".yml").value(), "my-env--e1.yml");
  EXPECT_EQ(entity_file_name("My Env", "e1", "yml").value(), "my-env--e1.yml");
  EXPECT_EQ(entity_file_name("x", " e1", "yml").value(), "x-- e1.yml");
  struct Refused {
    const char *id;
    const char *extension;
    // The message quotes the extension after its leading dots are removed: ".." leaves nothing to
    // quote, ".a\b" leaves "a\b".
    const char *error;
  } refused[] = {
      {"a:b", "yml", "invalid path component: a:b"},
      {"e1", "..", "invalid path component: "},
      {"e1", "a/b", "invalid path component: a/b"},
      {"e1", ".a\\b", "invalid path component: a\\b"},
  };
  for (const auto &c : refused) {
    const auto got = entity_file_name("x", c.id, c.extension);
    ASSERT_FALSE(got) << c.id << " " << c.extension;
    EXPECT_EQ(got.error(), c.error);
  }

  // A null error marks an accepted path. Backslash counts as a separator on every platform, so
  // "a\.." is refused like "a/..". A single dot is accepted inside a path but not at its start.
  const std::pair<const char *, const char *> cases[] = {
      {"blobs/sha256/ab/ab.deflate", nullptr},
      {"a/./b", nullptr},
      {"a//b/", nullptr},
      {"a\\b", nullptr},
      {"", "absolute or unsafe path: "},
      {"/etc/passwd", "absolute or unsafe path: /etc/passwd"},
      {"\\x", "absolute or unsafe path: \\x"},
      {"C:x", "absolute or unsafe path: C:x"},
      {"c:\\x", "absolute or unsafe path: c:\\x"},
      {"a/../b", "path escapes its root: a/../b"},
      {"a\\..", "path escapes its root: a\\.."},
      {"./a", "path escapes its root: ./a"},
  };
  for (auto [path, error] : cases) {
    const auto got = check_portable_relative_path(path);
    if (error)
      EXPECT_EQ(got, std::optional<std::string>(error)) << path;
    else
      EXPECT_FALSE(got) << path << ": " << *got;
  }
  // Only the 25-character prefix is compared, which leaves open how the message shows a path
  // holding a NUL.
  EXPECT_EQ(check_portable_relative_path(std::string("a\0b", 3)).value().substr(0, 25),
            "absolute or unsafe path: ");
}

TEST(DataLayout, PathsOfTheDataFolder) {
  const Path root = "/data";
  EXPECT_EQ(workspace_folder_path(root, "legacy-default"),
            "/data/profile/workspaces/work--legacy-default");
  const std::string id64(64, 'a');
  EXPECT_EQ(response_document_path(root, id64), "/data/local/responses/aa/" + id64 + ".json");
  // An id this short gets the fixed folder "00", while the 64-character one above is filed under
  // "aa".
  EXPECT_EQ(response_document_path(root, "x"), "/data/local/responses/00/x.json");
  EXPECT_EQ(session_document_path(root, "w"), "/data/local/sessions/w.json");
  // Dot components are dropped, not resolved: ".." does not cancel the "a" before it, so the
  // result cannot climb above the root.
  EXPECT_EQ(join_relative_path(root, "a/../b/./c"), "/data/a/b/c");
  EXPECT_EQ(entity_file_name("My API", "abc", ".yml").value(), "my-api--abc.yml");
  EXPECT_FALSE(entity_file_name("x", "../up", "yml").has_value());
}

TEST(LoadFailures, OneMessageForAll) {
  // No failures gives no message at all rather than an empty one.
  EXPECT_FALSE(load_failures_message({}).has_value());
  EXPECT_EQ(load_failures_message({{"/a", "bad"}, {"/b", "worse"}}).value(),
            "Selvor could not load /a: bad; /b: worse");
}

} // namespace
