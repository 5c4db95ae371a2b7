// Files of this computer that a request names are read only after the user agreed to send them
// to that host, or picked them here.
#include "features/request/send/local_files.h"
#include "features/request/send/local_files_ask.h"

#include "domain/body/request_body.h"
#include "domain/opencollection/collection_folder.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/send/collection_send.h"
#include "features/sidebar/request_actions.h"
#include "support/peers.h"
#include "support/process.h"
#include "support/scripted_server.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace selvor::send {
namespace {

namespace fs = std::filesystem;

// Checks two pure helpers without a window: which paths a request would read, and the form of the
// destination that a confirmation is stored under.
TEST(LocalFiles, WhatASendReadsAndWhereItGoes) {
  RequestState binary;
  binary.method = "POST";
  binary.body_mode = BodyMode::binary_file;
  // The spaces are deliberate: the path is expected back trimmed, as "/data/a.bin".
  binary.binary_file = "  /data/a.bin ";
  // The copy keeps POST, which matters because a GET yields no files at all.
  RequestState multipart = binary;
  multipart.body_mode = BodyMode::multipart_form;
  auto row = [](const char *key, const char *value, MultipartKind kind) {
    MultipartParam p;
    p.key = key;
    p.value = value;
    p.kind = kind;
    return p;
  };
  // Expected are the file rows in order of first appearance. "text" looks like a path but is sent
  // as text, and "again" repeats the path of "one", so four rows give two files. The relative path
  // comes back as written.
  multipart.multipart_params = {row("one", "/data/a.bin", MultipartKind::file),
                                row("text", "/not/a/file", MultipartKind::text),
                                row("two", "rel/b.png", MultipartKind::file),
                                row("again", "/data/a.bin", MultipartKind::file)};
  RequestState keyed;
  keyed.auth.kind = AuthKind::oauth1;
  keyed.auth.oauth1_consumer_key = "ck";
  keyed.auth.oauth1_signature_method = OAuth1SignatureMethod::rsa_sha256;
  keyed.auth.oauth1_private_key = " /keys/signer.pem";
  keyed.auth.oauth1_private_key_is_file = true;
  // Differs from the binary case in the method alone, so the empty list can come from nothing
  // else.
  RequestState get = binary;
  get.method = "GET";
  RequestState pasted_key = keyed;
  // The key text still looks like a path; the cleared flag is what makes it key material and not a
  // file.
  pasted_key.auth.oauth1_private_key_is_file = false;

  const struct {
    const char *name;
    // A reference to one of the locals above, so those must outlive the table.
    const RequestState &request;
    std::vector<std::string> files;
  } cases[] = {
      {"binary body", binary, {"/data/a.bin"}},
      {"multipart file rows, each once", multipart, {"/data/a.bin", "rel/b.png"}},
      {"OAuth 1.0 key file", keyed, {"/keys/signer.pem"}},
      {"a GET sends no body", get, {}},
      {"a pasted key is no file", pasted_key, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(request_local_files(c.request), c.files) << c.name;

  // A destination is scheme, host and port. The host is lowered, port 80 is dropped for http while
  // 8443 stays, path and query go, and an address without a scheme counts as http.
  for (const auto &[url, destination] : std::vector<std::pair<std::string, std::string>>{
           {"http://Example.com:80/x?y", "http://example.com"},
           {"https://api.example.com:8443/v1", "https://api.example.com:8443"},
           {"  127.0.0.1:5000/post", "http://127.0.0.1:5000"},
       })
    EXPECT_EQ(local_files_destination(url), destination) << url;
}

// Picked files count for any destination, confirmed ones just for the destination they are stored
// under.
TEST(LocalFiles, OnlyPicksAndConfirmationsForThatHostCount) {
  LocalFileTrust trust;
  trust.picked = {"/mine.txt"};
  trust.confirmed["http://a.test"] = {"/shared.txt"};
  const std::vector<std::string> files{"/mine.txt", "/shared.txt", "/other.txt"};
  EXPECT_EQ(unconfirmed_local_files(trust, "http://a.test", files),
            std::vector<std::string>{"/other.txt"});
  EXPECT_EQ(unconfirmed_local_files(trust, "https://a.test", files),
            (std::vector<std::string>{"/shared.txt", "/other.txt"}));

  // What is written must read back equal, or a restart would lose or change the user's answers.
  auto read = parse_local_file_trust(local_file_trust_text(trust));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, trust);
  // Entries of another shape are dropped; they can only make a send ask.
  auto odd = parse_local_file_trust(
      R"({"picked": ["/p", 3, ""], "confirmed": {"http://h": "/x", "http://g": ["/y"]}})");
  ASSERT_TRUE(odd);
  // The number 3 and the empty string are dropped, and the good entry beside them is kept.
  EXPECT_EQ(odd->picked, std::set<std::string>{"/p"});
  EXPECT_EQ(odd->confirmed, (std::map<std::string, std::set<std::string>>{{"http://g", {"/y"}}}));
  // A root that is not an object is refused outright, unlike a bad entry inside one.
  EXPECT_FALSE(parse_local_file_trust("[]"));
}

// A collection folder as another program writes it: no block of ours in any file.
struct SharedFolder {
  // Must stay the first member: root and files are initialised from its path, and members are
  // initialised in order of declaration.
  support::TempDir dir;
  fs::path root = dir.path() / "shared";
  // Lies beside root and not in it, so the files to be sent are neither part of the collection nor
  // of contents().
  fs::path files = dir.path() / "files";

  explicit SharedFolder(const std::string &host) {
    fs::create_directories(root);
    fs::create_directories(files);
    support::write_text_file(files / "payload.txt", "bytes from the shared folder");
    support::write_text_file(files / "report.txt", "report row 1");
    support::write_text_file(files / "swapped.txt", "bytes a script chose");
    support::write_text_file(files / "picked.txt", "bytes picked here");
    support::write_text_file(root / "opencollection.yml",
                             "opencollection: \"1.0.0\"\ninfo:\n  name: shared\n");
    // Sends payload.txt by absolute path as the whole body.
    support::write_text_file(root / "upload.yml", "info:\n  name: upload\n  type: http\n  seq: 1\n"
                                                  "http:\n  method: POST\n  url: " +
                                                      host +
                                                      "/post\n  body:\n    type: file\n"
                                                      "    data:\n      - filePath: " +
                                                      (files / "payload.txt").string() +
                                                      "\n        selected: true\n");
    // The text row has index 0 and the file row index 1; the test that picks another file relies
    // on that order.
    support::write_text_file(root / "form.yml",
                             "info:\n  name: form\n  type: http\n  seq: 2\n"
                             "http:\n  method: POST\n  url: " +
                                 host +
                                 "/post\n  body:\n    type: multipart-form\n    data:\n"
                                 "      - name: note\n        type: text\n        value: hello\n"
                                 "      - name: doc\n        type: file\n        value:\n"
                                 "          - " +
                                 (files / "report.txt").string() + "\n");
    // The path is a variable that starts as payload.txt and that the script sets to swapped.txt,
    // so the file known before the run differs from the one the send would read. The quotes around
    // {{upload}} are needed because a bare brace opens a mapping in YAML.
    support::write_text_file(root / "swap.yml",
                             "info:\n  name: swap\n  type: http\n  seq: 3\n"
                             "http:\n  method: POST\n  url: " +
                                 host +
                                 "/post\n  body:\n    type: file\n    data:\n"
                                 "      - filePath: '{{upload}}'\n        selected: true\n"
                                 "runtime:\n  variables:\n    - name: upload\n      value: " +
                                 (files / "payload.txt").string() +
                                 "\n  scripts:\n    - type: before-request\n      code: |-\n"
                                 "        bru.setVar(\"upload\", \"" +
                                 (files / "swapped.txt").string() + "\");\n");
  }

  // Maps each file's path to its text, so comparing two results shows a changed, an added and a
  // removed file alike. Empty folders do not show.
  std::map<fs::path, std::string> contents() const {
    std::map<fs::path, std::string> out;
    for (const auto &entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        out[entry.path()] = support::read_text_file(entry.path());
    return out;
  }
};

// Falls back to the first tab when no tab has the active id, so at least one tab must be open.
const shell::RequestTab &active_tab(SelvorApp &app) {
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == app.shell.tabs.active_request_tab_id)
      return t;
  return app.shell.tabs.request_tabs.front();
}

// Draws and runs work until the active tab's send has ended with a response.
bool settle_until_answered(testing::StartedWindow &w) {
  // The limit turns a send that hangs into a false result, which the callers assert on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    w.settle();
    const auto &tab = active_tab(w.app());
    // An earlier response stays on the tab, so after a second send it is the id in `sending` that
    // tells a running send from a finished one.
    if (!w.app().sends.sending.contains(tab.id) && tab.last_response)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The id is "oc-" followed by the request file's path inside the collection, such as
// "oc-uploads/relative.yml".
void open_request(testing::StartedWindow &w, const std::string &id) {
  sidebar::open_request_tab(w.app(), id);
  w.settle();
}

// Dereferences the response, so call it after settle_until_answered has returned true. The
// reference points into the tab, so read it before the next send.
const ResponseRecord &response_of(testing::StartedWindow &w) {
  return *active_tab(w.app()).last_response;
}

// Follows one file through Cancel, Send, a repeated send and a restart, and checks at the end that
// the shared folder was left as it was.
TEST(LocalFilesSendRoad, ASharedFileIsSentOnlyAfterSendAndOnlyAsksOnce) {
  // Serves both as the start of the request URLs and as the expected destination, so it has to be
  // in the form that local_files_destination gives.
  const std::string host = support::HttpbinPeer::shared().url("");
  SharedFolder shared(host);
  // Taken before the window opens the folder, so that anything written on opening would show as
  // well.
  const auto before = shared.contents();
  const std::string payload = (shared.files / "payload.txt").string();
  testing::StartedWindow w;
  w.open(shared.root);
  ASSERT_EQ(w.app().collections().size(), 1u);
  open_request(w, "oc-upload.yml");

  w.click("send-button");
  ASSERT_TRUE(w.shown("local-files-confirmation"));
  const auto &ask = w.app().sends.local_files.ask;
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->refusal.destination, host);
  EXPECT_EQ(ask->refusal.files, std::vector<std::string>{payload});
  EXPECT_EQ(w.window().text_of("local-files-file-0").value_or(""), payload);
  // While the question is open the request has not started.
  EXPECT_TRUE(w.app().sends.sending.empty());

  w.click("local-files-cancel");
  EXPECT_FALSE(w.shown("local-files-confirmation"));
  EXPECT_EQ(w.app().status_message, "The request was not sent: its local files were not confirmed");
  EXPECT_TRUE(w.app().sends.sending.empty());
  // Cancelling leaves a status message and no response, not even one that holds an error.
  EXPECT_FALSE(active_tab(w.app()).last_response);

  // Cancel is not remembered; Send is, for this file and this host.
  w.click("send-button");
  ASSERT_TRUE(w.shown("local-files-confirmation"));
  w.click("local-files-send");
  EXPECT_FALSE(w.shown("local-files-confirmation"));
  ASSERT_TRUE(settle_until_answered(w));
  EXPECT_EQ(response_of(w).status, 200);
  EXPECT_NE(response_of(w).body.view().find("bytes from the shared folder"), std::string::npos);
  // The answer is kept under the app's own data folder, not in the collection, which others may
  // share.
  const std::string kept = support::read_text_file(local_file_trust_path(w.data()));
  EXPECT_NE(kept.find(payload), std::string::npos) << kept;

  // Same file and same host, so the stored answer covers it and the send starts at once.
  w.click("send-button");
  EXPECT_FALSE(w.app().sends.local_files.ask);
  ASSERT_TRUE(settle_until_answered(w));
  EXPECT_EQ(response_of(w).status, 200);

  // The answer stays on this computer across a restart.
  w.stop();
  // The app starts again on the same data folder, so the missing question below shows that the
  // trust file was read back.
  w.start();
  ASSERT_EQ(w.app().collections().size(), 1u);
  open_request(w, "oc-upload.yml");
  w.click("send-button");
  EXPECT_FALSE(w.app().sends.local_files.ask);
  ASSERT_TRUE(settle_until_answered(w));
  EXPECT_EQ(response_of(w).status, 200);
  w.stop();
  // Compared after the stop, so that writes made on closing count too.
  EXPECT_EQ(shared.contents(), before);
}

// Replaces the file of a multipart row through the open dialog and expects that choice to stand as
// consent.
TEST(LocalFilesSendRoad, AFilePickedInTheDialogIsSentWithoutAsking) {
  const std::string host = support::HttpbinPeer::shared().url("");
  SharedFolder shared(host);
  testing::StartedWindow w;
  w.open(shared.root);
  open_request(w, "oc-form.yml");
  w.click("send-button");
  ASSERT_TRUE(w.app().sends.local_files.ask);
  EXPECT_EQ(w.app().sends.local_files.ask->refusal.files,
            std::vector<std::string>{(shared.files / "report.txt").string()});
  // Leaves report.txt unconfirmed, so the later send can pass without a question just because the
  // row now names the picked file.
  w.click("local-files-cancel");

  // The answer has to be queued before the pick, which opens the dialog. Index 1 in the call below
  // is the "doc" row of form.yml.
  w.test().platform().answer_next_open_dialog(
      std::vector<std::string>{(shared.files / "picked.txt").string()});
  (void)w.app().sends.self.update(
      [](SelvorApp &a, gui::Context<SelvorApp> &cx) { rows::pick_multipart_file(a, cx, 1); });
  // Lets the dialog's answer reach the row before the status message is read.
  w.settle();
  EXPECT_EQ(w.app().status_message, "Attached picked.txt");
  w.click("send-button");
  EXPECT_FALSE(w.app().sends.local_files.ask);
  ASSERT_TRUE(settle_until_answered(w));
  // Finding the picked bytes shows that the row's file was replaced and that the new one was sent.
  EXPECT_NE(response_of(w).body.view().find("bytes picked here"), std::string::npos)
      << response_of(w).body.view();
}

// A before-request script can point the send at another file: the read itself is refused and
// the question follows the run.
TEST(LocalFilesSendRoad, AFileAScriptChoseIsAskedAboutBeforeItIsRead) {
  const std::string host = support::HttpbinPeer::shared().url("");
  SharedFolder shared(host);
  testing::StartedWindow w;
  w.open(shared.root);
  open_request(w, "oc-swap.yml");
  w.click("send-button");
  ASSERT_TRUE(w.app().sends.local_files.ask);
  // The first question is asked before the script has run, so it names the value that the variable
  // has in the file.
  EXPECT_EQ(w.app().sends.local_files.ask->refusal.files,
            std::vector<std::string>{(shared.files / "payload.txt").string()});
  w.click("local-files-send");
  ASSERT_TRUE(settle_until_answered(w));
  const std::string swapped = (shared.files / "swapped.txt").string();
  // The consent covered payload.txt alone. The script then changed the path, so the send ends with
  // an error in its response and no bytes of swapped.txt go out.
  EXPECT_EQ(response_of(w).error, "Not sent: " + swapped + " was not confirmed for " + host);
  ASSERT_TRUE(w.shown("local-files-confirmation"));
  EXPECT_EQ(w.app().sends.local_files.ask->refusal.files, std::vector<std::string>{swapped});
  // The second Send confirms swapped.txt for the same host, and its bytes then arrive.
  w.click("local-files-send");
  ASSERT_TRUE(settle_until_answered(w));
  EXPECT_NE(response_of(w).body.view().find("bytes a script chose"), std::string::npos)
      << response_of(w).body.view();
}

// A redirect that would carry a file's bytes on to another host asks again, naming that host;
// until the user says Send, the other host receives nothing.
TEST(LocalFilesSendRoad, ARedirectToAnotherHostAsksBeforeTheFileGoesThere) {
  const std::string host = support::HttpbinPeer::shared().url("");
  // 307 and 308 oblige a client to repeat the method and the body at the new address, so the file
  // would travel along.
  for (const char *status : {"307", "308"}) {
    // A new server for each status, so that its list of requests starts empty.
    support::ScriptedServer other(200, "text/plain", "other host");
    SharedFolder shared(host);
    const std::string payload = (shared.files / "payload.txt").string();
    // httpbin's /redirect-to answers with the given status and sends the client on to the url in
    // its query.
    support::write_text_file(shared.root / "moved.yml",
                             fmt::format("info:\n  name: moved\n  type: http\n  seq: 4\n"
                                         "http:\n  method: POST\n"
                                         "  url: '{}/redirect-to?url={}&status_code={}'\n"
                                         "  body:\n    type: file\n    data:\n"
                                         "      - filePath: {}\n        selected: true\n",
                                         host, other.url("/sink"), status, payload));
    const auto before = shared.contents();
    testing::StartedWindow w;
    w.open(shared.root);
    open_request(w, "oc-moved.yml");
    w.click("send-button");
    ASSERT_TRUE(w.app().sends.local_files.ask) << status;
    // The other address already stands in the query, but a destination leaves the query out, so
    // the first question names httpbin alone.
    EXPECT_EQ(w.app().sends.local_files.ask->refusal.destination, host);
    w.click("local-files-send");
    ASSERT_TRUE(settle_until_answered(w)) << status;
    const std::string destination = local_files_destination(other.url(""));
    // httpbin was confirmed and has answered; the redirect is where the send stops. The message
    // names the new destination twice and the file once.
    EXPECT_EQ(response_of(w).error,
              fmt::format("Redirect to {0} not followed: {1} was not confirmed for {0}",
                          destination, payload))
        << status;
    EXPECT_TRUE(other.requests().empty()) << status;

    ASSERT_TRUE(w.shown("local-files-confirmation")) << status;
    const auto &ask = w.app().sends.local_files.ask;
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->refusal.destination, destination);
    // Tells the question after a redirect from a plain one, and names the host that sent the
    // request on.
    EXPECT_EQ(ask->refusal.redirected_from, host);
    EXPECT_EQ(ask->refusal.files, std::vector<std::string>{payload});
    // Cancel sends nothing anywhere.
    w.click("local-files-cancel");
    EXPECT_TRUE(other.requests().empty()) << status;

    // httpbin is still confirmed, so no question comes before this send. It runs up to the
    // redirect and stops there again, as the cancelled answer was not stored.
    w.click("send-button");
    ASSERT_TRUE(settle_until_answered(w)) << status;
    EXPECT_TRUE(other.requests().empty()) << status;
    ASSERT_TRUE(w.app().sends.local_files.ask) << status;
    // Confirms the file for the second destination, so the repeated send may now follow the
    // redirect.
    w.click("local-files-send");
    ASSERT_TRUE(settle_until_answered(w)) << status;
    EXPECT_EQ(response_of(w).status, 200) << status;
    // Exactly one request: the sends that were stopped earlier left no trace on this server.
    ASSERT_EQ(other.requests().size(), 1u) << status;
    EXPECT_EQ(other.requests()[0].method, "POST");
    // The body arrives whole, although httpbin was sent the same bytes before.
    EXPECT_EQ(other.requests()[0].body, "bytes from the shared folder");
    w.stop();
    EXPECT_EQ(shared.contents(), before) << status;
  }
}

// Relative body paths are read beside the request's own file, whatever the working folder,
// and the question names the file that is read.
TEST(LocalFilesSendRoad, RelativePathsAreReadBesideTheRequestFile) {
  const std::string host = support::HttpbinPeer::shared().url("");
  SharedFolder shared(host);
  fs::create_directories(shared.root / "uploads" / "attachments");
  support::write_text_file(shared.root / "uploads" / "attachments" / "note.txt",
                           "bytes beside the request");
  support::write_text_file(shared.root / "uploads" / "attachments" / "doc.txt",
                           "a document beside it");
  support::write_text_file(shared.root / "uploads" / "folder.yml",
                           "info:\n  name: uploads\n  type: folder\n  seq: 1\n");
  support::write_text_file(shared.root / "uploads" / "relative.yml",
                           "info:\n  name: relative\n  type: http\n  seq: 1\n"
                           "http:\n  method: POST\n  url: " +
                               host +
                               "/post\n  body:\n    type: file\n    data:\n"
                               "      - filePath: attachments/note.txt\n        selected: true\n");
  support::write_text_file(shared.root / "uploads" / "relative-form.yml",
                           "info:\n  name: relative-form\n  type: http\n  seq: 2\n"
                           "http:\n  method: POST\n  url: " +
                               host +
                               "/post\n  body:\n    type: multipart-form\n    data:\n"
                               "      - name: doc\n        type: file\n        value:\n"
                               "          - ./attachments/../attachments/doc.txt\n");
  const auto before = shared.contents();
  // Resolved because a temporary folder can lie behind a symbolic link, as /tmp does on macOS, and
  // the question is expected to name the real path. canonical() needs the folder to exist, which
  // it does by now.
  const fs::path beside = fs::canonical(shared.root) / "uploads" / "attachments";
  const struct {
    const char *id;
    fs::path read;
    const char *bytes;
    const char *as_written;
  } cases[] = {
      {"oc-uploads/relative.yml", beside / "note.txt", "bytes beside the request",
       "attachments/note.txt"},
      {"oc-uploads/relative-form.yml", beside / "doc.txt", "a document beside it",
       "./attachments/../attachments/doc.txt"},
  };
  // One window serves both cases. The second still asks, because confirming note.txt says nothing
  // about doc.txt.
  testing::StartedWindow w;
  w.open(shared.root);
  for (const auto &c : cases) {
    open_request(w, c.id);
    w.click("send-button");
    ASSERT_TRUE(w.app().sends.local_files.ask) << c.id;
    // The absolute, tidied path is shown: "./attachments/../attachments/doc.txt" is listed as the
    // doc.txt in uploads/attachments.
    EXPECT_EQ(w.app().sends.local_files.ask->refusal.files,
              std::vector<std::string>{c.read.string()})
        << c.id;
    EXPECT_EQ(w.window().text_of("local-files-file-0").value_or(""), c.read.string());
    w.click("local-files-send");
    ASSERT_TRUE(settle_until_answered(w)) << c.id;
    EXPECT_EQ(response_of(w).status, 200) << c.id << ": " << response_of(w).error.value_or("");
    EXPECT_NE(response_of(w).body.view().find(c.bytes), std::string::npos)
        << response_of(w).body.view();
    // The request keeps its path as written.
    const auto &request = active_tab(w.app()).request;
    // The body mode tells which field holds the path; the form has a single row, hence index 0. An
    // absolute path here would mean that resolving had altered the user's request.
    EXPECT_EQ(request.body_mode == BodyMode::binary_file ? request.binary_file
                                                         : request.multipart_params.at(0).value,
              c.as_written)
        << c.id;
  }
  w.stop();
  EXPECT_EQ(shared.contents(), before);
}

// Checks the two steps behind relative paths: finding the folder of the request's file, then
// joining the body's paths to it.
TEST(LocalFiles, WhereRelativeBodyPathsAreRead) {
  const struct {
    const char *folder;
    const char *id;
    // No value means that there is no folder to read from, as with a collection that has no folder
    // or an id without the "oc-" prefix.
    std::optional<fs::path> read_in;
  } folders[] = {
      {"/work/api", "oc-login.yml", fs::path("/work/api")},
      {"/work/api", "oc-users/admin/create.yml", fs::path("/work/api/users/admin")},
      {"/work/api", "oc-../up/x.yml", fs::path("/work/api/up")},
      {"", "oc-login.yml", std::nullopt},
      {"/work/api", "request-17", std::nullopt},
  };
  // "oc-users/admin/create.yml" loses its prefix and file name and gives users/admin under the
  // folder. In "oc-../up/x.yml" the ".." does not climb out: the result is /work/api/up, not
  // /work/up.
  for (const auto &c : folders)
    EXPECT_EQ(request_files_folder(c.folder, c.id), c.read_in) << c.folder << " " << c.id;

  RequestState request;
  request.binary_file = " data/a.bin ";
  request.multipart_params = {MultipartParam{}, MultipartParam{}, MultipartParam{},
                              MultipartParam{}};
  request.multipart_params[0].kind = MultipartKind::file;
  request.multipart_params[0].value = "../b.png";
  request.multipart_params[1].kind = MultipartKind::file;
  request.multipart_params[1].value = "/abs/c.txt";
  request.multipart_params[2].kind = MultipartKind::text;
  request.multipart_params[2].value = "plain/text";
  request.multipart_params[3].kind = MultipartKind::file;
  request.multipart_params[3].value = "  ";
  // Changes the request in place. Surrounding spaces are trimmed before joining, so " data/a.bin "
  // lands in /work/api/users/data.
  resolve_body_file_paths(request, "/work/api/users");
  EXPECT_EQ(request.binary_file, "/work/api/users/data/a.bin");
  // "../b.png" climbs one level from users, an absolute path stays, a text row is left alone even
  // with a slash in it, and a blank file row keeps its spaces instead of turning into the folder
  // itself.
  const std::vector<std::string> rows{"/work/api/b.png", "/abs/c.txt", "plain/text", "  "};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(request.multipart_params[i].value, rows[i]) << i;
}

// A caller without a window reads a named file only when it says so.
TEST(CollectionSend, ReadsALocalFileOnlyWhenTold) {
  const std::string host = support::HttpbinPeer::shared().url("");
  SharedFolder shared(host);
  auto contents = opencollection::read_collection_folder(shared.root);
  ASSERT_TRUE(contents);
  // Left at its defaults, which refuse the file.
  CollectionSendOptions options;
  auto refused = send_collection_request(contents->collections.front(), "oc-upload.yml", options);
  // A refusal is still a result: the call succeeds and the reason stands in the response's error,
  // so a caller has to look there too.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->response.error, "Not sent: " + (shared.files / "payload.txt").string() +
                                         " was not confirmed for " + host);
  // Nothing else changes, so this flag alone accounts for the bytes arriving below.
  options.allow_local_files = true;
  auto sent = send_collection_request(contents->collections.front(), "oc-upload.yml", options);
  ASSERT_TRUE(sent);
  EXPECT_NE(sent->response.body.view().find("bytes from the shared folder"), std::string::npos);
}

} // namespace
} // namespace selvor::send
