/*
 * Feeds .bru text to the block parser and its converters and checks the JSON they produce for
 * requests, auth, folder settings and environments. Most checks go through member_text(), which
 * follows a dotted path into the JSON and returns that member as compact text, so a table row
 * needs just an input, a path and the expected text. Two tests compare the output with fixture
 * JSON whose layout differs, so they look members up under different paths on the two sides. The
 * others pin defaults, rejected values and reads from disk.
 */
#include "domain/import/bru/bru_blocks.h"
#include "domain/import/bru/bru_folder_files.h"
#include "domain/import/bru/bru_request.h"
#include "domain/json/fields.h"
#include "domain/json/reader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

// The fixture tests below depend on this folder, whose place comes from a macro that the build has
// to define.
const fs::path bru_request_fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "bruno";

// Follows the path one key at a time. For "request.method" the first pass looks up "request" and
// moves start to 8, and the second finds no further dot, looks up "method" and stops. A key that
// itself contains a dot can't be reached this way.
std::string member_text(const JsonValue &value, std::string_view path) {
  const JsonValue *at = &value;
  std::size_t start = 0;
  while (at && start <= path.size()) {
    const std::size_t dot = path.find('.', start);
    // When there is no further dot the length is npos - start, which substr cuts down to the rest
    // of the path.
    at = at->find(path.substr(start, dot - start));
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  // A JSON string keeps its quotes in compact text, so a bare absent can't be confused with a
  // string value, and an empty string shows as "".
  return at ? compact_text(*at) : "absent";
}

// The first argument is the name to use when the text gives none, which is why several cases
// expect "fallback".
std::string request_member(std::string_view text, std::string_view path) {
  return member_text(bru_request_to_json("fallback", text), path);
}

// Even an empty file gives the full set of request members, so code that reads the result can
// count on finding them. Optional members such as tags, settings and examples are left out until
// the text has them.
TEST(BruRequest, EmptyFileGivesDefaults) {
  EXPECT_EQ(compact_text(bru_request_to_json("fallback", "")),
            R"({"type":"http","name":"fallback","seq":1,"request":{"method":"","url":"",)"
            R"("params":[],"headers":[],"auth":{"mode":"none"},"body":{"mode":"none"},)"
            R"("script":{},"vars":{},"assertions":[],"tests":"","docs":""}})");
}

// The first method block wins, so post before get gives POST. Method blocks are matched in lower
// case, so "GET {" gives an empty method, while the method inside an http block is trimmed and
// upper-cased. A plain body block counts as JSON when no mode is named, and body:json beats it
// when both are present.
TEST(BruRequest, Members) {
  struct Case {
    const char *text;
    // A dotted path as member_text() reads it. It may stop at a whole object or array, which is
    // then compared in full.
    const char *path;
    // Compact JSON text, so strings carry their quotes; "absent" without them means that the
    // member must not exist.
    const char *value;
  };
  // A seq must be a whole number that fits, with an optional plus sign: "+42" gives 42, while -1,
  // 1.5, a lone "+" and a 20-digit number all fall back to 1. Settings are strict too: "TRUE" is
  // not "true" and gives false, and a timeout of "soon" is left out. A block written as a list
  // where pairs are expected adds nothing, and tags must be a list, so "a, b" gives no tags.
  const std::vector<Case> cases = {
      {"meta {\n  name:  \n}", "name", R"("fallback")"},
      {"meta {\n  name: A \n  type: graphql\n}", "name", R"("A")"},
      {"meta {\n  type: graphql\n}", "type", R"("graphql")"},
      {"meta {\n  seq: -1\n}", "seq", "1"},
      {"meta {\n  seq: 1.5\n}", "seq", "1"},
      {"meta {\n  seq: +\n}", "seq", "1"},
      {"meta {\n  seq: 99999999999999999999\n}", "seq", "1"},
      {"meta {\n  seq: +42\n}", "seq", "42"},
      {"meta [\n  name\n]", "name", R"("fallback")"},
      {"post {\n  url: a\n}\nget {\n  url: b\n}", "request.method", R"("POST")"},
      {"http {\n  method: purge \n  url: u\n}", "request.method", R"("PURGE")"},
      {"GET {\n  url: u\n}", "request.method", R"("")"},
      {"get {\n  url: u\n}\nbody {\n  {\"a\":1}\n}", "request.body",
       R"({"mode":"json","json":"{\"a\":1}"})"},
      {"get {\n  body: json\n}\nbody {\n  b\n}\nbody:json {\n  j\n}", "request.body",
       R"({"mode":"json","json":"j"})"},
      {"get {\n  body: formUrlEncoded\n}", "request.body",
       R"({"mode":"formUrlEncoded","formUrlEncoded":[]})"},
      {"get {\n  body: xml\n}\nbody:xml {\n  <a/>\n}", "request.body",
       R"({"mode":"xml","xml":"<a/>"})"},
      {"get {\n  body: graphql\n}\nbody:graphql {\n  q\n}", "request.body",
       R"({"mode":"graphql","graphql":{"query":"q","variables":""}})"},
      {"get {\n  body: binary\n}", "request.body", R"({"mode":"binary"})"},
      {"get {\n  body: multipartForm\n}\nbody:multipart-form {\n  f: @file(a.png|b.png|) "
       "@contentType(image/png)\n  g: @file(x\n}",
       "request.body.multipartForm",
       R"([{"name":"f","enabled":true,"contentType":"image/png","value":["a.png","b.png"],)"
       R"("type":"file"},{"name":"g","enabled":true,"contentType":"","value":"@file(x",)"
       R"("type":"text"}])"},
      {"get {\n  body: file\n}\nbody:file {\n  ~file: @file(p.json) "
       "@contentType(application/json)\n"
       "  file: raw\n}",
       "request.body.file",
       R"([{"filePath":"p.json","contentType":"application/json","selected":false},)"
       R"({"filePath":"raw","contentType":"","selected":true}])"},
      {"get {\n  url: u\n}\nquery {\n  a: 1\n}\nparams:path [\n  x\n]\nparams:path {\n  id: 2\n}",
       "request.params",
       R"([{"name":"a","value":"1","enabled":true,"type":"query"},)"
       R"({"name":"id","value":"2","enabled":true,"type":"path"}])"},
      {"settings {\n  encodeUrl: TRUE\n  followRedirects: true\n  timeout: soon\n  "
       "maxRedirects: 5\n}",
       "request.settings", R"({"encodeUrl":false,"followRedirects":true,"maxRedirects":5})"},
      {"settings {\n}", "request.settings", "{}"},
      {"example {\n}\nexample {\n  a\n}\nexample [\n]", "examples", "[{},{},{}]"},
      {"meta {\n  tags: a, b\n}", "tags", "absent"},
      {"meta {\n  tags: [\n    a\n  ]\n}", "tags", R"(["a"])"},
  };
  // In the file cases, "@file(a.png|b.png|)" splits at the bars and drops the empty last part,
  // giving two paths. Without its closing bracket the same mark is plain text. A leading "~" on a
  // body:file row makes it unselected.
  for (const Case &c : cases)
    EXPECT_EQ(request_member(c.text, c.path), c.value) << c.text;
}

// The mode comes from the argument, not from the blocks found. A known mode without its block, or
// with a list in its place, still gets its keys with empty values, while "hawk" gives the mode and
// nothing else. Keys must be spelled as the block expects: access_key_id does not fill
// accessKeyId.
TEST(BruRequest, AuthBlocks) {
  struct Case {
    const char *text;
    const char *mode;
    const char *auth;
  };
  const std::vector<Case> cases = {
      {"", "bearer", R"({"mode":"bearer","bearer":{"token":""}})"},
      {"auth:none {\n  a: b\n}", "none", R"({"mode":"none"})"},
      {"", "hawk", R"({"mode":"hawk"})"},
      {"auth:awsv4 {\n  access_key_id: a\n}", "awsv4",
       R"({"mode":"awsv4","awsv4":{"accessKeyId":"","secretAccessKey":"","sessionToken":"",)"
       R"("service":"","region":"","profileName":""}})"},
      {"auth:ntlm {\n  domain: d\n}", "ntlm",
       R"({"mode":"ntlm","ntlm":{"username":"","password":"","domain":"d"}})"},
      {"auth:apikey [\n  key\n]", "apikey",
       R"({"mode":"apikey","apikey":{"key":"","value":"","placement":""}})"},
      {"auth:oauth1 {\n  private_key: @file(/keys/k.pem)\n  include_body_hash: true\n}", "oauth1",
       R"({"mode":"oauth1","oauth1":{"consumerKey":"","consumerSecret":"","accessToken":"",)"
       R"("accessTokenSecret":"","callbackUrl":"","verifier":"","signatureMethod":"",)"
       R"("privateKey":"/keys/k.pem","privateKeyType":"file","timestamp":"","nonce":"",)"
       R"("version":"","realm":"","placement":"","includeBodyHash":true}})"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(compact_text(bru_auth_to_json(parse_bru_blocks(c.text), c.mode)), c.auth) << c.text;

  // Joins the key and its type with nothing between them, so the expected value is two quoted JSON
  // strings side by side.
  const auto oauth1_key = [](const char *value) {
    const JsonValue auth = bru_auth_to_json(
        parse_bru_blocks(std::string("auth:oauth1 {\n  private_key: ") + value + "\n}"), "oauth1");
    return member_text(auth, "oauth1.privateKey") + member_text(auth, "oauth1.privateKeyType");
  };
  // The mark is not closed, so the value is kept as a literal key of type "text". With a complete
  // @file(...) mark, as in the table above, the path is taken out and the type becomes "file".
  EXPECT_EQ(oauth1_key("@file("), R"("@file(""text")");

  const auto oauth2 = [](const std::string &text, std::string_view path) {
    return member_text(bru_auth_to_json(parse_bru_blocks(text), "oauth2"), path);
  };
  // autoFetchToken is on unless the text is exactly "false", so a capitalised "False" leaves it
  // on.
  EXPECT_EQ(oauth2("", "oauth2.autoFetchToken"), "true");
  EXPECT_EQ(oauth2("auth:oauth2 {\n  auto_fetch_token: False\n}", "oauth2.autoFetchToken"), "true");
  EXPECT_EQ(oauth2("auth:oauth2 {\n  auto_fetch_token: false\n}", "oauth2.autoFetchToken"),
            "false");
  // pkce works the other way round from autoFetchToken: "yes" is not accepted as true and gives
  // false.
  EXPECT_EQ(oauth2("auth:oauth2 {\n  pkce: yes\n}", "oauth2.pkce"), "false");
  // A blank placement is left out altogether instead of being written as an empty string.
  EXPECT_EQ(oauth2("auth:oauth2 {\n  credentials_placement:  \n}", "oauth2.credentialsPlacement"),
            "absent");
  // The block name decides the group and where the value is sent. auth_req:headers and plain
  // auth_req both land in "authorization", the second with "body" as its place, while a trailing
  // colon gives an empty one. A matching block without rows still creates its group, as "refresh"
  // shows. The list-shaped token_req adds no row, and the unknown name "other" is ignored.
  EXPECT_EQ(oauth2("auth:oauth2:additional_params:auth_req:headers {\n  a: 1\n}\n"
                   "auth:oauth2:additional_params:refresh_token_req:query {\n}\n"
                   "auth:oauth2:additional_params:auth_req {\n  b: 2\n}\n"
                   "auth:oauth2:additional_params:access_token_req: {\n  c: 3\n}\n"
                   "auth:oauth2:additional_params:token_req [\n  d\n]\n"
                   "auth:oauth2:additional_params:other {\n  e: 5\n}\n",
                   "oauth2.additionalParameters"),
            R"({"authorization":[{"name":"a","value":"1","enabled":true,"sendIn":"headers"},)"
            R"({"name":"b","value":"2","enabled":true,"sendIn":"body"}],"refresh":[],)"
            R"("token":[{"name":"c","value":"3","enabled":true,"sendIn":""}]})");
}

// bruno-lang's own parser fixture: the rows and texts it expects, matched member by member.
TEST(BruRequest, AgreesWithTheBrunoLangFixture) {
  const fs::path dir = bru_request_fixtures / "usebruno__bruno__bruno-lang";
  const JsonValue item =
      bru_request_to_json("request", support::read_text_file(dir / "request.bru"));
  const auto expected = parse_json(support::read_text_file(dir / "request.json"));
  // The checks below dereference expected, so the test has to stop here if the fixture did not
  // parse.
  ASSERT_TRUE(expected);
  // Rows compared without their key order, which the two shapes do not share.
  const auto rows = [](const JsonValue *list, const std::vector<std::string_view> &keys) {
    std::string out;
    // The conditional yields a vector by value in the null case, and the range-for keeps that
    // temporary alive until the loop ends.
    for (const JsonValue &row : list ? list->items() : std::vector<JsonValue>{}) {
      for (const std::string_view key : keys)
        out += member_text(row, key) + " ";
      out += "\n";
    }
    return out;
  };
  // Dereferencing is sound because the converter writes a request member even for empty text.
  const JsonValue &request = *item.find("request");
  EXPECT_EQ(rows(request.find("params"), {"name", "value", "enabled", "type"}),
            rows(expected->find("params"), {"name", "value", "enabled", "type"}));
  EXPECT_EQ(rows(request.find("headers"), {"name", "value", "enabled"}),
            rows(expected->find("headers"), {"name", "value", "enabled"}));
  // The fixture JSON follows the block names (meta.name, http.url), while the converter puts name
  // and tags at the top and the URL under request.
  EXPECT_EQ(member_text(item, "name"), member_text(*expected, "meta.name"));
  EXPECT_EQ(member_text(item, "tags"), member_text(*expected, "meta.tags"));
  EXPECT_EQ(member_text(request, "url"), member_text(*expected, "http.url"));
  EXPECT_EQ(member_text(request, "body.json"), member_text(*expected, "body.json"));
  // A converted request carries the body of its chosen mode only, so the other bodies need a
  // request that selects them. The text is rebuilt from a short get block naming the mode plus the
  // fixture from "body:json {" onward, which cuts off the fixture's own method block. If that
  // marker were missing, substr would throw out_of_range.
  for (const std::string_view mode : {"text", "xml", "sparql"}) {
    const JsonValue body = bru_request_to_json(
        "r", "get {\n  body: " + std::string(mode) + "\n}\n" +
                 support::read_text_file(dir / "request.bru")
                     .substr(support::read_text_file(dir / "request.bru").find("body:json {")));
    EXPECT_EQ(member_text(body, "request.body." + std::string(mode)),
              member_text(*expected, "body." + std::string(mode)));
  }
  EXPECT_EQ(rows(request.find("assertions"), {"name", "value", "enabled"}),
            rows(expected->find("assertions"), {"name", "value", "enabled"}));
  EXPECT_EQ(member_text(request, "auth.bearer.token"), member_text(*expected, "auth.bearer.token"));
  EXPECT_EQ(member_text(request, "docs"), member_text(*expected, "docs"));
  EXPECT_EQ(member_text(request, "tests"), member_text(*expected, "tests"));
  EXPECT_EQ(member_text(request, "script.req"), member_text(*expected, "script.req"));

  // Converting a request gives one auth object, for the mode it selects. Parsing the blocks once
  // and asking for each mode in turn reaches the other auth blocks of the same fixture.
  const BruBlocks blocks = parse_bru_blocks(support::read_text_file(dir / "request.bru"));
  for (const std::string_view mode : {"awsv4", "basic", "wsse", "digest"})
    EXPECT_EQ(member_text(bru_auth_to_json(blocks, mode), mode),
              member_text(*expected, "auth." + std::string(mode)))
        << mode;
  const JsonValue oauth2 = bru_auth_to_json(blocks, "oauth2");
  // These keys are compared one by one instead of as a whole object, so a mismatch names its key
  // and members outside the list do not matter.
  for (const std::string_view key :
       {"accessTokenUrl", "authorizationUrl", "autoFetchToken", "autoRefreshToken", "callbackUrl",
        "clientId", "clientSecret", "credentialsPlacement", "grantType", "pkce", "refreshTokenUrl",
        "scope", "state", "tokenHeaderPrefix", "tokenPlacement", "tokenSource"})
    EXPECT_EQ(member_text(oauth2, "oauth2." + std::string(key)),
              member_text(*expected, "auth.oauth2." + std::string(key)))
        << key;
  // This form is not the body the fixture selects, so its rows are read straight from the block.
  const JsonValue form = bru_block_entries_json(blocks, "body:form-urlencoded");
  EXPECT_EQ(rows(&form, {"name", "value", "enabled"}),
            rows(expected->find("body")->find("formUrlEncoded"), {"name", "value", "enabled"}));
}

// auth appears only when its mode is not blank, and meta only when the text has a meta block.
// Unlike in a request, a blank name stays an empty string and a bad seq such as "3a" is left out
// instead of becoming 1, so the caller can tell that no usable value was given.
TEST(BruFolderFiles, RootObjects) {
  struct Case {
    const char *text;
    const char *root;
  };
  const std::vector<Case> cases = {
      {"", R"({"request":{"headers":[],"script":{},"vars":{},"tests":""},"docs":""})"},
      {"auth {\n  mode:  \n}",
       R"({"request":{"headers":[],"script":{},"vars":{},"tests":""},"docs":""})"},
      {"auth {\n  mode: bearer\n}\nauth:bearer {\n  token: t\n}",
       R"({"request":{"headers":[],"script":{},"vars":{},"tests":"",)"
       R"("auth":{"mode":"bearer","bearer":{"token":"t"}}},"docs":""})"},
      {"meta {\n  name: F\n  seq: +3\n}",
       R"({"request":{"headers":[],"script":{},"vars":{},"tests":""},"docs":"",)"
       R"("meta":{"name":"F","seq":3}})"},
      {"meta {\n  name:  \n  seq: 3a\n}",
       R"({"request":{"headers":[],"script":{},"vars":{},"tests":""},"docs":"",)"
       R"("meta":{"name":""}})"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(compact_text(bru_folder_root_json(c.text)), c.root) << c.text;
}

// bruno-lang's collection fixture: the root object carries the same headers, vars, scripts and
// docs.
TEST(BruFolderFiles, AgreesWithTheBrunoLangFixture) {
  const fs::path dir = bru_request_fixtures / "usebruno__bruno__bruno-lang";
  const JsonValue root = bru_folder_root_json(support::read_text_file(dir / "collection.bru"));
  const auto expected = parse_json(support::read_text_file(dir / "collection.json"));
  ASSERT_TRUE(expected);
  // Row order matters here, but the order of keys inside a row does not, because the three members
  // are looked up by name.
  const auto rows = [](const JsonValue *list) {
    std::string out;
    for (const JsonValue &row : list ? list->items() : std::vector<JsonValue>{})
      out += member_text(row, "name") + member_text(row, "value") + member_text(row, "enabled");
    return out;
  };
  const JsonValue &request = *root.find("request");
  EXPECT_EQ(rows(request.find("headers")), rows(expected->find("headers")));
  // The inner find() is dereferenced at once, so both sides must have a vars object, as the
  // fixture does.
  EXPECT_EQ(rows(request.find("vars")->find("req")), rows(expected->find("vars")->find("req")));
  EXPECT_EQ(rows(request.find("vars")->find("res")), rows(expected->find("vars")->find("res")));
  EXPECT_EQ(member_text(request, "script"), member_text(*expected, "script"));
  EXPECT_EQ(member_text(root, "docs"), member_text(*expected, "docs"));
  // Written out as a literal, so this one value does not depend on the layout of the fixture JSON.
  EXPECT_EQ(member_text(request, "auth"), R"({"mode":"none"})");
}

TEST(BruFolderFiles, ReadingFromDisk) {
  support::TempDir dir;
  std::vector<BruFileWarning> warnings;
  // A missing file and a folder in place of a file are both normal: the call returns nothing and
  // adds no warning.
  EXPECT_FALSE(read_bru_folder_file(dir.path() / "folder.bru", warnings));
  EXPECT_FALSE(read_bru_folder_file(dir.path(), warnings));
  EXPECT_TRUE(warnings.empty());

  support::write_text_file(dir.path() / "folder.bru", "meta {\n  name: F\n}\n");
  const auto root = read_bru_folder_file(dir.path() / "folder.bru", warnings);
  ASSERT_TRUE(root);
  EXPECT_EQ(member_text(*root, "meta.name"), R"("F")");

  // The byte 0xFF can't occur in valid UTF-8. The file is there but can't be used, so this time a
  // warning with its full path is added.
  support::write_text_file(dir.path() / "collection.bru", "meta {\n  name: \xff\n}\n");
  EXPECT_FALSE(read_bru_folder_file(dir.path() / "collection.bru", warnings));
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].subject, (dir.path() / "collection.bru").string());
  EXPECT_TRUE(warnings[0].message.starts_with("Can't read file (")) << warnings[0].message;

  // A link is never followed, so a file outside the folder is not read through it.
  fs::create_symlink(dir.path() / "folder.bru", dir.path() / "link.bru");
  EXPECT_FALSE(read_bru_folder_file(dir.path() / "link.bru", warnings));
  // Still the one warning from the bad file above: the link is refused without adding another.
  EXPECT_EQ(warnings.size(), 1U);
}

// A leading "~" disables a variable, and a "~" with no name after it is dropped. Secrets come from
// the list form and have names but no values. Neither x from the second vars block nor a from the
// vars:secret block in braces reaches the result.
TEST(BruFolderFiles, Environments) {
  EXPECT_EQ(compact_text(bru_environment_to_json(
                "dev", "vars {\n  host: h\n  ~port: 1\n}\nvars {\n  x: y\n}\n"
                       "vars:secret [\n  token,\n  ~key, ~\n]\nvars:secret {\n  a: b\n}\n")),
            R"({"name":"dev","variables":[)"
            R"({"name":"host","value":"h","enabled":true,"secret":false},)"
            R"({"name":"port","value":"1","enabled":false,"secret":false},)"
            R"({"name":"token","value":"","enabled":true,"secret":true},)"
            R"({"name":"key","value":"","enabled":false,"secret":true}]})");
  // Rows of all externalsecrets blocks are pooled as empty objects, 2 from a and 3 from b making
  // 5. The number survives; the names and values do not.
  EXPECT_EQ(member_text(bru_environment_to_json("e", "vars:externalsecrets:a {\n  x: 1\n  y: 2\n}\n"
                                                     "vars:externalsecrets:b {\n  x: 1\n  y: 2\n"
                                                     "  z: 3\n}\n"),
                        "externalSecrets"),
            R"({"variables":[{},{},{},{},{}]})");
}

// Every request file of the real folders reads, with the requests their sources count.
TEST(BruRequest, RealCollectionFolders) {
  const std::vector<std::pair<const char *, std::size_t>> folders = {
      {"Altinn__dialogporten-bruno", 77},
      {"davidbmaier__nadeo-api-bruno", 72},
      {"educredentials__bruno-oid4vc-test-flow", 7},
      {"GarciaDan__bruno-cli-ci-example", 3},
  };
  for (const auto &[name, requests] : folders) {
    std::size_t with_method = 0;
    for (const auto &file : fs::recursive_directory_iterator(bru_request_fixtures / name)) {
      const fs::path rel = fs::relative(file.path(), bru_request_fixtures / name);
      // rel.begin() is the first part of the path below the collection, so only the top
      // environments folder is left out. folder.bru and collection.bru hold settings and are
      // passed over at any depth.
      if (file.path().extension() != ".bru" || *rel.begin() == "environments" ||
          file.path().filename() == "folder.bru" || file.path().filename() == "collection.bru")
        continue;
      const JsonValue item = bru_request_to_json("x", support::read_text_file(file.path()));
      // The compared text is an empty JSON string with its quotes, which is what a file without a
      // method block gives. Such files are not counted as requests.
      if (member_text(item, "request.method") != R"("")")
        ++with_method;
    }
    EXPECT_EQ(with_method, requests) << name;
  }
}

} // namespace
