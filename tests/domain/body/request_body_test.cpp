#include "domain/body/request_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace selvor;

struct Part {
  std::vector<std::string> headers;
  std::string content;
};

// Reads a multipart/form-data body back into its parts; fails the test on a malformed one.
std::vector<Part> parse_multipart(const std::string &body, const std::string &content_type) {
  const std::string marker = "boundary=";
  const auto at = content_type.find(marker);
  EXPECT_NE(at, std::string::npos);
  const std::string boundary = "--" + content_type.substr(at + marker.size());
  std::vector<Part> parts;
  std::size_t pos = 0;
  EXPECT_EQ(body.compare(0, boundary.size(), boundary), 0);
  pos = boundary.size();
  while (body.compare(pos, 2, "--") != 0) {
    EXPECT_EQ(body.compare(pos, 2, "\r\n"), 0);
    pos += 2;
    Part part;
    while (body.compare(pos, 2, "\r\n") != 0) {
      const auto end = body.find("\r\n", pos);
      part.headers.push_back(body.substr(pos, end - pos));
      pos = end + 2;
    }
    pos += 2;
    const auto next = body.find("\r\n" + boundary, pos);
    if (next == std::string::npos) {
      ADD_FAILURE() << "unterminated part";
      return parts;
    }
    part.content = body.substr(pos, next - pos);
    parts.push_back(part);
    pos = next + 2 + boundary.size();
  }
  EXPECT_EQ(body.substr(pos), "--\r\n");
  return parts;
}

std::string temp_file(const std::string &name, const std::string &bytes) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "request-body-test";
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

RequestState post(BodyMode mode) {
  RequestState r;
  r.method = "post";
  r.body_mode = mode;
  return r;
}

MultipartParam body_part(std::string key, std::string value,
                         MultipartKind kind = MultipartKind::text, std::string type = "") {
  MultipartParam p;
  p.key = std::move(key);
  p.value = std::move(value);
  p.kind = kind;
  p.content_type = std::move(type);
  return p;
}

TEST(RequestBody, RawBodiesAndMethods) {
  auto r = post(BodyMode::raw);
  r.body = " {} ";
  r.raw_format = RawFormat::json;
  const auto body = prepare_request_body(r);
  ASSERT_TRUE(body && *body);
  EXPECT_EQ((*body)->bytes, " {} ");
  EXPECT_EQ((*body)->content_type, "application/json");
  EXPECT_FALSE((*body)->replaces_content_type);
  r.raw_format = RawFormat::text;
  EXPECT_EQ((*prepare_request_body(r))->content_type, std::nullopt);
  r.raw_format = RawFormat::sparql;
  EXPECT_EQ((*prepare_request_body(r))->content_type, "application/sparql-query");
  for (const char *method : {"GET", "get", "HeAd"}) {
    r.method = method;
    EXPECT_FALSE(*prepare_request_body(r)) << method;
  }
  r.method = " GET";
  EXPECT_TRUE(*prepare_request_body(r));
  r.method = "PUT";
  r.body = " \u00a0\n";
  EXPECT_FALSE(request_has_body(r));
  EXPECT_FALSE(*prepare_request_body(r));
}

TEST(RequestBody, JsonBodySentWithoutItsComments) {
  struct Case {
    const char *written, *sent;
  };
  const Case cases[] = {
      {"{\n  // the id\n  \"id\": 1, // inline\r\n  \"b\": 2 /* kept? */\n}",
       "{\n  \n  \"id\": 1, \r\n  \"b\": 2 \n}"},
      // Inside a text a comment's marks are the text's own, escaped quotes included.
      {R"({"url": "http://x/y", "q": "a\"//b", "c": "/*"})",
       R"({"url": "http://x/y", "q": "a\"//b", "c": "/*"})"},
      {"[1, /* a\nb */ 2]// last", "[1,  2]"},
      {"{\"a\": 1} /* never closed", "{\"a\": 1} "},
  };
  auto r = post(BodyMode::raw);
  for (const auto &c : cases) {
    r.body = c.written;
    r.raw_format = RawFormat::json;
    EXPECT_EQ((*prepare_request_body(r))->bytes, c.sent) << c.written;
    // Only JSON: a text body is the author's to the letter.
    r.raw_format = RawFormat::text;
    EXPECT_EQ((*prepare_request_body(r))->bytes, c.written) << c.written;
  }
}

TEST(RequestBody, FormAndGraphQl) {
  auto form = post(BodyMode::form_url_encoded);
  form.form_params = {{"a b", "x&y", "", true},
                      {" k ", "", "", true},
                      {"off", "1", "", false},
                      {"  ", "blank key", "", true}};
  EXPECT_EQ(form_urlencoded_body(form), "a+b=x%26y&k=");
  EXPECT_EQ((*prepare_request_body(form))->content_type, "application/x-www-form-urlencoded");

  auto gql = post(BodyMode::graph_ql);
  gql.graphql.query = " { me } ";
  struct Case {
    std::string variables;
    std::string json;
  };
  const Case cases[] = {
      {"   ", R"({"query":" { me } ","variables":{}})"},
      {"[1,2]", R"({"query":" { me } ","variables":[1,2]})"},
      {R"({"b":1.50,"a":{"x":1,"x":2},"b":3})",
       R"({"query":" { me } ","variables":{"b":3,"a":{"x":2}}})"},
  };
  for (const auto &c : cases) {
    gql.graphql.variables = c.variables;
    EXPECT_EQ(graphql_body_json(gql), c.json) << c.variables;
  }
  gql.graphql.variables = "{";
  const auto bad = prepare_request_body(gql);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message.starts_with("GraphQL variables aren't valid JSON: "))
      << bad.error();
}

