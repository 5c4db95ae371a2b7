// The request's other field kinds (form and multipart rows, GraphQL, the notes of params and
// headers, a path parameter, the response captures and assertions, the proxy, the OAuth 2.0
// extra parameters and the fields of the auth kinds), each in a request file of its own in a git
// copy of a real collection: typed key by key with a frame after each key, then left by Tab,
// Shift+Tab, Escape, Enter, a click elsewhere, a tab switch, a choice in the environment switcher
// or the environment panel's button. Only the field's own file changes, and only by what was
// typed; a secret's edit stays with its tab; passing through changes nothing.
#include "app/services/window_shell_services.h"
#include "shell/field_text.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"
#include "tests/shell/field_targets_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::request_field_targets {

using namespace field_targets;

struct RequestFile {
  const char *name;
  const char *text;
};

const RequestFile request_files[] = {
    {"form.yml", R"(info:
  name: form
  type: http
  seq: 10

http:
  method: POST
  url: http://127.0.0.1:9/form
  body:
    type: form-urlencoded
    data:
      - name: fu
        value: one
        description: fnote

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"multipart.yml", R"(info:
  name: multipart
  type: http
  seq: 11

http:
  method: POST
  url: http://127.0.0.1:9/multipart
  body:
    type: multipart-form
    data:
      - name: mp
        type: text
        value: two

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"graphql.yml", R"(info:
  name: graphql
  type: http
  seq: 12

http:
  method: POST
  url: http://127.0.0.1:9/graphql
  body:
    type: graphql
    data:
      query: |-
        { items }
      variables: |-
        {"v": 1}

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"notes.yml", R"(info:
  name: notes
  type: http
  seq: 13

http:
  method: GET
  url: http://127.0.0.1:9/notes/:id?p=1
  headers:
    - name: x-h
      value: h
      description: hnote
  params:
    - name: p
      value: "1"
      type: query
      description: pnote
    - name: id
      value: "7"
      type: path

settings:
  encodeUrl: true
  timeout: 0
  followRedirects: true
  maxRedirects: 10
  verifySsl: true
  proxy: http://127.0.0.1:8888
)"},
    {"aws.yml", R"(info:
  name: aws
  type: http
  seq: 19

http:
  method: GET
  url: http://127.0.0.1:9/aws
  auth:
    type: awsv4
    accessKeyId: AKID
    secretAccessKey: ''
    service: execute-api
    region: us-east-1

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"oauth1.yml", R"(info:
  name: oauth1
  type: http
  seq: 20

http:
  method: GET
  url: http://127.0.0.1:9/oauth1
  auth:
    type: oauth1
    consumerKey: ck
    consumerSecret: ''
    signatureMethod: HMAC-SHA1
    realm: rl

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"ntlm.yml", R"(info:
  name: ntlm
  type: http
  seq: 21

http:
  method: GET
  url: http://127.0.0.1:9/ntlm
  auth:
    type: ntlm
    username: nu
    password: ''
    domain: dom

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"capture.yml", R"(info:
  name: capture
  type: http
  seq: 22

http:
  method: GET
  url: http://127.0.0.1:9/capture

runtime:
  actions:
    - type: set-variable
      phase: after-response
      selector:
        expression: res.body.id
      variable:
        name: cap
        scope: environment

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"basic.yml", R"(info:
  name: basic
  type: http
  seq: 14

http:
  method: GET
  url: http://127.0.0.1:9/basic
  auth:
    type: basic
    username: ann
    password: ''

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"digest.yml", R"(info:
  name: digest
  type: http
  seq: 15

http:
  method: GET
  url: http://127.0.0.1:9/digest
  auth:
    type: digest
    username: dan
    password: ''

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"apikey.yml", R"(info:
  name: apikey
  type: http
  seq: 16

http:
  method: GET
  url: http://127.0.0.1:9/apikey
  auth:
    type: apikey
    key: x-key
    value: ''
    placement: header

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"oauth2.yml", R"(info:
  name: oauth2
  type: http
  seq: 17

http:
  method: GET
  url: http://127.0.0.1:9/oauth2
  auth:
    type: oauth2
    flow: authorization_code
    authorizationUrl: http://127.0.0.1:9/authorize
    accessTokenUrl: http://127.0.0.1:9/token
    refreshTokenUrl: http://127.0.0.1:9/refresh
    callbackUrl: http://127.0.0.1:8788/callback
    credentials:
      clientId: cid
      placement: body
    scope: read
    state: st
    pkce: {}
    tokenConfig:
      placement:
        header: Token
      source: access_token
    settings:
      autoFetchToken: true
      autoRefreshToken: false

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"wsse.yml", R"(info:
  name: wsse
  type: http
  seq: 23

http:
  method: GET
  url: http://127.0.0.1:9/wsse
  auth:
    type: wsse
    username: wu
    password: ''

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"edgegrid.yml", R"(info:
  name: edgegrid
  type: http
  seq: 24

http:
  method: GET
  url: http://127.0.0.1:9/edgegrid
  auth:
    type: akamai-edgegrid
    accessToken: ''
    clientToken: ''
    clientSecret: ''
    baseURL: http://127.0.0.1:9/akab
    headersToSign: x-sign
    maxBodySize: 131072
    nonce: nn
    timestamp: ts

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"oauth2params.yml", R"(info:
  name: oauth2params
  type: http
  seq: 25

http:
  method: GET
  url: http://127.0.0.1:9/oauth2params
  auth:
    type: oauth2
    flow: authorization_code
    authorizationUrl: http://127.0.0.1:9/authorize
    accessTokenUrl: http://127.0.0.1:9/token
    callbackUrl: http://127.0.0.1:8788/callback
    credentials:
      clientId: cid
      placement: body
    pkce: {}
    tokenConfig:
      placement:
        header: Bearer
      source: access_token
    settings:
      autoFetchToken: true
      autoRefreshToken: false
    additionalParameters:
      authorizationRequest:
        - name: audience
          value: aud
          placement: query

settings:
  encodeUrl: true
  timeout: 0
)"},
    {"assert.yml", R"(info:
  name: assert
  type: http
  seq: 26

http:
  method: GET
  url: http://127.0.0.1:9/assert

runtime:
  assertions:
    - expression: res.status
      operator: eq
      value: "200"
      description: ok

settings:
  encodeUrl: true
  timeout: 0
)"},
};

