/*
 * Sends one request of a collection folder and turns its outcome into text rows that a test
 * compares with recorded ones. oracle_case_rows picks the recorded file, copies the collection to
 * a temporary folder, adds an environment for the running httpbin there and leaves the send to
 * collection_rows, which also works alone on a folder that is already prepared.
 */
#include "tests/features/request/send/oracle_table.h"

#include "domain/opencollection/collection_folder.h"
#include "features/request/send/collection_send.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace support {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

} // namespace

// The stem of a.selvor.out is a.selvor, whose extension is .selvor, so that file is skipped and
// the case is listed once, from a.out. The sort is needed because directory_iterator promises no
// order.
std::vector<std::string> oracle_case_names(const fs::path &table) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(table / "expected"))
    if (entry.path().extension() == ".out" && entry.path().stem().extension() != ".selvor")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> oracle_case_rows(const fs::path &table, const std::string &folder,
                                          const std::string &name,
                                          std::vector<std::string> &expected) {
  fs::path file = table / "expected" / (name + ".selvor.out");
  if (!fs::exists(file))
    file = table / "expected" / (name + ".out");
  expected = lines_of(read_text_file(file));
  TempDir dir;
  fs::copy(table / folder, dir.path(), fs::copy_options::recursive);
  fs::create_directories(dir.path() / "environments");
  // The host is the address of the running peer, so it is written at run time, into the copy and
  // not into the shared table.
  write_text_file(
      dir.path() / "environments/E.yml",
      "name: E\nvariables:\n  - name: host\n    value: " + HttpbinPeer::shared().url("") + "\n");
  return collection_rows(dir.path(), "E", "oc-" + name + ".yml");
}

std::vector<std::string> collection_rows(const fs::path &folder, const std::string &environment,
                                         const std::string &item_id) {
  auto contents = selvor::opencollection::read_collection_folder(folder);
  EXPECT_TRUE(contents) << contents.error().message;
  if (!contents)
    return {};
  selvor::send::CollectionSendOptions options;
  options.environment = environment;
  options.collection_folder = folder;
  auto sent =
      selvor::send::send_collection_request(contents->collections.front(), item_id, options);
  EXPECT_TRUE(sent) << sent.error();
  if (!sent)
    return {};
  // At most one ERROR row comes first, and a failure of the send itself wins over one in the
  // response. Test rows may still follow it.
  std::vector<std::string> got;
  if (sent->error)
    got.push_back("ERROR " + *sent->error);
  else if (sent->response.error)
    got.push_back("ERROR " + *sent->response.error);
  for (const auto &t : sent->response.test_results) {
    // A failure row keeps the first line of its message. Without a newline find gives npos and
    // substr returns the whole text.
    const std::string error = t.error.value_or("");
    got.push_back(t.skipped  ? "SKIP " + t.name
                  : t.passed ? "PASS " + t.name
                             : "FAIL " + t.name + ": " + error.substr(0, error.find('\n')));
  }
  return got;
}

} // namespace support