TEST(RequestBody, MultipartReadsBackIntoItsParts) {
  const std::string png = temp_file("Photo.JPG", std::string("\x89PNG\r\n\x00\x01", 8));
  auto r = post(BodyMode::multipart_form);
  r.multipart_params = {body_part(" a\"b\\c ", "text value\r\n--not a boundary"),
                        body_part("typed", "{}", MultipartKind::text, " application/json "),
                        body_part("off", "x"),
                        body_part("file", "  " + png + "  ", MultipartKind::file),
                        body_part("file2", png, MultipartKind::file, "application/x-custom")};
  r.multipart_params[2].enabled = false;
  const auto body = prepare_request_body(r);
  ASSERT_TRUE(body && *body) << (body ? "" : body.error());
  EXPECT_TRUE((*body)->replaces_content_type);
  ASSERT_TRUE(
      (*body)->content_type->starts_with("multipart/form-data; boundary=----SelvorFormBoundary"));
  const auto parts = parse_multipart((*body)->bytes, *(*body)->content_type);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].headers,
            std::vector<std::string>{R"(Content-Disposition: form-data; name="a\"b\\c")"});
  EXPECT_EQ(parts[0].content, "text value\r\n--not a boundary");
  EXPECT_EQ(parts[1].headers[1], "Content-Type: application/json");
  EXPECT_EQ(parts[2].headers,
            (std::vector<std::string>{
                R"(Content-Disposition: form-data; name="file"; filename="Photo.JPG")",
                "Content-Type: image/jpeg"}));
  EXPECT_EQ(parts[2].content, std::string("\x89PNG\r\n\x00\x01", 8));
  EXPECT_EQ(parts[3].headers[1], "Content-Type: application/x-custom");

  // Every file the body reads is named beforehand, in reading order.
  EXPECT_EQ(request_body_local_paths(r), (std::vector<std::string>{png, png}));
  const auto again = prepare_request_body(r);
  EXPECT_NE(*(*again)->content_type, *(*body)->content_type);
}

TEST(RequestBody, MultipartFailures) {
  auto r = post(BodyMode::multipart_form);
  struct Case {
    std::vector<MultipartParam> rows;
    std::string error;
  };
  const std::string missing = (std::filesystem::path(testing::TempDir()) / "no-such-file").string();
  const Case cases[] = {
      {{body_part("f", "  ", MultipartKind::file)}, "Multipart part \"f\" has no file selected"},
      {{body_part("f", missing, MultipartKind::file), body_part("g", "", MultipartKind::file)},
       "Couldn't read " + missing + " for \"f\": No such file or directory"},
      // Line breaks in a part's headers would inject headers of their own.
      {{body_part("a\r\nX-Injected: 1", "v")},
       "Multipart part \"a  X-Injected: 1\" has a line break in its name"},
      {{body_part("a", "v", MultipartKind::text, "text/plain\r\nX: 1")},
       "Multipart part \"a\" has a line break in its content type"},
      {{body_part("f", "/tmp/evil\nname.txt", MultipartKind::file)},
       "Multipart part \"f\" has a line break in its file name"},
  };
  for (const auto &c : cases) {
    r.multipart_params = c.rows;
    const auto body = prepare_request_body(r);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), c.error);
  }
}

TEST(RequestBody, BinaryFile) {
  const std::string path = temp_file("archive.tar.gz", "gzip bytes");
  auto r = post(BodyMode::binary_file);
  r.binary_file = " " + path + " ";
  const auto body = prepare_request_body(r);
  ASSERT_TRUE(body && *body);
  EXPECT_EQ((*body)->bytes, "gzip bytes");
  EXPECT_EQ((*body)->content_type, "application/gzip");
  EXPECT_EQ(request_body_local_paths(r), std::vector<std::string>{path});
  r.binary_file = testing::TempDir();
  const auto folder = prepare_request_body(r);
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().message.starts_with("Couldn't read ")) << folder.error();
  r.method = "GET";
  EXPECT_TRUE(request_body_local_paths(r).empty());
}

TEST(RequestBody, MediaTypesByExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Photo.JPG", "image/jpeg"},
      {"archive.tar.gz", "application/gzip"},
      {"README", "application/octet-stream"},
      {"name.", "application/octet-stream"},
      {"/a.b/c.Json", "application/json"},
      {"x.webp", "image/webp"},
      {"x.log", "text/plain"},
      {"x.unknown", "application/octet-stream"}};
  for (const auto &[name, type] : cases)
    EXPECT_EQ(mime_for_extension(name), type) << name;
}

} // namespace
