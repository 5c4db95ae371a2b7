/*
 * Checks the plain records and the small functions that work on them: defaults, deep equality and
 * copies, enum spellings, error texts, blob paths, theme colours and variable scopes. The secret
 * tests follow a request through a split, which blanks private values and files them under field
 * paths, and then through the apply step, which puts them back by those same paths. The scope
 * tests cover ordered maps, the flags that redirect a scope to another tier, and snapshots that
 * stay fixed while the shared store is updated.
 */
#include "domain/records/document_error.h"
#include "domain/records/request.h"
#include "domain/records/request_secrets.h"
#include "domain/records/settings.h"
#include "domain/records/stored_response.h"
#include "domain/records/theme.h"
#include "domain/records/variable_scopes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace selvor {
namespace {

TEST(RequestRecord, NewRequestHasTheDocumentedDefaults) {
  const RequestState request = default_request_state();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.body_mode, BodyMode::raw);
  EXPECT_EQ(request.raw_format, RawFormat::text);
  EXPECT_EQ(request.auth.kind, AuthKind::none);
  EXPECT_EQ(request.auth.oauth2.redirect_uri, "http://127.0.0.1:8788/callback");
  EXPECT_EQ(request.auth.oauth2.token_query_key, "access_token");
  EXPECT_TRUE(request.auth.oauth2.pkce);
  EXPECT_TRUE(request.auth.oauth2.auto_fetch);
  // No expiry is a state of its own, held as an empty optional and not as zero.
  EXPECT_FALSE(request.auth.oauth2.token.expires_at.has_value());
  EXPECT_TRUE(request.settings.follow_redirects);
  EXPECT_EQ(request.settings.max_redirects, 10u);
  EXPECT_TRUE(request.settings.verify_ssl);
  EXPECT_TRUE(request.settings.encode_url);
  EXPECT_TRUE(request.runtime.empty());
  EXPECT_TRUE(request.vars.empty());
}

TEST(RequestRecord, EqualityLooksAtEveryDepth) {
  // The base has two headers and an example with two headers, so that swapping a pair is a real
  // change of order. The expiry starts at 100 so that the first case differs by value, not by
  // presence.
  const RequestState base = [] {
    RequestState r;
    r.headers = {{"A", "1", "", true}, {"B", "2", "", true}};
    r.auth.oauth2.token.expires_at = 100;
    ResponseExample example;
    example.name = "ok";
    example.headers = {{"x", "1"}, {"y", "2"}};
    r.examples.push_back(example);
    return r;
  }();
  struct Case {
    const char *what;
    void (*change)(RequestState &);
  };
  const Case cases[] = {
      {"token expiry", [](RequestState &r) { r.auth.oauth2.token.expires_at = 101; }},
      {"header order", [](RequestState &r) { std::swap(r.headers[0], r.headers[1]); }},
      {"header case", [](RequestState &r) { r.headers[0].key = "a"; }},
      {"example header order",
       [](RequestState &r) { std::swap(r.examples[0].headers[0], r.examples[0].headers[1]); }},
      {"assertion value none vs empty",
       [](RequestState &r) {
         r.runtime.assertions.push_back({"status", "eq", "", "", false});
       }},
      {"env var kind", [](RequestState &r) { r.vars.pre_request.push_back(EnvVar{}); }},
  };
  EXPECT_TRUE(request_state_eq(base, clone_request_state(base)));
  for (const Case &c : cases) {
    // Each case changes its own clone. With a shared copy the differences would pile up, and one
    // that went unnoticed would be hidden by an earlier one.
    RequestState changed = clone_request_state(base);
    c.change(changed);
    EXPECT_FALSE(request_state_eq(base, changed)) << c.what;
  }
}

