/*
 * Checks how requests and folders get their names: slugs from text, names from method and address,
 * free paths in a folder, and which names count as given by the user. The functions work on values
 * passed in, including the list of existing paths, so no disk is involved.
 */
#include "domain/opencollection/item_names.h"

#include <gtest/gtest.h>

namespace selvor::opencollection {
namespace {

TEST(ItemNames, Slugs) {
  // A run of other characters gives one dash, with none left at either end.
  EXPECT_EQ(slugify("Hello,  World!"), "hello-world");
  EXPECT_EQ(slugify("Café au lait"), "caf-au-lait");
  EXPECT_EQ(slugify("?!"), "");
  struct Case {
    const char *method;
    const char *url;
    const char *slug;
    const char *name;
  };
  const Case cases[] = {
      {"GET", "https://x.test/api/users/posts?page=2", "get-users-posts", "get users posts"},
      {"POST", "{{baseUrl}}/login", "post-login", "post login"},
      {"GET", "", "get", "get"},
      {"?", "{{a}}", "request", "New Request"},
  };
  for (const auto &c : cases) {
    RequestState r;
    r.method = c.method;
    r.url = c.url;
    EXPECT_EQ(request_file_slug(r), c.slug) << c.url;
    EXPECT_EQ(automatic_request_name(r), c.name) << c.url;
  }
}

TEST(ItemNames, NewPathsAvoidCollisionsAndStayInTheirFolder) {
  struct Case {
    bool folder;
    const char *parent;
    const char *wanted;
    std::vector<std::string> existing;
    const char *path;
  };
  // Slashes turn into dashes and leading dots go, so "../../etc" becomes "..-..-etc" and then
  // "-..-etc". A name with nothing left falls back to "folder" or "request". Reserved names get a
  // number even when nothing exists yet.
  const Case cases[] = {
      {true, "", "Users", {"users", "Users"}, "Users-1"},
      {true, "", "", {"folder"}, "folder-1"},
      {true, "", "../../etc", {}, "-..-etc"},
      {true, "a", "..", {}, "a/folder"},
      {true, "", ".git", {}, "git"},
      {true, "", "environments", {}, "environments-1"},
      {false,
       "users/",
       "get-users",
       {"users/get-users.yml", "users/get-users-1.yml"},
       "users/get-users-2.yml"},
      {false, "", "a/b", {}, "a-b.yml"},
      {false, "", "folder", {}, "folder-1.yml"},
      {false, "", "opencollection", {}, "opencollection-1.yml"},
      {false, "", "dev.LOCAL", {}, "dev.LOCAL-1.yml"},
      {false, "", "   ", {}, "request.yml"},
  };
  for (const auto &c : cases) {
    const std::string path = c.folder ? unique_folder_path(c.parent, c.wanted, c.existing)
                                      : unique_request_file_path(c.parent, c.wanted, c.existing);
    EXPECT_EQ(path, c.path) << c.wanted;
  }
  // The length is given because the string would otherwise end at the NUL.
  const std::string nul_name("x\0y", 3);
  EXPECT_EQ(unique_folder_path("", nul_name, {}), "x-y");
}

TEST(ItemNames, ExplicitNames) {
  RequestItem item;
  item.request.method = "POST";
  item.request.url = "{{base}}/login";
  item.id = "oc-post-login.yml";
  // None of these counts as chosen: "Sent", the name derived from the request despite its outer
  // spaces, and the file name in the id.
  for (const char *automatic : {"Sent", " post login ", "post-login"}) {
    item.name = automatic;
    EXPECT_FALSE(explicit_request_name(item)) << automatic;
  }
  item.name = " Login ";
  EXPECT_EQ(explicit_request_name(item), "Login");
}

} // namespace
} // namespace selvor::opencollection
