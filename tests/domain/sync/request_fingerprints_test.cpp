#include "domain/sync/request_fingerprints.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

std::vector<std::string> fingerprint_lines(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

TEST(RequestFingerprints, TheLinesOfARequest) {
  RequestState r;
  r.method = "POST";
  r.url = " https://h.test/users/:id ";
  r.path_params = {{"id", "7", "", true}};
  r.params = {{"q", "1", "", true}, {"off", "x", "", false}};
  r.headers = {{"X-A", "1", "why", false}, {"X-\"B\"", "a\tb", "", true}};
  const auto full = fingerprint_lines(request_fingerprint_full(r));
  const auto kv = fingerprint_lines(request_fingerprint_kv(r));
  ASSERT_EQ(full.size(), 5u);
  ASSERT_EQ(kv.size(), 5u);
  EXPECT_EQ(full[0], "POST");
  EXPECT_EQ(full[1], "https://h.test/users/7?q=1");
  EXPECT_EQ(kv[1], full[1]);
  EXPECT_EQ(full[2], R"([{"key":"X-A","value":"1","description":"why","enabled":false},)"
                     R"({"key":"X-\"B\"","value":"a\tb","description":"","enabled":true}])");
  EXPECT_EQ(kv[2], R"([{"key":"X-A","value":"1"},{"key":"X-\"B\"","value":"a\tb"}])");

  RequestState bare;
  EXPECT_EQ(fingerprint_lines(request_fingerprint_full(bare))[2], "[]");
  EXPECT_EQ(fingerprint_lines(request_fingerprint_kv(bare))[2], "[]");
}

// Which changes tell two requests apart: history and the sync's merge keep one of two requests
// with equal fingerprints.
TEST(RequestFingerprints, WhatTellsTwoRequestsApart) {
  RequestState base;
  base.method = "POST";
  base.url = "https://h.test/users/:id";
  base.path_params = {{"id", "1", "", true}};
  base.headers = {{"X-A", "1", "", true}};
  base.body_mode = BodyMode::form_url_encoded;
  base.form_params = {{"a", "1", "", true}};
  const struct {
    const char *name;
    void (*edit)(RequestState &);
    bool same_full, same_kv;
  } cases[] = {
      {"path parameter value", [](RequestState &r) { r.path_params[0].value = "2"; }, false, false},
      {"header description", [](RequestState &r) { r.headers[0].description = "d"; }, false, true},
      {"header enabled flag", [](RequestState &r) { r.headers[0].enabled = false; }, false, true},
      {"a disabled header more",
       [](RequestState &r) {
         r.headers.push_back({"X-Off", "1", "", false});
       },
       false, false},
      {"form row", [](RequestState &r) { r.form_params[0].value = "2"; }, false, false},
      {"nothing", [](RequestState &) {}, true, true},
  };
  for (const auto &c : cases) {
    RequestState other = base;
    c.edit(other);
    EXPECT_EQ(request_fingerprint_full(other) == request_fingerprint_full(base), c.same_full)
        << c.name;
    EXPECT_EQ(request_fingerprint_kv(other) == request_fingerprint_kv(base), c.same_kv) << c.name;
  }
}

} // namespace
} // namespace selvor
