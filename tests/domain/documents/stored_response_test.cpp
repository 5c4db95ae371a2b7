/*
 * Checks how stored responses and their bodies are read, written and verified. The first tests
 * cover the JSON pieces, such as test results and header pairs, and then the whole response
 * document with its required members and defaults. The later ones cover bodies kept in separate
 * compressed files: blob_reference_for derives a reference from a body, check_blob_reference
 * judges the reference alone, and check_response_blob inflates the file's bytes and compares them
 * with the reference's size and digest.
 */
#include "domain/documents/stored_response_document.h"
#include "domain/records/stored_response_json.h"

#include "support/json_text.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using testing::compact;
using testing::error_text;

TEST(StoredResponsePieces, TestResultsHeadersAndStatus) {
  auto minimal = testing::read_text<TestResult>(R"({"name":"n","passed":true})");
  ASSERT_TRUE(minimal);
  // The absent error is written as null, while an empty via and a false skipped are left out of
  // the text altogether.
  EXPECT_EQ(compact(*minimal), R"({"name":"n","passed":true,"error":null})");
  // In array form the last two elements, via and skipped, may be missing. Three elements are
  // enough, but the single one in the table below is not.
  auto positional = testing::read_text<TestResult>(R"(["n",false,"boom"])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->error, "boom");
  TestResult full{"n", false, "e", {"a", "b"}, true};
  EXPECT_EQ(compact(full),
            R"({"name":"n","passed":false,"error":"e","via":["a","b"],"skipped":true})");
  EXPECT_EQ(*testing::read_text<TestResult>(compact(full)), full);

  // 65535 is the largest value 16 bits hold, and 65536 in the table below is refused. A status of
  // null reads as no status.
  EXPECT_EQ(*testing::read_text<std::optional<std::uint16_t>>("65535"), 65535);
  EXPECT_EQ(*testing::read_text<std::optional<std::uint16_t>>("null"), std::nullopt);

  struct Case {
    std::string error;
    std::string expected;
  };
  // Expected texts are only the beginnings of the messages. 2.0 is refused although its value is
  // whole, because the number is written as a floating point one. A header pair with a third
  // element fails as trailing characters, since the reader expects the array to close after two.
  const Case cases[] = {
      {error_text<TestResult>(R"(["n"])"),
       "invalid length 1, expected struct TestResult with 5 elements"},
      {error_text<TestResult>(R"({"name":"n","passed":true,"skipped":"no"})"),
       "invalid type: string"},
      {error_text<BlobReference>(R"({"sha256":"a","size_bytes":1,"media_type":"t","path":"p"})"),
       "missing field `encoding`"},
      {error_text<BlobReference>(R"(["a",1,"t","deflate"])"),
       "invalid length 4, expected struct BlobReference with 5 elements"},
      {error_text<std::optional<std::uint16_t>>("65536"),
       "invalid value: integer `65536`, expected u16"},
      {error_text<std::optional<std::uint16_t>>("-1"), "invalid value: integer `-1`, expected u16"},
      {error_text<std::optional<std::uint16_t>>("2.0"), "invalid type: floating point `2.0`"},
      {error_text<std::vector<HeaderPair>>(R"([["a","b","c"]])"), "trailing characters"},
      {error_text<std::vector<HeaderPair>>(R"([["a",2]])"), "invalid type: integer `2`"},
      {error_text<std::vector<HeaderPair>>(R"(["a"])"),
       "invalid type: string \"a\", expected a tuple of size 2"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(c.error.starts_with(c.expected)) << c.error;
  // Keys match exactly: another spelling is an unknown key, skipped with its value.
  auto skipped = read_stored_response(
      R"({"kind":"selvor-response","schema_version":1,"id":"r","ok":true,"duration_ms":1,)"
      R"("size_bytes":0,"headers":[],"Test_results":[{"name":"x","passed":true}],)"
      R"("body":{"sha256":"a","size_bytes":1,"media_type":"t","encoding":"deflate",)"
      R"("path":"p","Path":"q"},"test_results":[{"name":"t","passed":false,"other":1}]})");
  ASSERT_TRUE(skipped) << skipped.error().text();
  ASSERT_TRUE(skipped->body);
  // "Path" did not overwrite "path", and the entry under "Test_results" was not added to the list,
  // which has just the one from "test_results".
  EXPECT_EQ(skipped->body->path, "p");
  ASSERT_EQ(skipped->test_results.size(), 1u);
  EXPECT_EQ(skipped->test_results[0].name, "t");
}

TEST(StoredResponseDocument, RequiredMembersAndDefaults) {
  // Left without its closing brace, so that each case below can append members before it closes
  // the object.
  const std::string base =
      R"({"kind":"selvor-response","schema_version":1,"id":"r","ok":true,"duration_ms":1,)"
      R"("size_bytes":0,"headers":[])";
  auto doc = read_stored_response(base + "}");
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->status_text, "");
  EXPECT_FALSE(doc->body);
  EXPECT_FALSE(doc->status);
  // Unlike via and skipped in a test result, the empty members of a response are written out, as
  // an empty list or null.
  const std::string written = write_stored_document(*doc);
  EXPECT_NE(written.find("\"headers\": [],"), std::string::npos);
  EXPECT_NE(written.find("\"body\": null,"), std::string::npos);
  EXPECT_NE(written.find("\"error\": null,"), std::string::npos);

  // A missing ok is an error and is not taken as false, so a damaged file cannot pass for a failed
  // response.
  auto no_ok = read_stored_response(
      R"({"kind":"selvor-response","schema_version":1,"id":"r","duration_ms":1,"size_bytes":0,"headers":[]})");
  ASSERT_FALSE(no_ok);
  EXPECT_TRUE(no_ok.error().text().starts_with("missing field `ok`"));
  auto big_status = read_stored_response(base + R"(,"status":70000})");
  ASSERT_FALSE(big_status);
  EXPECT_TRUE(big_status.error().text().starts_with("invalid value: integer `70000`"));
  // The members alone, for pruning: no envelope check.
  EXPECT_TRUE(read_stored_response_document(
      R"({"kind":"x","schema_version":9,"id":"r","ok":true,"duration_ms":1,"size_bytes":0,"headers":[]})"));

  // Missing ids read as an empty list, which is then written explicitly.
  auto refs = read_response_refs(R"({"kind":"selvor-response-refs","schema_version":1})");
  ASSERT_TRUE(refs);
  EXPECT_EQ(
      write_stored_document(*refs),
      "{\n  \"kind\": \"selvor-response-refs\",\n  \"schema_version\": 1,\n  \"ids\": []\n}\n");
}

// The digest alone decides where a body is stored: the first two digits name a directory and the
// full digest names the file. The media type plays no part, so the same body under two types
// shares one path.
TEST(ResponseBlobs, ReferenceIsDerivedAndChecked) {
  const std::string body = "hello hello hello";
  const BlobReference blob = blob_reference_for(body, "text/plain");
  EXPECT_EQ(blob.path, "blobs/sha256/" + blob.sha256.substr(0, 2) + "/" + blob.sha256 + ".deflate");
  // The check returns an optional error, so an empty result means that the reference is good.
  EXPECT_FALSE(check_blob_reference(blob));
  EXPECT_EQ(blob_reference_for(body, "a").path, blob.path);

  struct Case {
    const char *what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(BlobReference &);
  };
  // "blobs/sha256/" has 13 characters, so replacing two characters at index 13 changes the
  // directory pair and leaves the file name alone. The case needs a digest that does not itself
  // start with "00".
  const Case bad[] = {
      {"other digit pair", [](BlobReference &b) { b.path.replace(13, 2, "00"); }},
      {"encoding", [](BlobReference &b) { b.encoding = "gzip"; }},
      {"short digest",
       [](BlobReference &b) {
         // The path is derived again from the short digest, so that the two agree and only the
         // digest's length is left to object to.
         b.sha256 = "ab";
         b.path = blob_path_for_digest(b.sha256);
       }},
  };
  for (const Case &c : bad) {
    BlobReference changed = blob;
    c.change(changed);
    auto error = check_blob_reference(changed);
    ASSERT_TRUE(error) << c.what;
    // The message names the path in all three cases, even where the encoding or the digest is what
    // was changed.
    EXPECT_EQ(error->text(), "invalid portable path: " + changed.path);
  }
  // An unsafe path says why, after the common prefix.
  const std::pair<const char *, const char *> unsafe[] = {
      {"../../../etc/passwd", "path escapes its root: ../../../etc/passwd"},
      {"/tmp/x", "absolute or unsafe path: /tmp/x"},
  };
  for (const auto &[path, why] : unsafe) {
    BlobReference changed = blob;
    changed.path = path;
    auto error = check_blob_reference(changed);
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->text(), std::string("invalid portable path: ") + why);
  }
  // An upper-case digest passes the reference check and fails on the hash instead.
  BlobReference upper = blob;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have.
  for (char &c : upper.sha256)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The path has to follow the changed digest, or the reference check would fail on the mismatch
  // and the hash would not be reached.
  upper.path = blob_path_for_digest(upper.sha256);
  EXPECT_FALSE(check_blob_reference(upper));
  // Digests are compared as text and the computed one is in lower case, so the same digest in
  // upper case counts as a different one.
  EXPECT_EQ(check_response_blob(upper, deflate_body(body)).error(),
            "response blob hash mismatch: expected " + upper.sha256 + ", got " + blob.sha256);
}

TEST(ResponseBlobs, BodyFilesAreInflatedWithinTheirSize) {
  const std::string body(100000, 'x');
  const BlobReference blob = blob_reference_for(body, "text/plain");
  const std::string file = deflate_body(body);
  // Makes sure that the file is really smaller than the body. size_bytes is the size of the
  // inflated body, and with equal sizes a mix-up of the two would go unseen.
  ASSERT_LT(file.size(), body.size());
  auto back = check_response_blob(blob, file);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, body);

  BlobReference smaller = blob;
  // With a limit of 10 the error says only "more than 10", without the real size. A body that
  // falls short, as in the next case, is reported with its full size of 100000.
  smaller.size_bytes = 10;
  EXPECT_EQ(check_response_blob(smaller, file).error(),
            "response blob size mismatch: expected 10, got more than 10");
  BlobReference larger = blob;
  larger.size_bytes = 200000;
  EXPECT_EQ(check_response_blob(larger, file).error(),
            "response blob size mismatch: expected 200000, got 100000");
  // This body has the same length but other content, so the size agrees and only the hash can tell
  // them apart.
  BlobReference other = blob_reference_for(std::string(100000, 'y'), "text/plain");
  EXPECT_EQ(check_response_blob(other, file).error(),
            "response blob hash mismatch: expected " + other.sha256 + ", got " + blob.sha256);
  // Half a file is a decoding error and is not taken for a shorter body. Only the start of the
  // message is compared, as the rest is the particular reason.
  EXPECT_TRUE(check_response_blob(blob, file.substr(0, file.size() / 2))
                  .error()
                  .message.starts_with("could not decode response blob: "));
  EXPECT_TRUE(check_response_blob(blob, "not deflate at all \xff\xff")
                  .error()
                  .message.starts_with("could not decode response blob: "));
  // An empty body is valid. The result here is a successful empty string, not an error.
  const BlobReference empty = blob_reference_for("", "text/plain");
  EXPECT_EQ(check_response_blob(empty, deflate_body("")), std::string());
}

} // namespace
} // namespace selvor
