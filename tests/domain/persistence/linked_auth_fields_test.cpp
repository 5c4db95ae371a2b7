// A linked request file's auth fields the user did not edit stay as its file writes them when
// another field is saved: one of the wrong type, read as nothing with a warning, included.
#include "domain/opencollection/request_write.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor::persistence {
namespace {

namespace fs = std::filesystem;

TEST(LinkedAuthFields, ASaveOfAnotherFieldKeepsTheAuthLines) {
  const char *passwords[] = {"1234", "\"{{pw}}\""};
  for (const char *password : passwords) {
    SCOPED_TRACE(password);
    support::TempDir dir;
    const fs::path linked = dir.path() / "linked";
    fs::create_directories(linked);
    support::write_text_file(linked / "opencollection.yml",
                             "opencollection: 1.0.0\ninfo:\n  name: L\n");
    const std::string file = std::string("info:\n  name: login\n  type: http\n  seq: 1\nhttp:\n"
                                         "  method: GET\n  url: http://127.0.0.1:9/a\n  auth:\n"
                                         "    type: basic\n    username: ann\n    password: ") +
                             password + "\n";
    support::write_text_file(linked / "login.yml", file);
    auto read = opencollection::decode_existing_request(file, AuthState{}, "login");
    ASSERT_TRUE(read);
    LibraryCollection c;
    c.id = "l1";
    c.name = "L";
    c.linked_path = linked.string();
    RequestItem r;
    r.id = "oc-login.yml";
    r.name = "login";
    r.order = 1;
    r.request = read->second;
    r.request.url = "http://127.0.0.1:9/b";
    c.items.emplace_back(r);
    ProfileTreeSnapshot snapshot;
    snapshot.collections.push_back(c);
    const TreeWritePlan plan = write_profile_tree(dir.path() / "data", snapshot, {{"w", "Work"}});
    ASSERT_TRUE(plan.writes.contains(linked / "login.yml"));
    std::string expected = file;
    expected.replace(expected.find("9/a"), 3, "9/b");
    EXPECT_EQ(plan.writes.at(linked / "login.yml"), expected);
  }
}

} // namespace
} // namespace selvor::persistence