class RequestFieldTargets : public FieldTargetsWindow {
public:
  void SetUp() override {
    copy_ = w_.copy_of_fixture("MatthiasOs__renault-api-bruno");
    for (const RequestFile &f : request_files)
      std::ofstream(copy_ / f.name) << f.text;
    field_targets::git(copy_, "init -q");
    field_targets::git(copy_, "add -A");
    field_targets::git(copy_, "commit -qm f");
    // The notes column of the rows is a setting; shown here so that the notes can be typed in.
    app().settings.show_kv_notes = true;
    w_.open(copy_);
    other_tab_ = open_item("Cars.yml");
    for (const RequestFile &f : request_files) {
      tabs_[f.name] = open_item(f.name);
      ASSERT_FALSE(tabs_[f.name].empty()) << f.name;
    }
  }

  // A dozen tabs do not fit the strip, where the field's tab may be scrolled out of sight: it is
  // brought forward as a click on it would.
  void activate(const std::string &tab) {
    shell::activate_request_tab(app().shell, tab);
    w_.settle();
    ASSERT_EQ(active_tab(), tab);
  }

  // The lower OAuth 2.0 fields, the GraphQL variables.
  void bring_into_view(const std::string &id) { field_targets::bring_into_view(w_, id); }

  // The keys on the note of the notes request's one param row, its Params tab shown.
  void press_last_param_note() {
    ASSERT_NO_FATAL_FAILURE(activate(tabs_.at("notes.yml")));
    w_.click("request-tab-params");
    const FieldId note = field(FieldKind::ParamDesc, 0);
    ASSERT_NO_FATAL_FAILURE(bring_into_view(element(note)));
    ASSERT_NO_FATAL_FAILURE(press(element(note)));
    ASSERT_EQ(app().shell.focus.focused_field, note);
  }

  std::map<std::string, std::string> tabs_;
};