TEST(RequestRecord, SecretAndLocalFieldsAreMarked) {
  RequestState request;
  request.auth.oauth1_token = "t1";
  request.auth.edgegrid_access_token = "ea";
  request.auth.edgegrid_client_token = "ec";
  request.auth.oauth2.token.refresh_token = "rt";
  // The three flags after the value are enabled, secret and local, so only the second row is
  // marked secret.
  request.vars.pre_request = {{"plain", "p", true, false, false, std::nullopt},
                              {"hidden", "s", true, true, false, std::nullopt}};
  request.multipart_params = {{"f", "/tmp/x", MultipartKind::file, "", "", true},
                              {"t", "text", MultipartKind::text, "", "", true}};
  std::map<std::string, std::string> secrets;
  // The visitor passes a field path along with the value. For list rows the path holds the row's
  // index in the whole list, so "hidden" is reported as vars.pre_request[1] even though the plain
  // row before it is passed over.
  for_each_request_secret(request, [&](std::string_view path, std::string &value) {
    secrets[std::string(path)] = value;
  });
  EXPECT_EQ(secrets.at("auth.oauth1_token"), "t1");
  EXPECT_EQ(secrets.at("auth.edgegrid_access_token"), "ea");
  EXPECT_EQ(secrets.at("auth.edgegrid_client_token"), "ec");
  EXPECT_EQ(secrets.at("auth.oauth2.token.refresh_token"), "rt");
  EXPECT_EQ(secrets.at("vars.pre_request[1].value"), "s");
  EXPECT_FALSE(secrets.contains("vars.pre_request[0].value"));

  request.binary_file = "/home/me/body.bin";
  request.multipart_params.push_back({"rel", "files/a.txt", MultipartKind::file, "", "", true});
  auto split = split_request_secrets(request);
  // Only absolute file paths are taken out: the binary body and the first multipart row. The
  // second row is of kind text, so its value stays whatever it looks like.
  EXPECT_EQ(split.paths, (FieldTextMap{{"binary_file", "/home/me/body.bin"},
                                       {"multipart_params[0].value", "/tmp/x"}}));
  EXPECT_EQ(split.request.multipart_params[0].value, "");
  EXPECT_EQ(split.request.multipart_params[1].value, "text");
  // A path relative to the collection stays in the shared file.
  EXPECT_EQ(split.request.multipart_params[2].value, "files/a.txt");
  // The paths name rows by index, so values return to the right rows only if the lists keep their
  // order and length between the split and this call.
  auto back = apply_request_secrets(split.request, split.secrets, split.paths);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->multipart_params, request.multipart_params);
  EXPECT_EQ(back->binary_file, request.binary_file);
}

// The values of credential headers stay out of shared files; other headers stay as they are.
TEST(RequestSecrets, TheNineCredentialHeadersAreSplitOff) {
  struct Case {
    const char *name;
    bool secret;
  } cases[] = {
      {"Authorization", true},
      {"proxy-authorization", true},
      {"Cookie", true},
      {"Set-Cookie", true},
      {"X-API-Key", true},
      {"api-key", true},
      {"X-Auth-Token", true},
      {"X-Access-Token", true},
      {" x-session-token ", true},
      {"X-Api-Keys", false},
      {"Accept", false},
      {"", false},
  };
  // Names are compared without regard to case and with outer spaces ignored, so " x-session-token
  // " counts. The whole name has to match, so "X-Api-Keys" keeps its value in the shared request.
  for (const auto &c : cases) {
    RequestState request;
    request.headers = {{c.name, "value-1", "", true}};
    const auto split = split_request_secrets(request);
    EXPECT_EQ(split.request.headers[0].value, c.secret ? "" : "value-1") << c.name;
    EXPECT_EQ(split.secrets.contains("headers[0].value"), c.secret) << c.name;
    // The apply step must restore the value whichever side of the split it went to.
    auto back = apply_request_secrets(split.request, split.secrets, split.paths);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->headers[0].value, "value-1") << c.name;
  }
}

