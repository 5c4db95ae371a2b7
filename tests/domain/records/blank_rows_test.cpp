// The row each list of a request adds for its next entry (the add buttons, Tab out of the last
// cell) writes nothing on the save road of a linked request file, beside rows already there.
#include "domain/opencollection/request_write.h"
#include "domain/records/request_secrets.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor {
namespace {

// Builds a request with one filled row in each list the test extends, so an added blank row lands
// beside a real one. The URL's query q=1 repeats the single params row, which keeps the two in
// step when the request is saved and read back.
RequestState filled(BodyMode body) {
  RequestState r;
  r.method = "POST";
  r.url = "http://127.0.0.1:9/echo?q=1";
  r.params = {KeyValue{"q", "1", "", true}};
  r.headers = {KeyValue{"x-h", "v", "", true}};
  r.body_mode = body;
  r.form_params = {KeyValue{"f", "1", "", true}};
  MultipartParam part;
  part.key = "m";
  part.value = "1";
  r.multipart_params = {part};
  EnvVar var;
  var.key = "rv";
  var.value = "1";
  r.vars.pre_request = {var};
  PostResponseVar capture;
  capture.name = "token";
  capture.expression = "res.body.token";
  r.vars.post_response = {capture};
  RuntimeAssertion check;
  check.expression = "res.status";
  check.comparison = "eq";
  check.value = "200";
  r.runtime.assertions = {check};
  return r;
}

// Runs the save steps: split the secrets off, then render against the file's present text. An
// empty result means there is nothing to write. A failed render also returns empty, but the EXPECT
// has by then failed the test, so an error cannot pass for an unchanged file.
std::optional<std::string> saved(const RequestState &request,
                                 const std::optional<std::string> &existing) {
  opencollection::RequestFileInput in;
  in.name = "r";
  in.fallback_name = "r";
  in.existing = existing;
  in.request = split_request_secrets(request).request;
  auto text = opencollection::render_request_file(in);
  EXPECT_TRUE(text) << text.error();
  return text ? *text : std::nullopt;
}

TEST(BlankRows, ARequestListsBlankRowWritesNothing) {
  RuntimeAssertion new_assertion;
  // An added assertion row is not wholly empty, since it starts with the comparison "eq". The save
  // must still treat it as blank while its expression is empty.
  new_assertion.comparison = "eq";
  const struct {
    const char *list;
    BodyMode body;
    std::function<void(RequestState &)> add;
    // Types the first character into the added row.
    std::function<void(RequestState &)> type;
  } lists[] = {
      {"params", BodyMode::raw, [](RequestState &r) { r.params.push_back({}); },
       // The URL's query follows its params.
       [](RequestState &r) {
         // Both places change together: the key becomes "p" and the URL ends in "?q=1&p", a query
         // name without a value.
         r.params.back().key = "p";
         r.url += "&p";
       }},
      {"headers", BodyMode::raw, [](RequestState &r) { r.headers.push_back({}); },
       [](RequestState &r) { r.headers.back().key = "h"; }},
      {"form rows", BodyMode::form_url_encoded,
       [](RequestState &r) { r.form_params.push_back({}); },
       [](RequestState &r) { r.form_params.back().key = "f"; }},
      {"multipart rows", BodyMode::multipart_form,
       [](RequestState &r) { r.multipart_params.push_back({}); },
       [](RequestState &r) { r.multipart_params.back().key = "m"; }},
      {"request variables", BodyMode::raw,
       [](RequestState &r) { r.vars.pre_request.push_back({}); },
       [](RequestState &r) { r.vars.pre_request.back().key = "v"; }},
      {"captures", BodyMode::raw, [](RequestState &r) { r.vars.post_response.push_back({}); },
       [](RequestState &r) { r.vars.post_response.back().name = "c"; }},
      {"assertions", BodyMode::raw,
       [&](RequestState &r) { r.runtime.assertions.push_back(new_assertion); },
       [](RequestState &r) { r.runtime.assertions.back().expression = "r"; }},
  };
  for (const auto &l : lists) {
    SCOPED_TRACE(l.list);
    // With no existing text the render must produce a whole file, which serves as the baseline for
    // the comparisons below.
    const auto file = saved(filled(l.body), std::nullopt);
    ASSERT_TRUE(file);
    auto read = opencollection::decode_existing_request(*file, AuthState{}, "r");
    ASSERT_TRUE(read) << *file;
    // The baseline must be stable first. If the decoded request already differed from the file,
    // the blank-row check below could not tell what caused a write.
    EXPECT_EQ(saved(read->second, file), std::nullopt) << "the file read back is not as saved";
    l.add(read->second);
    EXPECT_EQ(saved(read->second, file), std::nullopt) << "the blank row was written";
    l.type(read->second);
    // The counterpart of the blank check: one character in the same row must cause a write.
    // Without it, a list that the save ignored altogether would pass.
    EXPECT_NE(saved(read->second, file), std::nullopt) << "a row typed into is not written";
  }
}

} // namespace
} // namespace selvor