struct Kind {
  const char *name;
  FieldId field;
  // The request file that holds it, and the panel's tab and sub-tab that show it.
  const char *file;
  const char *panel_tab;
  const char *sub_tab;
  // The text in front of what was typed, on its line of the saved file.
  const char *stem;
  // Enter (and Tab) are typed into a multi-line editor: there they are edits.
  bool multiline = false;
  // A secret is kept out of the shared file: the file keeps it empty, the tab what was typed.
  bool secret = false;
};

struct Ending {
  const char *name;
  std::function<void(RequestFieldTargets &)> run;
};

const Ending endings[] = {
    {"tab", {}},
    {"shift-tab", {}},
    {"escape", {}},
    {"enter", {}},
    {"click elsewhere", [](RequestFieldTargets &t) { t.press(element(field(FieldKind::Url))); }},
    {"tab switch", [](RequestFieldTargets &t) { t.w_.click(t.other_tab_); }},
    {"switcher",
     [](RequestFieldTargets &t) {
       // The switcher sits at the top of the environment panel.
       t.w_.click("env-manager-button");
       t.w_.click("env-switcher-button");
       t.type("renault");
       ASSERT_TRUE(t.w_.window().keystrokes("enter"));
       t.w_.settle();
       t.w_.click("env-manager-button");
     }},
    {"panel button",
     [](RequestFieldTargets &t) {
       t.w_.click("env-manager-button");
       t.w_.click("env-manager-button");
     }},
};