TEST(EnumTexts, SpellingsRoundTripAndMatchExactly) {
  EXPECT_EQ(enum_text(BodyMode::graph_ql), "graph-ql");
  EXPECT_EQ(enum_from_text<BodyMode>("graph-ql"), BodyMode::graph_ql);
  // Enum texts are matched by exact spelling and case. An unknown text gives an empty result and
  // no fallback value, so callers have to handle it.
  EXPECT_FALSE(enum_from_text<BodyMode>("GraphQL").has_value());
  // This enum is spelled with a capital, unlike the lower-case, hyphenated body modes, so one
  // naming rule cannot be assumed for all enums.
  EXPECT_EQ(enum_from_text<KeymapPreset>("Postman"), KeymapPreset::Postman);
  EXPECT_FALSE(enum_from_text<KeymapPreset>("postman").has_value());
  EXPECT_EQ(enum_text(ScriptKind::before_request), "before-request");
}

TEST(SettingsRecord, DefaultsOfANewDocument) {
  const SettingsDocument s = default_settings_document();
  EXPECT_EQ(s.kind, "selvor-settings");
  EXPECT_EQ(s.theme, "One Dark");
  EXPECT_EQ(s.git_panel.fallback_branch_name, "main");
  EXPECT_EQ(s.git_panel.commit_title_max_length, 0u);
  EXPECT_EQ(s.keymap_preset, KeymapPreset::Selvor);
  EXPECT_EQ(s.script_syntax, ScriptSyntax::scrivel);
}

TEST(DocumentErrorText, EveryVariantRendersItsLine) {
  // Each variant is paired with its complete line, so a changed word or a swapped argument shows
  // up. For wrong_kind the expected kind comes first and the actual one second.
  const std::pair<DocumentError, std::string> cases[] = {
      {DocumentError::wrong_kind("selvor-settings", "selvor-ui"),
       "expected document kind selvor-settings, got selvor-ui"},
      {DocumentError::unsupported_version("selvor-workspace", 2),
       "unsupported schema version 2 for selvor-workspace"},
      {DocumentError::invalid_version("selvor-workspace"),
       "invalid schema version for selvor-workspace"},
      {DocumentError::invalid_id(), "document ID must not be empty"},
      {DocumentError::duplicate_id("a"), "duplicate document ID: a"},
      {DocumentError::invalid_path("../x"), "invalid portable path: ../x"},
      {DocumentError::invalid_overlay_field("auth.nope"),
       "unknown or invalid overlay field: auth.nope"},
  };
  for (const auto &[error, text] : cases)
    EXPECT_EQ(error.text(), text);
  // The debug form depends on what the variant carries: named fields in braces, a single value in
  // parentheses, or the bare name when there is nothing to show. Strings are quoted in it.
  EXPECT_EQ(DocumentError::wrong_kind("a", "b").debug_text(),
            "WrongKind { expected: \"a\", actual: \"b\" }");
  EXPECT_EQ(DocumentError::duplicate_id("x").debug_text(), "DuplicateId(\"x\")");
  EXPECT_EQ(DocumentError::invalid_id().debug_text(), "InvalidId");
}

TEST(BlobPath, DerivedFromTheDigest) {
  const std::string digest(64, 'a');
  // The first two characters of the digest name a subdirectory, and the file name still carries
  // the full digest.
  EXPECT_EQ(blob_path_for_digest(digest), "blobs/sha256/aa/" + digest + ".deflate");
}

TEST(ThemeColorText, AcceptsTheFourFormsOnly) {
  struct Case {
    const char *text;
    std::optional<ThemeColor> color;
  };
  // Accepted are "#" and 3, 4, 6 or 8 hex digits, with outer spaces trimmed. In the short forms
  // each digit is doubled, so "#f80a" becomes ff, 88, 00 and alpha aa. Without alpha digits the
  // colour is opaque, 255. Five digits, a missing "#" and non-hex letters are refused.
  const Case cases[] = {
      {"#FFF", ThemeColor{255, 255, 255, 255}},
      {"  #00ff0080 ", ThemeColor{0, 255, 0, 0x80}},
      {"#f80a", ThemeColor{0xff, 0x88, 0x00, 0xaa}},
      {"#102030", ThemeColor{0x10, 0x20, 0x30, 0xff}},
      {"00ff00", std::nullopt},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse_theme_color(c.text), c.color) << c.text;
}

