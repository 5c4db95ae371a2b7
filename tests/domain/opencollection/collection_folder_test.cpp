/*
 * Tests reading OpenCollection folders into collections, writing them back, and scanning a tree
 * for such folders. A test lays out its files with TempFolder, reads them with
 * `read_collection_folder` and compares the tree, the skipped files and the warnings. Paths of
 * skipped files are reported under the canonical folder, so they are made relative to that before
 * comparing. The save tests hand the collection that was read, edited or not, to
 * `write_collection_folder` or `write_scope_file` and compare the resulting text. Some tests also
 * run the `selvor-probe` program, which has to be built first.
 */
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/collection_write.h"
#include "domain/opencollection/scope_write.h"
#include "domain/url/request_url.h"

#include "support/process.h"
#include "support/run_command.h"
#include <fmt/format.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>

namespace selvor::opencollection {
namespace {

namespace fs = std::filesystem;

// A collection folder made of the given files, removed afterwards.
struct TempFolder {
  support::TempDir dir;
  // Initialised from `dir`, so it has to stay declared after it: members are built in the order of
  // their declaration.
  fs::path path = dir.path();
  explicit TempFolder(const std::map<std::string, std::string> &files) {
    for (const auto &[name, text] : files) {
      // An ofstream creates no folders, so the parent is made first. A name such as
      // `users/list.yml` is therefore enough to make `users`.
      fs::create_directories((path / name).parent_path());
      // Binary mode writes the bytes as given, which matters for the texts that are deliberately
      // not UTF-8 and for later comparisons byte by byte.
      std::ofstream(path / name, std::ios::binary) << text;
    }
  }
};

const std::string root_file = "opencollection.yml";
// A request without a name of its own, so it is named after its file: `good.yml` gives `good`.
// Tests that need a sequence number or a name put an `info:` line in front of it.
const std::string ok_request = "http:\n  url: /ok\n";

// Folders come out in brackets, so one list of texts checks names, kinds and order together: a
// request `good` and a folder `users` give `good`, `[users]`. Only the given level is listed; the
// children of a folder need a call of their own.
std::vector<std::string> names_of(const std::vector<CollectionNode> &nodes) {
  std::vector<std::string> names;
  for (const auto &node : nodes) {
    names.push_back(std::holds_alternative<RequestItem>(node)
                        ? std::get<RequestItem>(node).name
                        : "[" + std::get<FolderNode>(node).name + "]");
  }
  return names;
}

// The bad files fail in different ways: broken YAML, a repeated field, bytes that are not UTF-8, a
// null where a struct is expected, and an environment with neither of its keys. A folder file that
// fails costs the folder only its settings: `users` stays, named after its directory, and its
// request still counts.
TEST(ReadCollectionFolder, BadFilesAreSkippedVisiblyAndTheRestLoads) {
  TempFolder folder({
      {root_file, "info:\n  name: Shop\n"},
      {"good.yml", ok_request},
      {"broken.yml", "http:\n  url: [\n"},
      {"twice.yml", "http:\n  url: a\n  url: b\n"},
      {"latin1.yml", "http:\n  url: caf\xe9\n"},
      {"users/folder.yml", "info: ~\n"},
      {"users/list.yml", ok_request},
      {"environments/dev.yml", "name: Dev\nvariables:\n  - name: a\n    value: 1\n"},
      {"environments/bad.yml", "other: 1\n"},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents->request_count, 2u);
  std::map<std::string, std::string> skipped;
  for (const auto &s : contents->skipped) {
    // The temporary folder may itself lie behind a link, so a relative path comes out right only
    // against the canonical folder, the form in which the reader reports.
    skipped[fs::path(s.path).lexically_relative(fs::canonical(folder.path)).generic_string()] =
        s.reason;
  }
  EXPECT_EQ(skipped,
            (std::map<std::string, std::string>{
                {"broken.yml", "did not find expected node content at line 3 column 1, while "
                               "parsing a flow node at line 3 column 1"},
                {"twice.yml", "http: duplicate field `url` at line 3 column 3"},
                {"latin1.yml", "stream did not contain valid UTF-8"},
                {"users/folder.yml", "info: invalid type: null, expected struct OcInfo at line 1 "
                                     "column 7"},
                {"environments/bad.yml", "not an environment file: neither `name` nor `variables`"},
            }));
  const auto &collection = contents->collections[0];
  EXPECT_EQ(names_of(collection.items), (std::vector<std::string>{"good", "[users]"}));
  ASSERT_EQ(collection.environments.size(), 1u);
  EXPECT_EQ(collection.environments[0].id, "oc-env-dev");
}

// One auth field that does not read costs neither the request file nor its folder file: the
// field is left out and told as a warning under the file's path.
TEST(ReadCollectionFolder, AnAuthFieldThatDoesNotReadIsAWarning) {
  TempFolder folder({
      {root_file, "info:\n  name: Shop\n"},
      {"login.yml", "http:\n  url: /login\n  auth:\n    type: oauth2\n    credentials: [a, b]\n"
                    "    resourceOwner: 5\n"},
      {"users/folder.yml", "request:\n  auth:\n    type: basic\n    password: 1234\n"},
      {"users/list.yml", "http:\n  url: /users\n  auth: inherit\n"},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_TRUE(contents->skipped.empty());
  EXPECT_EQ(contents->request_count, 2u);
  std::vector<std::pair<std::string, std::string>> warnings;
  for (const auto &w : contents->warnings) {
    warnings.emplace_back(
        fs::path(w.path).lexically_relative(fs::canonical(folder.path)).generic_string(), w.reason);
  }
  // The folder's warning comes first although `login.yml` lies higher up, because folder files are
  // read during the walk and requests after it. The list also shows that `credentials: [a, b]`
  // gives no warning.
  EXPECT_EQ(warnings,
            (std::vector<std::pair<std::string, std::string>>{
                {"users/folder.yml", "request.auth.password: invalid type: integer `1234`, "
                                     "expected a string at line 4 column 15"},
                {"login.yml", "http.auth.resourceOwner: invalid type: integer `5`, expected "
                              "struct OcOAuth2ResourceOwner at line 6 column 20"},
            }));
  const auto &items = contents->collections[0].items;
  EXPECT_EQ(names_of(items), (std::vector<std::string>{"login", "[users]"}));
  const auto &login = std::get<RequestItem>(items[0]).request;
  EXPECT_EQ(login.auth.kind, AuthKind::oauth2);
  // The list `[a, b]` is read by position, first the client id and then the secret. The bad
  // `resourceOwner` beside it does not cost these values.
  EXPECT_EQ(login.auth.oauth2.client_id, "a");
  EXPECT_EQ(login.auth.oauth2.client_secret, "b");
  const auto &users = std::get<FolderNode>(items[1]);
  const auto &list = std::get<RequestItem>(users.children[0]).request;
  // `inherit` takes the folder's basic scheme. The password that did not read arrives empty, not
  // as the text 1234.
  EXPECT_EQ(list.auth.kind, AuthKind::basic);
  EXPECT_EQ(list.auth.password, "");
}

// A merge that took one side's `url:` line and the other's rows: the request reads as its URL
// says, so the Params tab, the code and the send agree with the URL bar, and a warning says so.
TEST(ReadCollectionFolder, QueryRowsThatDifferFromTheUrlGiveWayToIt) {
  // The same rows serve two files: an enabled pageSize of 30 with a description, and a disabled
  // debug. Only the URLs differ, so any difference in the result comes from them.
  const std::string rows = "  params:\n    - name: pageSize\n      value: \"30\"\n"
                           "      type: query\n      description: per page\n"
                           "    - name: debug\n      value: \"1\"\n      type: query\n"
                           "      disabled: true\n";
  TempFolder folder({
      {root_file, "info:\n  name: Shop\n"},
      {"merged.yml", "http:\n  url: \"{{base}}/cases?pageSize=50&page=2\"\n" + rows},
      {"agrees.yml", "http:\n  url: \"{{base}}/cases?pageSize=30\"\n" + rows},
      {"no-rows.yml", "http:\n  url: /cases?pageSize=20\n"},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  // Only `merged.yml` warns. In `agrees.yml` the disabled `debug` row has no counterpart in the
  // URL, yet that does not count as a difference, and `no-rows.yml` has no rows that could
  // contradict its URL.
  ASSERT_EQ(contents->warnings.size(), 1u);
  EXPECT_EQ(fs::path(contents->warnings[0].path).filename(), "merged.yml");
  EXPECT_EQ(contents->warnings[0].reason,
            "its params rows differ from its URL's query; the URL's query is used "
            "(pageSize=50&page=2)");
  EXPECT_TRUE(contents->warnings[0].query_taken);
  std::map<std::string, RequestState> read;
  for (const auto &item : contents->collections[0].items)
    read[std::get<RequestItem>(item).name] = std::get<RequestItem>(item).request;
  const KeyValue debug{"debug", "1", "", false};
  // pageSize takes 50 from the URL but keeps the description of the row with the same name, and
  // page is added without one. The disabled debug row survives, since a URL has no way to show it,
  // and stands ahead of the rows taken from the URL.
  EXPECT_EQ(read["merged"].params,
            (std::vector<KeyValue>{
                debug, {"pageSize", "50", "per page", true}, {"page", "2", "", true}}));
  // Where rows and URL agree, the rows keep the order they have in the file, with the disabled one
  // last.
  EXPECT_EQ(read["agrees"].params,
            (std::vector<KeyValue>{{"pageSize", "30", "per page", true}, debug}));
  EXPECT_EQ(read["no-rows"].params, (std::vector<KeyValue>{{"pageSize", "20", "", true}}));
  EXPECT_EQ(request_send_url(read["merged"]), "{{base}}/cases?pageSize=50&page=2");
}

// A request whose file says `auth: inherit` holds its folder's or collection's scheme marked
// with where it comes from; the mark is never written: an unedited save keeps `inherit`, a
// scheme chosen (the mark dropped) writes the request's own block.
TEST(ReadCollectionFolder, AnInheritedAuthSaysWhereItComesFromAndStaysInherited) {
  // Kept as a constant because the saved `admin/list.yml` is compared with this exact text further
  // down.
  const std::string inherit = "http:\n  url: /x\n  auth: inherit\n";
  TempFolder folder({
      {root_file, "info:\n  name: Shop\nrequest:\n  auth:\n    type: basic\n    username: ada\n"},
      {"top.yml", inherit},
      {"own.yml", "http:\n  url: /x\n  auth:\n    type: bearer\n    token: t\n"},
      {"none.yml", "http:\n  url: /x\n"},
      {"admin/folder.yml", "info:\n  name: Admins\nrequest:\n  auth:\n    type: bearer\n"
                           "    token: adm\n"},
      {"admin/list.yml", inherit},
      {"pass/folder.yml", "info:\n  name: Passing\nrequest:\n  auth: inherit\n"},
      {"pass/get.yml", inherit},
      {"open/folder.yml", "info:\n  name: Open\nrequest:\n  auth: none\n"},
      {"open/get.yml", inherit},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  // A reference without const: the edits below go through pointers into this tree, and the same
  // tree is then written.
  LibraryCollection &c = contents->collections[0];
  EXPECT_FALSE(c.auth.inherited_from) << "the collection's own auth";
  std::map<std::string, RequestItem *> items;
  // A std::function, so that the lambda can call itself. Keys are built from folder names, not
  // directory names: `admin/list.yml` becomes `Admins/list` because its folder.yml says so. The
  // pointers hold as long as no node is added to or removed from the tree.
  std::function<void(std::vector<CollectionNode> &, const std::string &)> walk =
      [&](std::vector<CollectionNode> &nodes, const std::string &at) {
        for (auto &node : nodes)
          if (auto *r = std::get_if<RequestItem>(&node))
            items[at + r->name] = r;
          else
            walk(std::get<FolderNode>(node).children, at + std::get<FolderNode>(node).name + "/");
      };
  walk(c.items, "");
  struct Case {
    std::string request;
    std::optional<std::string> from;
    AuthKind kind;
  };
  // The folder Passing says `inherit` itself, so its request is marked with the collection, Shop.
  // Open says `none`, which ends the search: its request has no auth but is marked as having that
  // from Open. `none.yml` has no auth line at all, so it has the same kind without a mark.
  const Case cases[] = {
      {"top", "Shop", AuthKind::basic},         {"own", std::nullopt, AuthKind::bearer},
      {"none", std::nullopt, AuthKind::none},   {"Admins/list", "Admins", AuthKind::bearer},
      {"Passing/get", "Shop", AuthKind::basic}, {"Open/get", "Open", AuthKind::none},
  };
  for (const auto &k : cases) {
    ASSERT_TRUE(items.contains(k.request)) << k.request;
    const auto &mark = items[k.request]->request.auth.inherited_from;
    // The mark is compared by name, and a missing mark becomes an empty optional, so a request
    // with its own auth is checked by the same line.
    EXPECT_EQ(mark ? std::optional<std::string>(mark->name) : std::nullopt, k.from) << k.request;
    EXPECT_EQ(items[k.request]->request.auth.kind, k.kind) << k.request;
  }

  // Unedited: nothing is written.
  auto written = write_collection_folder(fs::canonical(folder.path), c);
  ASSERT_TRUE(written) << written.error();
  EXPECT_TRUE(written->empty());
  // A field of the inherited copy changed with the mark kept (a token fetched, a script's
  // copy): the file keeps saying inherit.
  items["Admins/list"]->request.auth.token = "changed";
  // A scheme chosen, the same one as inherited: the request's own from now on.
  items["top"]->request.auth.inherited_from.reset();
  written = write_collection_folder(fs::canonical(folder.path), c);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(support::read_text_file(folder.path / "admin/list.yml"), inherit);
  EXPECT_EQ(support::read_text_file(folder.path / "top.yml"),
            "http:\n  url: /x\n  auth:\n    type: basic\n    username: ada\n    password: ''\n");
  // Two requests were changed but one file is written: the changed token sat in an inherited copy,
  // which does not belong to `admin/list.yml`.
  EXPECT_EQ(written->size(), 1u);
}

// The probe writes what it read as it goes, in the text the JSON library's own indented dump
// gives: escapes, text that is not UTF-8, empty and nested rows, warnings and skipped files.
TEST(ReadCollectionFolder, TheProbePrintsWhatItReadAsTheLibraryDumpsIt) {
  TempFolder folder({
      {root_file, "info:\n  name: \"Shop \\u00e9 \\t \\u0001\"\n"},
      {"login.yml",
       "info:\n  name: \"R\\u00e9q \\\"q\\\" \\\\ \\u0007\"\nhttp:\n  method: POST\n"
       "  url: \"http://x/\\u2603?a=1\"\n  headers:\n    - name: A\n      value: 'C:\\dir'\n"
       "    - name: B\n      value: 'say \"hi\"'\n"
       "    - name: C\n      value: \"a\\u0001\\u001f\\b\\f\\r\\t\\n\\u007f/\"\n"
       "  body:\n    type: json\n    data: |-\n      {\"a\": 1}\n"
       "  auth:\n    type: basic\n    password: 1234\n"},
      {"users/folder.yml", "info:\n  name: People\n  type: folder\n"},
      {"users/list.yml", "http:\n  url: /users\n"},
      {"broken.yml", "http:\n  url: [\n"},
      {"latin1.yml", "info:\n  name: caf\xe9\n"},
      {"environments/dev.yml", "name: Dev\nvariables:\n  - name: a\n    value: \"x\\ny\"\n"},
  });
  // Stderr is not joined to the output here, because a note about a skipped file in the middle
  // would no longer parse as JSON.
  const auto [status, out] = support::run_command(
      std::string(SELVOR_BIN_DIR) + "/selvor-probe collection read '" + folder.path.string() + "'");
  ASSERT_EQ(status, 0) << out;
  // The ordered type keeps the keys as they were printed. The library's plain type sorts them, and
  // the dump below would then differ from the output.
  const auto json = nlohmann::ordered_json::parse(out);
  EXPECT_EQ(json.dump(2, ' ', false) + "\n", out);
  EXPECT_EQ(json["name"], "Shop \xc3\xa9 \t \x01");
  EXPECT_EQ(json["request_count"], 2);
  ASSERT_EQ(json["items"].size(), 2u);
  EXPECT_EQ(json["items"][0]["name"], "R\xc3\xa9q \"q\" \\ \x07");
  // The block was written with `|-`, so the text ends at the brace, without a line break.
  EXPECT_EQ(json["items"][0]["body"]["text"], "{\"a\": 1}");
  EXPECT_EQ(json["items"][0]["headers"][0]["value"], "C:\\dir");
  EXPECT_EQ(json["items"][0]["headers"][1]["value"], "say \"hi\"");
  // Control characters, the delete character and a slash in one value. The parser has undone the
  // escapes by now, so this checks the value, while the dump comparison above checks how it was
  // spelled.
  EXPECT_EQ(json["items"][0]["headers"][2]["value"], "a\x01\x1f\b\f\r\t\n\x7f/");
  EXPECT_EQ(json["items"][1]["items"][0]["url"], "/users");
  EXPECT_EQ(json["environments"][0]["variables"][0]["value"], "x\ny");
  // The two are `broken.yml`, with its unclosed list, and `latin1.yml`, which is not UTF-8. The
  // one warning is for the numeric password in `login.yml`.
  EXPECT_EQ(json["skipped"].size(), 2u);
  EXPECT_EQ(json["warnings"].size(), 1u);
}

// A save numbers folders and requests of one level together in their `folder.yml` and request
// files; reading them back gives that order, and a level without numbered folders keeps the
// walk's order (requests, then folders by name).
TEST(ReadCollectionFolder, FolderSeqNumbersPlaceFoldersAmongRequests) {
  struct Case {
    const char *what;
    std::map<std::string, std::string> files;
    std::vector<std::string> top;
    // Names expected inside the first top item. When this is empty the check is left out, so it
    // does not say that the folder has no children.
    std::vector<std::string> in_outer;
  };
  // The names run against the numbers: zeta is 1, mid is 2 and alpha is 3, so an order sorted by
  // name could not pass by chance. In the third case only `n` has a number and goes first, while
  // `top` and `m` follow as the walk gives them, the request before the folder.
  const std::vector<Case> cases = {
      {"numbered folders among numbered requests",
       {{"zeta/folder.yml", "info: {name: zeta, seq: 1}\n"},
        {"zeta/r.yml", ok_request},
        {"alpha/folder.yml", "info: {name: alpha, seq: 3}\n"},
        {"alpha/r.yml", ok_request},
        {"mid.yml", "info: {seq: 2}\n" + ok_request}},
       {"[zeta]", "mid", "[alpha]"},
       {}},
      {"no folder numbered",
       {{"b/r.yml", ok_request},
        {"a/r.yml", ok_request},
        {"top.yml", "info: {seq: 5}\n" + ok_request}},
       {"top", "[a]", "[b]"},
       {}},
      {"unnumbered items keep their places after the numbered",
       {{"n/folder.yml", "info: {name: n, seq: 1}\n"},
        {"n/r.yml", ok_request},
        {"m/r.yml", ok_request},
        {"top.yml", ok_request}},
       {"[n]", "top", "[m]"},
       {}},
      {"every level",
       {{"outer/folder.yml", "info: {name: outer, seq: 1}\n"},
        {"outer/z/folder.yml", "info: {name: z, seq: 1}\n"},
        {"outer/z/r.yml", ok_request},
        {"outer/a/folder.yml", "info: {name: a, seq: 3}\n"},
        {"outer/a/r.yml", ok_request},
        {"outer/r.yml", "info: {seq: 2}\n" + ok_request}},
       {"[outer]"},
       {"[z]", "r", "[a]"}},
  };
  for (const auto &c : cases) {
    auto files = c.files;
    // An empty root file is enough for the folder to be read as a collection. It is added to a
    // copy because the cases are const.
    files[root_file] = "";
    TempFolder folder(files);
    auto contents = read_collection_folder(folder.path);
    ASSERT_TRUE(contents) << c.what << ": " << contents.error();
    const auto &items = contents->collections[0].items;
    EXPECT_EQ(names_of(items), c.top) << c.what;
    if (!c.in_outer.empty()) {
      EXPECT_EQ(names_of(std::get<FolderNode>(items.at(0)).children), c.in_outer) << c.what;
    }
  }
}

TEST(ReadCollectionFolder, TreeOrderIdsAndInheritance) {
  // With a `.selvor` folder present the items are read from there, so `ignored.yml` beside it does
  // not count, while environments still come from the top. Inside, `UP.YML` is read whatever its
  // letter case, but `x.yaml` and the GraphQL request are left out.
  TempFolder folder({
      {root_file, "info:\n  name: My API\nrequest:\n  auth:\n    type: basic\n    username: u\n"
                  "    password: p\n"},
      {".selvor/b.yml", "info: {seq: 2}\n" + ok_request},
      {".selvor/c.yml", ok_request},
      {".selvor/a.yml", "info: {seq: 1}\n" + ok_request},
      {".selvor/UP.YML", "info: {seq: 3, name: Upper}\n" + ok_request},
      {".selvor/x.yaml", ok_request},
      {".selvor/gql.yml", "info: {type: graphql}\n" + ok_request},
      {".selvor/users/admin/list.yml", "http:\n  url: /l\n  auth: inherit\n"},
      {".selvor/users/folder.yml",
       "info:\n  name: People\nrequest:\n  auth: {type: bearer, token: t}\n"},
      {"ignored.yml", ok_request},
      {"environments/Dev 1.yml", "variables: []\n"},
      {"environments/Dev-1.yml", "variables: []\n"},
      {"environments/Dev-1.local.yml", "variables:\n  - name: secret\n    value: s\n"},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  const auto &c = contents->collections[0];
  // The id is the name in lower case with its space turned into a dash: `My API` gives `my-api`
  // after the prefix.
  EXPECT_EQ(c.id, "project-my-api");
  EXPECT_EQ(c.auth.kind, AuthKind::basic);
  // Numbers 1, 2 and 3 give `a`, `b` and `Upper`; then comes `c`, which has none, and last the
  // folder.
  EXPECT_EQ(names_of(c.items), (std::vector<std::string>{"a", "b", "Upper", "c", "[People]"}));
  const auto &people = std::get<FolderNode>(c.items.back());
  // Taken from the directory `users`, not from the name People, so renaming a folder in its
  // folder.yml does not change its id.
  EXPECT_EQ(people.id, "oc-folder-users");
  const auto &admin = std::get<FolderNode>(people.children.at(0));
  EXPECT_EQ(admin.id, "oc-folder-users/admin");
  const auto &list = std::get<RequestItem>(admin.children.at(0));
  EXPECT_EQ(list.id, "oc-users/admin/list.yml");
  // The folder `admin` has no folder.yml, so the search goes on upwards and stops at People's
  // bearer scheme, before it reaches the collection's basic one.
  EXPECT_EQ(list.request.auth.kind, AuthKind::bearer);
  ASSERT_EQ(c.environments.size(), 2u);
  EXPECT_EQ(c.environments[0].id, "oc-env-dev-1");
  // `Dev 1` and `Dev-1` both reduce to `dev-1`, so the second gets a number to keep the ids apart.
  // `Dev-1.local.yml` makes no third environment: its variable is added to `Dev-1` and marked
  // local.
  EXPECT_EQ(c.environments[1].id, "oc-env-dev-1-2");
  ASSERT_EQ(c.environments[1].variables.size(), 1u);
  EXPECT_TRUE(c.environments[1].variables[0].local);
}

// A file name that is not UTF-8 names nothing: such an environment is "Environment", and such
// a stem is not taken for an overlay, whose name would have to be text.
TEST(ReadCollectionFolder, EnvironmentFileNamesThatAreNotText) {
  TempFolder folder({
      {root_file, "info:\n  name: Odd\n"},
      {"r.yml", ok_request},
      {"environments/\xff.yml", "variables:\n  - name: a\n    value: 1\n"},
      {"environments/\xfe.local.yml", "name: Kept\nvariables: []\n"},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  const auto &envs = contents->collections[0].environments;
  ASSERT_EQ(envs.size(), 2u);
  // This file looks like a `.local` overlay, but as its stem is not text it stands as an
  // environment of its own and takes the name written inside it. The other file has no name
  // inside, so it gets the general one, and its variable is not local.
  EXPECT_EQ(envs[0].name, "Kept");
  EXPECT_EQ(envs[1].name, "Environment");
  EXPECT_EQ(envs[1].id, "oc-env-environment");
  ASSERT_EQ(envs[1].variables.size(), 1u);
  EXPECT_FALSE(envs[1].variables[0].local);
}

// Other clients write a collection's scripts straight under `request`; the writer never reads
// that block back into what it writes, so a save elsewhere in the file leaves it as it was.
TEST(ReadCollectionFolder, ScriptsUnderRequestRunAndSurviveASave) {
  // The comment after the token, the double space in the call and the empty line inside the script
  // are there to be lost if the block were ever written out afresh. The save below has to give
  // them back byte for byte.
  const std::string request_block =
      "request:\n  auth:\n    type: bearer\n    token: \"{{t}}\"   # kept\n  scripts:\n"
      "    - type: before-request\n      code: |-\n        req.setHeader(\"x-id\",  \"1\");\n\n"
      "        // trailing comment\n";
  const std::string root_text = "opencollection: 1.0.0\ninfo:\n  name: Cases\n" + request_block +
                                "variables:\n  - name: a\n    value: 1\n";
  TempFolder folder({{root_file, root_text}, {"r.yml", ok_request}});
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  const RequestRuntime &runtime = contents->collections[0].runtime;
  ASSERT_EQ(runtime.scripts.size(), 1u);
  EXPECT_EQ(runtime.scripts[0].kind, ScriptKind::before_request);
  EXPECT_EQ(runtime.scripts[0].syntax, ScriptSyntax::bruno);
  // The block's indentation and its last line break are gone, while the empty line and the double
  // space inside it stay.
  EXPECT_EQ(runtime.scripts[0].code, "req.setHeader(\"x-id\",  \"1\");\n\n// trailing comment");

  // Only the variables differ from the file, with `b` in place of `a`. The runtime goes back
  // exactly as it was read, so the writer has to see that the scripts are unchanged and leave
  // their block alone.
  ScopeFileInput save{root_text,    "Cases",
                      "cases",      std::nullopt,
                      std::nullopt, {{"b", "2", true, false, false, std::nullopt}},
                      runtime,      ScriptSyntax::bruno};
  auto edited = write_scope_file(save);
  // The result has two layers: the outer one tells whether the call succeeded, the inner one
  // whether there is a new text. An empty inner value means the file can stay as it is.
  ASSERT_TRUE(edited && *edited);
  EXPECT_EQ(**edited, "opencollection: 1.0.0\ninfo:\n  name: Cases\n" + request_block +
                          "variables:\n  - name: b\n    value: \"2\"\n");
  // Unchanged scripts and variables: nothing to write.
  save.variables = {{"a", "1", true, false, false, std::nullopt}};
  auto same = write_scope_file(save);
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  // A top-level runtime wins over the scripts under `request`.
  TempFolder both({{root_file, root_text + "runtime: {}\n"}, {"r.yml", ok_request}});
  auto top = read_collection_folder(both.path);
  ASSERT_TRUE(top) << top.error();
  // The runtime here is `{}`: being present is enough to win, even with nothing in it.
  EXPECT_TRUE(top->collections[0].runtime.scripts.empty());
  // Scripts there of another shape are passed over like any key the format does not have.
  TempFolder odd({{root_file, "info:\n  name: Odd\nrequest:\n  scripts: hello\n"},
                  {"f/folder.yml", "info:\n  name: F\nrequest:\n  scripts: [1]\n"},
                  {"f/r.yml", ok_request}});
  auto passed = read_collection_folder(odd.path);
  ASSERT_TRUE(passed) << passed.error();
  ASSERT_EQ(passed->collections.size(), 1u);
  EXPECT_EQ(passed->collections[0].name, "Odd");
  EXPECT_TRUE(passed->collections[0].runtime.scripts.empty());
  // The odd `scripts` value in folder.yml does not cost the rest of that file, as the name F is
  // still read from it.
  EXPECT_EQ(names_of(passed->collections[0].items), std::vector<std::string>{"[F]"});
  EXPECT_TRUE(passed->skipped.empty());
}

TEST(ReadCollectionFolder, FolderErrors) {
  TempFolder no_root({{"a.yml", ok_request}});
  // The empty root file is accepted, so this folder fails for another reason: its one item is a
  // GraphQL request, which does not count as an HTTP request.
  TempFolder no_requests({{root_file, ""}, {"x.yml", "info: {type: graphql}\nhttp: {}\n"}});
  TempFolder bad_root({{root_file, "info: [\n"}, {"a.yml", ok_request}});
  EXPECT_EQ(read_collection_folder(no_root.path).error(),
            "Not an OpenCollection folder (missing opencollection.yml)");
  EXPECT_EQ(read_collection_folder(no_requests.path).error(),
            "No OpenCollection HTTP request .yml files found");
  // What follows the prefix is the detail of the YAML error, so only the start is compared.
  EXPECT_TRUE(read_collection_folder(bad_root.path)
                  .error()
                  .message.starts_with("Invalid opencollection.yml: "));
  // A file and a missing path have messages of their own, so that neither is reported as a folder
  // that lacks opencollection.yml.
  EXPECT_EQ(read_collection_folder(no_root.path / "a.yml").error(), "Path is not a folder");
  EXPECT_TRUE(read_collection_folder(no_root.path / "missing")
                  .error()
                  .message.starts_with("Can't open folder: "));
}

TEST(ReadCollectionFolder, ManyFilesGiveTheSameResultInOrder) {
  std::map<std::string, std::string> files = {{root_file, "info:\n  name: Many\n"}};
  // File i goes into folder i % 3 with the sequence number 300 - i, so the right order is the
  // reverse of the order by name. File 150 is broken; 150 % 3 is 0, which puts it in `d0`, and 299
  // good requests remain.
  for (int i = 0; i < 300; ++i) {
    files[fmt::format("d{}/r{:03}.yml", i % 3, i)] =
        i == 150 ? "http: [\n" : fmt::format("info: {{seq: {}}}\nhttp:\n  url: /{}\n", 300 - i, i);
  }
  TempFolder folder(files);
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents->request_count, 299u);
  ASSERT_EQ(contents->skipped.size(), 1u);
  EXPECT_TRUE(contents->skipped[0].path.ends_with("d0/r150.yml"));
  const auto &first = std::get<FolderNode>(contents->collections[0].items[0]);
  EXPECT_EQ(first.id, "oc-folder-d0");
  // Highest index first: the sequence numbers count down.
  EXPECT_EQ(std::get<RequestItem>(first.children.front()).request.url, "/297");
  // `d0` holds the multiples of 3 up to 297 except 150. File 297 has the number 300 - 297 = 3 and
  // leads, and file 0 has 300 and comes last.
  EXPECT_EQ(std::get<RequestItem>(first.children.back()).request.url, "/0");
}

// Every request's id and folder's id is its path under the item root, with or without
// `.selvor`, whatever its names hold, and opened by any spelling of the folder.
TEST(ReadCollectionFolder, IdsAreThePathsUnderTheItemRoot) {
  // Names with spaces, several dots, a leading dash or letters beyond ASCII. `x/y.yml` stands
  // beside the folder `x/y`; their ids stay apart because a request's id keeps the `.yml` and a
  // folder's has a prefix of its own.
  const std::vector<std::string> paths = {
      "top.yml",        "a b/c d.yml", "v1.2/get.yml", "\xc3\xbc/\xc3\xb8.yml",
      "x/y/z/deep.yml", "x/y.yml",     "dots..yml",    "-dash/.hidden-not.yml",
  };
  for (const std::string prefix : {"", ".selvor/"}) {
    std::map<std::string, std::string> files = {{root_file, ""}};
    if (!prefix.empty())
      files["outside.yml"] = ok_request; // not read when the item root is `.selvor`
    for (const auto &path : paths)
      files[prefix + path] = ok_request;
    TempFolder folder(files);
    // The plain path, the path with a slash at its end, and the path ending in `./`. The ids must
    // not depend on which one was used.
    for (const fs::path &opened : {folder.path, folder.path / "", folder.path / "." / ""}) {
      auto contents = read_collection_folder(opened);
      ASSERT_TRUE(contents) << contents.error();
      std::set<std::string> ids;
      // The lambda receives itself as its first argument, which lets it go down into folders
      // without a std::function.
      const auto gather = [&](const auto &self, const std::vector<CollectionNode> &nodes) -> void {
        for (const auto &node : nodes) {
          if (const auto *r = std::get_if<RequestItem>(&node)) {
            ids.insert(r->id);
          } else {
            const auto &f = std::get<FolderNode>(node);
            ids.insert(f.id);
            self(self, f.children);
          }
        }
      };
      gather(gather, contents->collections[0].items);
      std::set<std::string> expected;
      for (const auto &path : paths) {
        expected.insert("oc-" + path);
        // Each slash ends one enclosing folder: `x/y/z/deep.yml` adds the folders `x`, `x/y` and
        // `x/y/z`. The set absorbs `x`, which `x/y.yml` adds as well.
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
          expected.insert("oc-folder-" + path.substr(0, slash));
      }
      EXPECT_EQ(ids, expected) << opened;
    }
  }
}

// The files in the order one walk down the folder meets them, folders where they stand.
void walk_order(const fs::path &folder, std::vector<std::string> &out) {
  // The order of a directory_iterator is not specified, so the expected order has to come from
  // walking the same folder, not from a sorted list of names.
  for (const auto &entry : fs::directory_iterator(folder)) {
    if (entry.is_directory())
      walk_order(entry.path(), out);
    else
      out.push_back(entry.path().string());
  }
}

// Subfolders are read on several threads; what they hold comes back as one walk gives it.
TEST(ReadCollectionFolder, FoldersReadApartJoinInWalkOrder) {
  std::map<std::string, std::string> files = {
      {root_file, ""},
      {"top-bad.yml", "http: [\n"},
      {"top.yml", ok_request},
      {"only-graphql/q.yml", "info: {type: graphql}\nhttp: {}\n"},
      {"outer/inner/deep.yml", "info: {name: Deep}\n" + ok_request},
      {"tied/b.yml", "info: {seq: 1}\n" + ok_request},
      {"tied/a.yml", "info: {seq: 1}\n" + ok_request},
      {"tied/z.yml", "info: {seq: 0}\n" + ok_request},
  };
  for (int f = 0; f < 12; ++f) {
    // Folders 1, 5 and 9 get a folder file whose `info` is null and does not read. As each of the
    // twelve also has a request that repeats its url, the problems are spread over folders that
    // may be read on different threads.
    files[fmt::format("f{:02}/folder.yml", f)] = f % 4 == 1 ? "info: ~\n" : "info: {name: F}\n";
    files[fmt::format("f{:02}/bad.yml", f)] = "http:\n  url: a\n  url: b\n";
    files[fmt::format("f{:02}/ok.yml", f)] = ok_request;
  }
  TempFolder folder(files);
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  // One for `top.yml`, one for `deep.yml`, three in `tied` and twelve `ok.yml`. The broken files
  // and the GraphQL request are not counted.
  EXPECT_EQ(contents->request_count, 1u + 1 + 3 + 12);

  // Folder files are read on the way down, requests after the walk.
  std::vector<std::string> walked;
  walk_order(fs::canonical(folder.path), walked);
  // The emptied opencollection.yml is said first, as a defaulted file.
  std::vector<std::string> expected{(fs::canonical(folder.path) / root_file).string()};
  // The text `info: ~` with its line break is 8 bytes long, so the size picks out the folder files
  // that do not read; those of the other folders are longer. Changing either text above changes
  // this test.
  for (const auto &path : walked)
    if (path.ends_with("folder.yml") && fs::file_size(path) == 8)
      expected.push_back(path);
  // The ending also matches `top-bad.yml`, so the broken request at the top takes its place among
  // those of the folders.
  for (const auto &path : walked)
    if (path.ends_with("bad.yml"))
      expected.push_back(path);
  // A folder whose only request is not an HTTP one is said to be left out.
  expected.push_back((fs::canonical(folder.path) / "only-graphql").string());
  std::vector<std::string> skipped;
  for (const auto &s : contents->skipped)
    skipped.push_back(s.path);
  EXPECT_EQ(skipped, expected);

  const auto &items = contents->collections[0].items;
  std::map<std::string, std::vector<std::string>> folders;
  for (const auto &node : items)
    if (const auto *f = std::get_if<FolderNode>(&node))
      folders[f->id] = names_of(f->children);
  EXPECT_FALSE(folders.contains("oc-folder-only-graphql"));
  EXPECT_EQ(folders["oc-folder-outer"], (std::vector<std::string>{"[inner]"}));
  // `z` has the number 0 and goes first. `a` and `b` both have 1, and the tie is settled by name,
  // although `b` is listed first above.
  EXPECT_EQ(folders["oc-folder-tied"], (std::vector<std::string>{"z", "a", "b"}));
  // The folder file of `f05` is one that does not read, yet its good request is kept.
  EXPECT_EQ(folders["oc-folder-f05"], (std::vector<std::string>{"ok"}));
  // `outer`, `tied` and the twelve numbered folders. `inner` lies one level further down and is
  // not gathered here.
  EXPECT_EQ(folders.size(), 2u + 12);
}

TEST(ScanForCollections, FindsCollectionFoldersAndProblems) {
  // `b/inner` is not expected, because the walk does not look for further collections inside one
  // it has found, and neither is the one under `node_modules`. `big` has valid YAML and a name, so
  // its size alone makes it a problem, while `nameless` lacks a name. The name ` B ` keeps its
  // spaces.
  TempFolder tree({
      {"b/opencollection.yml", "info:\n  name: ' B '\n"},
      {"b/inner/opencollection.yml", "info:\n  name: Inner\n"},
      {"a/deep/opencollection.yml", "info:\n  name: A\n"},
      {"nameless/opencollection.yml", "info: {}\n"},
      {"big/opencollection.yml", "info:\n  name: Big\n#" + std::string(262144, 'x') + "\n"},
      {"node_modules/x/opencollection.yml", "info:\n  name: Hidden\n"},
  });
  // This link leads from `a` back to the top, so a walk that followed it would meet the same
  // folders again and again.
  fs::create_directory_symlink(tree.path, tree.path / "a" / "loop");
  auto scan = scan_for_collections(tree.path);
  ASSERT_TRUE(scan) << scan.error();
  const std::string base = fs::absolute(tree.path).string();
  EXPECT_EQ(scan->found,
            (std::vector<FoundCollection>{{base + "/a/deep", "A"}, {base + "/b", " B "}}));
  EXPECT_EQ(scan->problems, (std::vector<std::string>{base + "/big", base + "/nameless"}));

  // Chosen through a link, the folders found stay under the path that was chosen.
  TempFolder aside(std::map<std::string, std::string>{});
  const fs::path chosen = aside.path / "projects";
  fs::create_directory_symlink(tree.path, chosen);
  scan = scan_for_collections(chosen);
  ASSERT_TRUE(scan) << scan.error();
  // `absolute` keeps the link in the path, where `canonical` would replace it with the target, and
  // the paths found are expected to start with the link.
  const std::string via = fs::absolute(chosen).string();
  EXPECT_EQ(scan->found,
            (std::vector<FoundCollection>{{via + "/a/deep", "A"}, {via + "/b", " B "}}));
}

TEST(ScanForCollections, LinksAreNotFollowedAndACancelStopsTheWalk) {
  using Files = std::map<std::string, std::string>;
  TempFolder outside(Files{{"elsewhere/opencollection.yml", "info:\n  name: Elsewhere\n"}});
  TempFolder tree(Files{{"a/opencollection.yml", "info:\n  name: A\n"}});
  // The target is a good collection, so it stays out of the result only because the link is not
  // followed.
  fs::create_directory_symlink(outside.path / "elsewhere", tree.path / "link");
  auto scan = scan_for_collections(tree.path);
  ASSERT_TRUE(scan) << scan.error();
  ASSERT_EQ(scan->found.size(), 1u);
  EXPECT_EQ(scan->found[0].name, "A");
  // Set before the scan starts, so the walk ends when it looks at the flag. A cancelled scan comes
  // back as an error, not as a partial list that could be taken for a complete one.
  std::atomic<bool> cancel{true};
  auto cancelled = scan_for_collections(tree.path, &cancel);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

// A folder with no request below it is not lost without a word: with its folder.yml (as the
// window makes one) it is an empty folder, otherwise it is said to be left out.
TEST(ReadCollectionFolder, FoldersWithoutRequestsAreShownOrSaid) {
  TempFolder folder({
      {root_file, "info:\n  name: Shop\n"},
      {"a.yml", ok_request},
      {"made/folder.yml", "info:\n  name: Made here\n"},
      {"outer/inner/folder.yml", "info:\n  name: Inner\n"},
      {"notes/readme.txt", "not a request\n"},
      {"broken/folder.yml", "info: [\n"},
      {"links/keep.txt", ""},
  });
  // TempFolder makes only folders that hold a file, so an empty one has to be made by hand. For
  // the same reason `links` was laid out with a file, which is removed next.
  fs::create_directory(folder.path / "bare");
  fs::remove(folder.path / "links" / "keep.txt");
  // The target is a good request in the same collection. It is still not read through the link, so
  // `links` counts as a folder without a request.
  fs::create_symlink(folder.path / "a.yml", folder.path / "links" / "a.yml");
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  const auto &items = contents->collections[0].items;
  // `outer` has neither a request nor a folder.yml of its own; it stays because `inner` below it
  // has one, and it is named after its directory.
  EXPECT_EQ(names_of(items), (std::vector<std::string>{"a", "[Made here]", "[outer]"}));
  ASSERT_EQ(items.size(), 3u);
  const auto &outer = std::get<FolderNode>(items[2]);
  EXPECT_EQ(names_of(outer.children), (std::vector<std::string>{"[Inner]"}));
  EXPECT_EQ(std::get<FolderNode>(outer.children[0]).id, "oc-folder-outer/inner");
  std::map<std::string, std::string> skipped;
  for (const auto &s : contents->skipped)
    skipped[fs::path(s.path).lexically_relative(fs::canonical(folder.path)).generic_string()] =
        s.reason;
  const std::string left_out = "the folder holds no request and no folder.yml: it is left out";
  EXPECT_EQ(skipped["bare"], left_out);
  EXPECT_EQ(skipped["notes"], left_out);
  EXPECT_EQ(skipped["links"], left_out);
  EXPECT_EQ(skipped["links/a.yml"], "a link: links are not followed and are left out");
  // The file that does not read is reported by itself, and its folder is not reported a second
  // time as left out.
  EXPECT_TRUE(skipped.contains("broken/folder.yml"));
  EXPECT_FALSE(skipped.contains("broken"));
  // Three folders left out, one link and one folder file that does not read.
  EXPECT_EQ(skipped.size(), 5u);
}

// A file that does not read back stops no other file from being saved: a folder.yml that does
// not read, a request file whose example repeats a key and an opencollection.yml that repeats a
// key it does not read (both read, with a warning naming them). Each is left as it is and named.
TEST(WriteCollectionFolder, AFileThatDoesNotReadBackIsLeftAsItIs) {
  const std::string broken = "info:\n  name: [x\n";
  const std::string repeated = "http:\n  url: /dup\nexamples:\n  - name: one\n    name: two\n";
  const std::string root = "info:\n  name: Shop\nbundled: false\nbundled: true\n";
  TempFolder folder({
      {root_file, root},
      {"a/dup.yml", repeated},
      {"a/edit.yml", ok_request},
      {"bad/folder.yml", broken},
      {"bad/in.yml", ok_request},
      {"good/folder.yml", "info:\n  name: Good\n"},
      {"good/edit.yml", ok_request},
  });
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  std::map<std::string, std::string> warned;
  for (const auto &w : contents->warnings)
    warned[fs::path(w.path).lexically_relative(folder.path).generic_string()] = w.reason;
  // A key repeated in an example or under a name that is not read gives only a warning, unlike a
  // repeated `url` in a request, for which the whole file is skipped. `bad/folder.yml` does not
  // appear here because it is skipped.
  ASSERT_EQ(warned.size(), 2u);
  EXPECT_EQ(warned["a/dup.yml"],
            "an example repeats a key: duplicate entry with key \"name\" at line 5 column 5; its "
            "first value is read");
  EXPECT_EQ(warned[root_file],
            "a key is repeated: duplicate entry with key \"bundled\" at line 4 column 1; it is "
            "not read");
  // A copy, in which the url of each request is changed below, including the one in `a/dup.yml`.
  // The writer therefore has a reason to rewrite that file and has to leave it alone all the same.
  // One level of folders is enough for the loop, as none here holds another.
  auto collection = contents->collections[0];
  for (auto &node : collection.items) {
    auto *f = std::get_if<FolderNode>(&node);
    ASSERT_TRUE(f);
    for (auto &child : f->children)
      if (auto *r = std::get_if<RequestItem>(&child); r)
        r->request.url = "/edited";
  }
  std::vector<SkippedFile> left_as_is;
  // Files that cannot be rewritten are gathered in `left_as_is`, and the call still succeeds, so
  // the other edits reach the disk.
  auto written = write_collection_folder(fs::canonical(folder.path), collection, &left_as_is);
  ASSERT_TRUE(written) << written.error();
  std::map<std::string, std::string> left;
  for (const auto &file : left_as_is)
    left[fs::path(file.path).lexically_relative(fs::canonical(folder.path)).generic_string()] =
        file.reason;
  ASSERT_EQ(left.size(), 3u);
  // The root file is named although nothing in it was edited. The reader gave the same repeated
  // key as a warning; for the writer it is invalid YAML.
  EXPECT_EQ(left[root_file],
            "invalid YAML: duplicate entry with key \"bundled\" at line 4 column 1");
  EXPECT_EQ(support::read_text_file(folder.path / root_file), root);
  EXPECT_EQ(left["a/dup.yml"],
            "invalid YAML: duplicate entry with key \"name\" at line 5 column 5");
  EXPECT_TRUE(left.contains("bad/folder.yml"));
  EXPECT_EQ(support::read_text_file(folder.path / "bad/folder.yml"), broken);
  EXPECT_EQ(support::read_text_file(folder.path / "a/dup.yml"), repeated);
  // `bad/in.yml` is among them: the folder file beside it does not read, but that does not hold
  // back the request.
  for (const char *edited : {"a/edit.yml", "bad/in.yml", "good/edit.yml"})
    EXPECT_NE(support::read_text_file(folder.path / edited).find("/edited"), std::string::npos)
        << edited;

  // Joining stderr to the output lets the checks below find a message whichever of the two streams
  // it was printed on.
  const auto [status, out] =
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe collection roundtrip '" +
                           folder.path.string() + "' 2>&1");
  EXPECT_EQ(status, 0) << out;
  // `a/dup.yml` and `opencollection.yml` are looked for twice, once with the warning from reading
  // and once with the reason from writing, so neither message may stand in for the other.
  EXPECT_NE(out.find("a/dup.yml: an example repeats a key: "), std::string::npos) << out;
  EXPECT_NE(out.find("Left as it is: "), std::string::npos) << out;
  EXPECT_NE(out.find("a/dup.yml: invalid YAML: "), std::string::npos) << out;
  EXPECT_NE(out.find("bad/folder.yml: "), std::string::npos) << out;
  EXPECT_NE(out.find("opencollection.yml: a key is repeated: "), std::string::npos) << out;
  EXPECT_NE(out.find("/opencollection.yml: invalid YAML: "), std::string::npos) << out;
}

// What the reader cannot use is said and left as it is: an emptied collection or folder file
// (defaulted, never written over), a link (not followed, its target never read, also when its
// target is gone, whatever its name), a huge bad value (quoted only in part, and only that file
// skipped).
TEST(ReadCollectionFolder, EmptiedFilesLinksAndHugeValuesAreSaidAndKept) {
  support::TempDir outside;
  support::write_text_file(outside.path() / "secret.txt", "secret-content\n");
  TempFolder folder({
      {root_file, ""},
      {"a.yml", ok_request},
      {"sub/folder.yml", "\n"},
      {"sub/b.yml", ok_request},
      {"big.yml", std::string(1'000'000, 'x')},
  });
  fs::create_symlink(outside.path() / "secret.txt", folder.path / "passwd.yml");
  fs::create_directory_symlink(outside.path(), folder.path / "sub" / "out");
  // The target is never created, and the link's name does not end in `.yml`. It must still be
  // named as a link, not passed over as something that does not exist.
  fs::create_directory_symlink(outside.path() / "gone", folder.path / "sub" / "moved-away");
  auto contents = read_collection_folder(folder.path);
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents->request_count, 2u);
  std::map<std::string, std::string> skipped;
  for (const auto &s : contents->skipped) {
    // `big.yml` is a single text of a million characters where a mapping is expected, so its error
    // quotes the value. The limit leaves room for a shortened quote and fails for a full one.
    EXPECT_LT(s.reason.size(), 400u) << s.path;
    // The content would turn up in a message if the reader had opened the link and tried to parse
    // what it found there.
    EXPECT_EQ(s.reason.find("secret-content"), std::string::npos);
    skipped[fs::path(s.path).lexically_relative(fs::canonical(folder.path)).generic_string()] =
        s.reason;
  }
  const std::string link = "a link: links are not followed and are left out";
  EXPECT_EQ(skipped["opencollection.yml"], "the file is empty: the collection is named after its "
                                           "folder and has no settings of its own");
  EXPECT_EQ(skipped["sub/folder.yml"],
            "the file is empty: the folder is named after itself and has no settings of its own");
  EXPECT_EQ(skipped["passwd.yml"], link);
  EXPECT_EQ(skipped["sub/out"], link);
  EXPECT_EQ(skipped["sub/moved-away"], link);
  EXPECT_TRUE(skipped["big.yml"].starts_with("invalid type: string \"xxx")) << skipped["big.yml"];
  EXPECT_NE(skipped["big.yml"].find("…\""), std::string::npos) << skipped["big.yml"];
  // The two emptied files, the three links and `big.yml`. An emptied file is listed here although
  // its collection or folder is still read.
  EXPECT_EQ(skipped.size(), 6u);
  // With no name in the root file, the collection takes the name of the directory.
  EXPECT_EQ(contents->collections[0].name, fs::canonical(folder.path).filename().string());

  // The collection now has a name that stands in no file. Writing it back must not put that name,
  // or a folder's, into the emptied files, so neither may be among the paths written.
  auto written = write_collection_folder(fs::canonical(folder.path), contents->collections[0]);
  ASSERT_TRUE(written) << written.error();
  for (const auto &path : *written)
    EXPECT_FALSE(path.filename() == root_file || path.filename() == "folder.yml") << path;
  EXPECT_EQ(support::read_text_file(folder.path / root_file), "");
  EXPECT_EQ(support::read_text_file(folder.path / "sub/folder.yml"), "\n");

  // The probe's roundtrip copies as the reader reads: the links stay out of the copy, are
  // listed, and the linked file's content is never printed.
  const auto err = outside.path() / "stderr.txt";
  // Stderr goes to a file outside the collection folder, so that the two streams can be checked
  // apart: the output must not mention the emptied files, while the links have to be named among
  // the messages.
  const auto [status, out] =
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe collection roundtrip '" +
                           folder.path.string() + "' 2>'" + err.string() + "'");
  const std::string messages = support::read_text_file(err);
  EXPECT_EQ(status, 0) << messages;
  EXPECT_EQ(out.find(root_file), std::string::npos) << out;
  EXPECT_EQ(out.find("folder.yml"), std::string::npos) << out;
  EXPECT_EQ(messages.find("secret-content"), std::string::npos) << messages;
  EXPECT_NE(messages.find("passwd.yml: " + link), std::string::npos) << messages;
  EXPECT_NE(messages.find("sub/out: " + link), std::string::npos) << messages;
  // A bound on all messages together; quoting `big.yml` in full would exceed it by far.
  EXPECT_LT(messages.size(), 3000u);

  // So does the copy that `sidebar open` opens: the links stay links, and the sidebar names
  // them without their target's content; a relative link out of the folder still points at
  // its target from the copy, so it is named as in the folder itself.
  TempFolder named(
      {{root_file, "info:\n  name: Linked\n"}, {"a.yml", ok_request}, {"sub/b.yml", ok_request}});
  fs::create_symlink(outside.path() / "secret.txt", named.path / "passwd.yml");
  fs::create_directory_symlink(outside.path(), named.path / "sub" / "out");
  // The path from `sub` to the target is worked out on the text of the two paths, so both are made
  // canonical first; a link inside either would make the number of steps upwards wrong. The check
  // that follows makes sure the link resolves before the test relies on it.
  fs::create_directory_symlink(
      fs::canonical(outside.path()).lexically_relative(fs::canonical(named.path / "sub")),
      named.path / "sub" / "rel");
  ASSERT_TRUE(fs::is_directory(named.path / "sub" / "rel"));
  fs::create_directory_symlink(outside.path() / "gone", named.path / "sub" / "moved-away");
  const auto [open_status, rows] =
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe sidebar open '" +
                           named.path.string() + "' 2>&1");
  EXPECT_EQ(open_status, 0) << rows;
  EXPECT_EQ(rows.find("secret-content"), std::string::npos) << rows;
  EXPECT_NE(rows.find("passwd.yml: " + link), std::string::npos) << rows;
  EXPECT_NE(rows.find("sub/out: " + link), std::string::npos) << rows;
  EXPECT_NE(rows.find("sub/rel: " + link), std::string::npos) << rows;
  EXPECT_NE(rows.find("sub/moved-away: " + link), std::string::npos) << rows;
}

} // namespace
} // namespace selvor::opencollection

namespace selvor::opencollection {
namespace {

// A collection script another client keeps under `request`, typed into at its end: each state on
// the way (a line break, two, the new line) changes only the lines it must.
TEST(WriteScopeFile, AScriptTypedIntoAtItsEndChangesItsOwnLines) {
  // `write_scope_file` is given the text and returns the new one, so the shared fixture can be
  // used where it lies, without a copy.
  const fs::path source(std::string(SELVOR_SHARED_FIXTURES_DIR) +
                        "/opencollection/DEFRA__waste-regulator-case-management");
  const std::string text = support::read_text_file(source / "opencollection.yml");
  auto folder = read_collection_folder(source);
  ASSERT_TRUE(folder) << folder.error();
  const auto &c = folder->collections.at(0);
  // Splits a text into lines without their breaks, and a break at the end adds no empty line:
  // "a\nb\n" gives `a` and `b`. For a last line without a break `nl - at` is a very large count,
  // which substr cuts down to what is left.
  auto lines_of = [](const std::string &t) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < t.size()) {
      const auto nl = t.find('\n', at);
      out.push_back(t.substr(at, nl - at));
      at = nl == std::string::npos ? t.size() : nl + 1;
    }
    return out;
  };
  const auto before = lines_of(text);
  // Indexes count from 0 and belong to this fixture. The check below stops the test if the `code`
  // line has moved.
  const std::size_t code_line = 24, last_line = 43; // `code: |-`, the script's last line
  ASSERT_EQ(before.at(code_line), "      code: |-");
  struct Row {
    const char *typed;
    const char *indicator;
    std::vector<std::string> added;
  };
  // In YAML `|-` drops the line breaks at the end of a block, `|` keeps one and `|+` keeps them
  // all. One typed break therefore changes only the indicator, and so do two. Once text follows
  // the break, the script ends without one again: `|-` stays and one line is added, with the
  // script's indentation of eight spaces.
  const Row rows[] = {
      {"\n", "      code: |", {}},
      {"\n\n", "      code: |+", {}},
      {"\n// x", "      code: |-", {"        // x"}},
  };
  for (const auto &row : rows) {
    // Copied for each row, so that each text is typed onto the original script and not onto what
    // the row before left.
    RequestRuntime runtime = c.runtime;
    runtime.scripts.at(0).code += row.typed;
    // Name and variables are passed as they were read, so a changed line outside the script would
    // be the writer's doing and show up in the comparison.
    auto out = write_scope_file(
        {text, c.name, "x", std::nullopt, std::nullopt, c.variables, runtime, ScriptSyntax::bruno});
    ASSERT_TRUE(out && *out) << row.typed;
    auto expected = before;
    expected[code_line] = row.indicator;
    // Index 43 is the script's last line, so the new lines go in at 44, right behind it. For the
    // first two rows `added` is empty and nothing is inserted.
    expected.insert(expected.begin() + last_line + 1, row.added.begin(), row.added.end());
    EXPECT_EQ(lines_of(**out), expected) << row.typed;
  }
}

} // namespace
} // namespace selvor::opencollection