std::string without(std::string text, const std::string &part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

TEST_F(RequestFieldTargets, EachFieldChangesOnlyItsOwnFileAndNothingWithoutAnEdit) {
  constexpr const char *auth = "request-tab-auth";
  constexpr const char *body = "request-tab-body";
  constexpr const char *params = "request-tab-params";
  const Kind kinds[] = {
      {"form key", field(FieldKind::FormKey, 0), "form.yml", body, nullptr, "name: fu"},
      {"form value", field(FieldKind::FormValue, 0), "form.yml", body, nullptr, "value: one"},
      {"form note", field(FieldKind::FormDesc, 0), "form.yml", body, nullptr, "description: fnote"},
      {"multipart key", field(FieldKind::MultipartKey, 0), "multipart.yml", body, nullptr,
       "name: mp"},
      {"multipart value", field(FieldKind::MultipartValue, 0), "multipart.yml", body, nullptr,
       "value: two"},
      {"graphql query", field(FieldKind::GraphQlQuery), "graphql.yml", body, nullptr, "{ items }",
       true},
      {"graphql variables", field(FieldKind::GraphQlVariables), "graphql.yml", body, nullptr,
       "{\"v\": 1}", true},
      {"param note", field(FieldKind::ParamDesc, 0), "notes.yml", params, nullptr,
       "description: pnote"},
      {"header note", field(FieldKind::HeaderDesc, 0), "notes.yml", "request-tab-headers", nullptr,
       "description: hnote"},
      {"path param value", field(FieldKind::PathParamValue, 0), "notes.yml", params, nullptr, "7"},
      {"proxy url", field(FieldKind::SettingsProxyUrl), "notes.yml", "request-tab-settings",
       nullptr, "proxy: http"},
      {"basic username", field(FieldKind::AuthUsername), "basic.yml", auth, nullptr,
       "username: ann"},
      {"basic password", field(FieldKind::AuthPassword), "basic.yml", auth, nullptr, "password: ''",
       false, true},
      {"digest username", field(FieldKind::AuthUsername), "digest.yml", auth, nullptr,
       "username: dan"},
      {"digest password", field(FieldKind::AuthPassword), "digest.yml", auth, nullptr,
       "password: ''", false, true},
      {"api key name", field(FieldKind::AuthApiKeyName), "apikey.yml", auth, nullptr, "key: x-key"},
      {"api key value", field(FieldKind::AuthApiKeyValue), "apikey.yml", auth, nullptr, "value: ''",
       false, true},
      {"oauth2 auth url", field(FieldKind::AuthOAuthAuthorizeUrl), "oauth2.yml", auth, nullptr,
       "authorizationUrl: http://127.0.0.1:9/authorize"},
      {"oauth2 token url", field(FieldKind::AuthOAuthTokenUrl), "oauth2.yml", auth, nullptr,
       "accessTokenUrl: http://127.0.0.1:9/token"},
      {"oauth2 refresh url", field(FieldKind::AuthOAuthRefreshUrl), "oauth2.yml", auth, nullptr,
       "refreshTokenUrl: http://127.0.0.1:9/refresh"},
      {"oauth2 callback", field(FieldKind::AuthOAuthRedirectUri), "oauth2.yml", auth, nullptr,
       "callbackUrl: http://127.0.0.1:8788/callback"},
      {"oauth2 client id", field(FieldKind::AuthOAuthClientId), "oauth2.yml", auth, nullptr,
       "clientId: cid"},
      {"oauth2 client secret", field(FieldKind::AuthOAuthClientSecret), "oauth2.yml", auth, nullptr,
       "clientId: cid", false, true},
      {"oauth2 scope", field(FieldKind::AuthOAuthScope), "oauth2.yml", auth, nullptr,
       "scope: read"},
      {"oauth2 state", field(FieldKind::AuthOAuthState), "oauth2.yml", auth, nullptr, "state: st"},
      {"oauth2 token prefix", field(FieldKind::AuthOAuthTokenPrefix), "oauth2.yml", auth, nullptr,
       "header: Token"},
      {"aws access key", field(FieldKind::AuthAwsAccessKey), "aws.yml", auth, nullptr,
       "accessKeyId: AKID"},
      {"aws service", field(FieldKind::AuthAwsService), "aws.yml", auth, nullptr,
       "service: execute-api"},
      {"aws region", field(FieldKind::AuthAwsRegion), "aws.yml", auth, nullptr,
       "region: us-east-1"},
      {"oauth1 consumer key", field(FieldKind::AuthOAuth1ConsumerKey), "oauth1.yml", auth, nullptr,
       "consumerKey: ck"},
      {"oauth1 realm", field(FieldKind::AuthOAuth1Realm), "oauth1.yml", auth, nullptr, "realm: rl"},
      {"ntlm username", field(FieldKind::AuthUsername), "ntlm.yml", auth, nullptr, "username: nu"},
      {"ntlm domain", field(FieldKind::AuthNtlmDomain), "ntlm.yml", auth, nullptr, "domain: dom"},
      {"capture name", field(FieldKind::EnvCaptureName, 0), "capture.yml", "request-tab-vars",
       "vars-tab-1", "name: cap"},
      {"capture expression", field(FieldKind::EnvCaptureExpression, 0), "capture.yml",
       "request-tab-vars", "vars-tab-1", "expression: res.body.id"},
      {"wsse username", field(FieldKind::AuthUsername), "wsse.yml", auth, nullptr, "username: wu"},
      {"wsse password", field(FieldKind::AuthPassword), "wsse.yml", auth, nullptr, "password: ''",
       false, true},
      {"edgegrid access token", field(FieldKind::AuthEdgeGridAccessToken), "edgegrid.yml", auth,
       nullptr, "accessToken: ''", false, true},
      {"edgegrid client token", field(FieldKind::AuthEdgeGridClientToken), "edgegrid.yml", auth,
       nullptr, "clientToken: ''", false, true},
      {"edgegrid client secret", field(FieldKind::AuthEdgeGridClientSecret), "edgegrid.yml", auth,
       nullptr, "clientSecret: ''", false, true},
      {"edgegrid base url", field(FieldKind::AuthEdgeGridBaseUrl), "edgegrid.yml", auth, nullptr,
       "baseURL: http://127.0.0.1:9/akab"},
      {"edgegrid headers to sign", field(FieldKind::AuthEdgeGridHeadersToSign), "edgegrid.yml",
       auth, nullptr, "headersToSign: x-sign"},
      {"edgegrid nonce", field(FieldKind::AuthEdgeGridNonce), "edgegrid.yml", auth, nullptr,
       "nonce: nn"},
      {"edgegrid timestamp", field(FieldKind::AuthEdgeGridTimestamp), "edgegrid.yml", auth, nullptr,
       "timestamp: ts"},
      {"oauth2 extra param name", field(FieldKind::AuthOAuthParamName, 0), "oauth2params.yml", auth,
       nullptr, "name: audience"},
      {"oauth2 extra param value", field(FieldKind::AuthOAuthParamValue, 0), "oauth2params.yml",
       auth, nullptr, "value: aud"},
      {"assertion expression", field(FieldKind::AssertExpression, 0), "assert.yml",
       "request-tab-script", "script-tab-0", "expression: res.status"},
      {"assertion operator", field(FieldKind::AssertOperator, 0), "assert.yml",
       "request-tab-script", "script-tab-0", "operator: eq"},
      {"assertion value", field(FieldKind::AssertValue, 0), "assert.yml", "request-tab-script",
       "script-tab-0", "value: \"200"},
      {"assertion description", field(FieldKind::AssertDescription, 0), "assert.yml",
       "request-tab-script", "script-tab-0", "description: ok"},
  };
  int n = 0;
  for (const Kind &kind : kinds)
    for (const Ending &ending : endings)
      for (bool edited : {false, true}) {
        SCOPED_TRACE(
            fmt::format("{} then {}{}", kind.name, ending.name, edited ? ", typed" : ", unedited"));
        const std::string_view e = ending.name;
        // Enter and Tab in a multi-line editor are typed into it.
        const bool edits_itself = kind.multiline && (e == "enter" || e == "tab");
        if (!edited && edits_itself)
          continue;
        const std::string &tab = tabs_.at(kind.file);
        if (active_tab() != tab)
          activate(tab);
        if (kind.panel_tab)
          w_.click(kind.panel_tab);
        if (kind.sub_tab)
          w_.click(kind.sub_tab);
        // A case that failed leaves no edit for the next one.
        for (const std::string &t : modified_tabs())
          app().services.window_shell->save_request_to_collection(app(), t);
        const auto before = files();
        ASSERT_NO_FATAL_FAILURE(bring_into_view(element(kind.field)));
        ASSERT_NO_FATAL_FAILURE(press(element(kind.field)));
        ASSERT_EQ(app().shell.focus.focused_field, kind.field);
        ASSERT_TRUE(w_.window().keystrokes("end"));
        w_.settle();
        // In a field whose text wraps, the first End goes to the end of the visual row and the
        // second to the end of the text; in one row it stays there.
        ASSERT_TRUE(w_.window().keystrokes("end"));
        w_.settle();
        const std::string typed = "zq" + std::to_string(++n);
        const std::string opened = shell::field_model_text(app(), kind.field).value_or("");
        if (edited) {
          ASSERT_NO_FATAL_FAILURE(type(typed));
          // After End, a line field's keys go to its end, also in one whose text wraps.
          if (!kind.multiline) {
            EXPECT_EQ(shell::field_model_text(app(), kind.field), opened + typed);
          }
        }
        if (!ending.run) {
          ASSERT_TRUE(w_.window().keystrokes(ending.name));
          w_.settle();
        } else {
          ASSERT_NO_FATAL_FAILURE(ending.run(*this));
          w_.settle();
        }
        auto after = files();
        std::set<std::string> tabs = modified_tabs();
        // The edit is the field's tab's alone: in its file, or held by the tab until saved.
        EXPECT_TRUE(tabs.empty() || tabs == std::set<std::string>{tab})
            << fmt::format("{}", fmt::join(tabs, ","));
        auto changed = support::changed_files(before, after);
        if (!edited) {
          EXPECT_EQ(changed, std::set<std::string>{});
          EXPECT_EQ(tabs, std::set<std::string>{});
          continue;
        }
        EXPECT_TRUE(changed.empty() || changed == std::set<std::string>{kind.file})
            << fmt::format("{}", fmt::join(changed, ","));
        if (!kind.secret) {
          EXPECT_TRUE(!changed.empty() || !tabs.empty()) << "the edit went nowhere";
        }
        // Whatever the tab holds is written, into its own file only.
        if (!tabs.empty()) {
          app().services.window_shell->save_request_to_collection(app(), tab);
          w_.settle();
          after = files();
          changed = support::changed_files(before, after);
          if (kind.secret) {
            EXPECT_TRUE(changed.empty() || changed == std::set<std::string>{kind.file});
          } else {
            EXPECT_EQ(changed, std::set<std::string>{kind.file});
          }
          EXPECT_EQ(modified_tabs(), std::set<std::string>{});
        }
        const std::string &was = std::get<1>(before.at(kind.file));
        const std::string &text = std::get<1>(after.at(kind.file));
        if (kind.secret) {
          // The file keeps the secret out; the tab holds what was typed.
          EXPECT_EQ(text, was);
          EXPECT_NE(text.find(kind.stem), std::string::npos) << text;
          activate(tab);
          EXPECT_NE(shell::field_model_text(app(), kind.field).value_or("").find(typed),
                    std::string::npos);
        } else if (kind.multiline) {
          // An editor's caret may rest on a line typed before: what was typed follows its start,
          // before the next block.
          const auto s = text.find(kind.stem), t = text.find(typed, s);
          EXPECT_TRUE(s != std::string::npos && t != std::string::npos &&
                      text.substr(s, t - s).find(": |-") == std::string::npos)
              << text;
        } else {
          // What was typed is all that changed, on the line of the field's text.
          EXPECT_EQ(without(text, typed), was);
          bool found = false;
          for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            const auto s = line.find(kind.stem);
            found = found || (s != std::string::npos && line.find(typed, s) != std::string::npos);
            at = end + 1;
          }
          EXPECT_TRUE(found) << text;
        }
      }
  // Only the files edited differ from the commit, and no other file appeared.
  std::set<std::string> edited_files;
  for (const Kind &k : kinds)
    if (!k.secret)
      edited_files.insert(k.file);
  std::string expected;
  for (const std::string &f : edited_files)
    expected += " M " + f + "\n";
  EXPECT_EQ(field_targets::git(copy_, "status --porcelain"), expected);
}