TEST(ThemeColorText, SyntaxLookupTakesTheFirstUsableCandidate) {
  // Wraps any JSON value as a style's colour, so that a value of the wrong type can be tested too.
  auto style = [](JsonValue color) { return JsonValue::object({{"color", std::move(color)}}); };
  const std::vector<JsonMember> syntax = {
      {"string", style(JsonValue::string("nope"))},
      {"string.special", style(JsonValue::string("#010203"))},
      {"text.literal", style(JsonValue::string("#ffffff"))},
      {"number", style(JsonValue::number("5"))},
  };
  const std::string_view strings[] = {"String", "string", "string.special", "text.literal"};
  // The candidates are tried in order. "String" matches no entry because case counts, "string" is
  // found but "nope" is not a colour, and "string.special" gives 1, 2, 3. The search ends there,
  // before the white of "text.literal".
  EXPECT_EQ(lookup_theme_syntax_color(strings, syntax), (ThemeColor{1, 2, 3, 255}));
  const std::string_view numbers[] = {"number"};
  // The entry exists, but its colour is a JSON number and not a string, so it is skipped like an
  // unreadable one.
  EXPECT_EQ(lookup_theme_syntax_color(numbers, syntax), std::nullopt);
  EXPECT_EQ(lookup_theme_syntax_color({}, syntax), std::nullopt);
}

TEST(VariableScopesRecord, MapsKeepInsertionOrderAndCopiesAreApart) {
  VariableScopes scopes;
  scopes.request.set("a", "1");
  scopes.request.set("b", "2");
  // Setting a key again replaces its value in place: "a" stays the first entry and no third one
  // appears.
  scopes.request.set("a", "3");
  ASSERT_EQ(scopes.request.entries().size(), 2u);
  EXPECT_EQ(scopes.request.entries()[0], (OrderedStringMap::Entry{"a", "3"}));
  EXPECT_EQ(scopes.request.entries()[1].first, "b");

  VariableScopes copy = clone_variable_scopes(scopes);
  // Both the map and the declared kinds are changed in the copy, since either one being shared
  // would leak into the original.
  copy.request.set("c", "4");
  copy.declared_kinds[{VarTier::request, "a"}] = EnvVarKind::number;
  EXPECT_FALSE(scopes.request.contains("c"));
  EXPECT_TRUE(scopes.declared_kinds.empty());
}

TEST(VariableScopesRecord, ScopesResolveThroughTheFlags) {
  VariableScopes s;
  EXPECT_EQ(s.resolve(VarTarget::folder), VarTier::folder);
  s.folder_upward = true;
  // Flags chain. A folder write goes up to the collection, and once collection writes go to global
  // as well, the folder follows through both steps. The flags are set one after another here, so
  // each expectation builds on the earlier ones.
  EXPECT_EQ(s.resolve(VarTarget::folder), VarTier::collection);
  s.collection_to_global = true;
  EXPECT_EQ(s.resolve(VarTarget::folder), VarTier::global);
  EXPECT_EQ(s.resolve(VarTarget::collection), VarTier::global);
  EXPECT_EQ(s.resolve(VarTarget::environment), VarTier::environment);
  s.environment_to_global = true;
  EXPECT_EQ(s.resolve(VarTarget::environment), VarTier::global);
  // With all three flags set, a request target still resolves to its own tier.
  EXPECT_EQ(s.resolve(VarTarget::request), VarTier::request);
}

TEST(VariableScopesRecord, ReadersKeepTheirSnapshotAcrossAnUpdate) {
  auto store = new_variable_scopes();
  // A reader that took its snapshot before the update goes on seeing an empty run scope. The new
  // value appears only in a snapshot taken afterwards.
  auto before = store->snapshot();
  store->update([](VariableScopes &s) { s.run.set("x", "1"); });
  EXPECT_TRUE(before->run.empty());
  EXPECT_EQ(*store->snapshot()->run.find("x"), "1");
}

} // namespace
} // namespace selvor
