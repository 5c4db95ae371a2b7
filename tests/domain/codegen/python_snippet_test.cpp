/*
 * Checks the Python program that request_to_python writes for a RequestState, built on the
 * requests library. Two tests compare the whole program, for a bare GET and for a POST with
 * params, headers and a body. The other two search the text for fragments, as each is about one
 * part of it: how multipart rows split into files and payload, and what GraphQL sends when its
 * variables cannot be read.
 */
#include "domain/codegen/python_snippet.h"

#include "request_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using selvor::testing::part;
using selvor::testing::row;

// The query written in the URL is sent, as Send sends it; the fragment is not.
TEST(PythonSnippet, ABareRequestIsTheShortProgram) {
  RequestState r;
  r.url = "https://example.com/a?kept=1#frag";
  // A body on a GET must leave no trace: neither a payload variable nor a data argument is
  // written.
  r.body = "ignored for GET";
  EXPECT_EQ(request_to_python(r), "import requests\n"
                                  "\n"
                                  "url = \"https://example.com/a?kept=1\"\n"
                                  "\n"
                                  "response = requests.request(\"GET\", url)\n"
                                  "print(response.status_code)\n"
                                  "print(response.text)");
}

TEST(PythonSnippet, ParamsHeadersAndARawBody) {
  RequestState r;
  r.method = "POST";
  // The outer spaces go and :id is filled from path_params, which gives /users/7.
  r.url = " https://example.com/users/:id ";
  r.path_params = {row("id", "7")};
  // The value is written unencoded, as "a b", because requests encodes params itself. The disabled
  // row must not appear.
  r.params = {row("q", "a b"), row("off", "x", false)};
  r.headers = {row("X-A", "1")};
  r.raw_format = RawFormat::json;
  // Quotes and the line break are escaped in the Python literal while ë stays as it is. The encode
  // call makes the payload bytes, so its UTF-8 form does not depend on how the library treats a
  // str.
  r.body = "{\"name\":\"Zoë\"\n}";
  EXPECT_EQ(request_to_python(r), "import requests\n"
                                  "\n"
                                  "url = \"https://example.com/users/7\"\n"
                                  "params = {\n"
                                  "    \"q\": \"a b\",\n"
                                  "}\n"
                                  "headers = {\n"
                                  "    \"X-A\": \"1\",\n"
                                  "    \"Content-Type\": \"application/json\",\n"
                                  "}\n"
                                  "payload = \"{\\\"name\\\":\\\"Zoë\\\"\\n}\".encode(\"utf-8\")\n"
                                  "\n"
                                  "response = requests.request(\"POST\", url, params=params, "
                                  "headers=headers, data=payload)\n"
                                  "print(response.status_code)\n"
                                  "print(response.text)");
}

TEST(PythonSnippet, MultipartSplitsTextAndFileRows) {
  struct Case {
    std::vector<MultipartParam> parts;
    std::vector<std::string> present, absent;
  };
  // A file row gives a tuple of base name, opened full path and the type implied by .png. A text
  // row's key is trimmed, but its value " v " keeps its spaces.
  const std::vector<Case> cases = {
      {{part("f", "/tmp/a b/photo.png", MultipartKind::file)},
       {"files = {\n    \"f\": (\"photo.png\", open(\"/tmp/a b/photo.png\", \"rb\"), "
        "\"image/png\"),\n}",
        ", files=files)"},
       {"payload", "data=payload"}},
      {{part(" t ", " v ", MultipartKind::text)},
       {"payload = {\n    \"t\": \" v \",\n}", ", data=payload)"},
       {"files"}},
  };
  for (const auto &c : cases) {
    RequestState r;
    r.method = "POST";
    r.url = "https://example.com";
    r.body_mode = BodyMode::multipart_form;
    r.multipart_params = c.parts;
    const std::string text = request_to_python(r);
    for (const auto &s : c.present)
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // These names belong to the other kind of row, so finding one means that a row went into the
    // wrong dict or that an unneeded one was written.
    for (const auto &s : c.absent)
      EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

TEST(PythonSnippet, GraphQlWithUnreadableVariablesSendsTheQuery) {
  RequestState r;
  r.method = "POST";
  r.url = "https://example.com/g";
  r.body_mode = BodyMode::graph_ql;
  r.graphql.query = "{ me }";
  r.graphql.variables = "{nope";
  EXPECT_NE(request_to_python(r).find("payload = \"{ me }\".encode(\"utf-8\")\n"),
            std::string::npos);
}

} // namespace