// Tab from the last param's note adds the table's blank row, with the proxy in the same file:
// passing through marks nothing, and neither autosave's save nor Ctrl+S writes the file.
TEST_F(RequestFieldTargets, TabThroughTheLastParamNoteWritesNothing) {
  app().settings.autosave_requests = true;
  ASSERT_NO_FATAL_FAILURE(press_last_param_note());
  ASSERT_TRUE(w_.window().keystrokes("tab"));
  w_.settle();
  // The row Tab added is there and holds the focus.
  ASSERT_EQ(shell::active_request_tab(app().shell).request.params.size(), 2u);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ParamKey, 1));
  EXPECT_EQ(modified_tabs(), std::set<std::string>{});
  EXPECT_FALSE(shell::follow_autosave(app()));
  ASSERT_TRUE(w_.window().keystrokes("ctrl-s"));
  w_.settle();
  idle();
  EXPECT_EQ(modified_tabs(), std::set<std::string>{});
  EXPECT_EQ(field_targets::git(copy_, "status --porcelain"), "");
}

// Tab through the row Tab added and on: each Tab reaches something new, and the empty row goes
// once the keys leave it.
TEST_F(RequestFieldTargets, TabLeavesTheRowTabAddedAndGoesOn) {
  ASSERT_NO_FATAL_FAILURE(press_last_param_note());
  std::vector<std::string> reached;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(w_.window().keystrokes("tab"));
    w_.settle();
    const auto &f = app().shell.focus.focused_field;
    std::string at = fmt::format("field {}/{}", static_cast<int>(f.kind), f.row);
    if (f.is_none()) {
      const auto stop = w_.window().window().keyboard_stop();
      at = stop ? fmt::format("stop {}", w_.window().window().keyboard_stops()[*stop].key)
                : "nothing";
    }
    reached.push_back(at);
  }
  for (std::size_t i = 1; i < reached.size(); ++i)
    EXPECT_NE(reached[i], reached[i - 1]) << fmt::format("{}", fmt::join(reached, " | "));
  EXPECT_EQ(field_targets::git(copy_, "status --porcelain"), "");
}

} // namespace selvor::request_field_targets
