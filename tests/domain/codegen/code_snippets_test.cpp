#include "domain/codegen/code_snippets.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

std::string snippet(std::string_view curl, std::string_view language) {
  auto s = generate_code_snippet(curl, language);
  return s ? *s : "error: " + s.error().message;
}

bool has(const std::string &text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(CodeSnippets, QuotingByLanguage) {
  struct Case {
    std::string text;
    std::string js, java, go;
  };
  const std::vector<Case> cases = {
      {"it's \"q\"", R"('it\'s "q"')", R"("it's \"q\"")", R"("it's \"q\"")"},
      {std::string("a\0b", 3), R"('a\x00b')", R"("a\u0000b")", R"("a\x00b")"},
      {"\x7f|\xc2\x85|\x1b", R"('\x7f|\x85|\x1b')", R"("\u007f|\u0085|\u001b")",
       // In Go "\x85" is a byte, which would leave the text no UTF-8.
       R"("\x7f|\u0085|\x1b")"},
      {"\\ \n\t\r", R"('\\ \n\t\r')", R"("\\ \n\t\r")", R"("\\ \n\t\r")"},
      {"café \xf0\x9f\x98\x80 \xc2\xa0", "'café \xf0\x9f\x98\x80 \xc2\xa0'",
       "\"café \xf0\x9f\x98\x80 \xc2\xa0\"", "\"café \xf0\x9f\x98\x80 \xc2\xa0\""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(quote_code_string(c.text, '\'', "\\x", "\\x"), c.js) << c.js;
    EXPECT_EQ(quote_code_string(c.text, '"', "\\u00", "\\u00"), c.java) << c.java;
    EXPECT_EQ(go_body_reader(c.text), "strings.NewReader(" + c.go + ")") << c.go;
  }
  EXPECT_EQ(java_body_publisher("x"), "HttpRequest.BodyPublishers.ofString(\"x\")");
}

TEST(CodeSnippets, APlainCommandInEachLanguage) {
  EXPECT_EQ(snippet("curl 'http://h.test/a'", "javascript"),
            "const url = 'http://h.test/a';\n"
            "\n"
            "const options = {\n"
            "  method: 'GET',\n"
            "};\n"
            "\n"
            "const response = await fetch(url, options);\n"
            "const text = await response.text();\n"
            "console.log(response.status);\n"
            "console.log(text);");
  EXPECT_EQ(snippet("curl 'http://h.test/a'", "java"),
            "import java.net.URI;\n"
            "import java.net.http.HttpClient;\n"
            "import java.net.http.HttpRequest;\n"
            "import java.net.http.HttpResponse;\n"
            "\n"
            "public class Main {\n"
            "    public static void main(String[] args) throws Exception {\n"
            "        HttpClient client = HttpClient.newHttpClient();\n"
            "        HttpRequest.Builder builder = HttpRequest.newBuilder()\n"
            "            .uri(URI.create(\"http://h.test/a\"))\n"
            "            .method(\"GET\", HttpRequest.BodyPublishers.noBody());\n"
            "\n"
            "        HttpRequest request = builder.build();\n"
            "        HttpResponse<String> response = client.send(request, "
            "HttpResponse.BodyHandlers.ofString());\n"
            "        System.out.println(response.statusCode());\n"
            "        System.out.println(response.body());\n"
            "    }\n"
            "}");
  EXPECT_EQ(snippet("curl 'http://h.test/a'", "go"),
            "package main\n"
            "\n"
            "import (\n"
            "    \"fmt\"\n"
            "    \"io\"\n"
            "    \"net/http\"\n"
            ")\n"
            "\n"
            "func main() {\n"
            "    req, err := http.NewRequest(\"GET\", \"http://h.test/a\", nil)\n"
            "    if err != nil {\n"
            "        panic(err)\n"
            "    }\n"
            "\n"
            "    res, err := http.DefaultClient.Do(req)\n"
            "    if err != nil {\n"
            "        panic(err)\n"
            "    }\n"
            "    defer res.Body.Close()\n"
            "\n"
            "    body, err := io.ReadAll(res.Body)\n"
            "    if err != nil {\n"
            "        panic(err)\n"
            "    }\n"
            "    fmt.Println(res.StatusCode)\n"
            "    fmt.Println(string(body))\n"
            "}");
}

TEST(CodeSnippets, HeadersAndABody) {
  const std::string curl =
      "curl -X 'PUT' 'http://h.test/a' -H 'X-A: 1' --data-raw 'line\nnext \"q\" \x1b'";
  const std::string js = snippet(curl, "javascript");
  EXPECT_TRUE(has(js, "  headers: {\n    'X-A': '1',\n  },\n  body: 'line\\nnext \"q\" \\x1b',\n"))
      << js;
  const std::string java = snippet(curl, "java");
  EXPECT_TRUE(has(java, "            .header(\"X-A\", \"1\")\n            .method(\"PUT\", "
                        "HttpRequest.BodyPublishers.ofString(\"line\\nnext \\\"q\\\" \\u001b\"));"))
      << java;
  const std::string go = snippet(curl, "go");
  EXPECT_TRUE(has(go, "    \"strings\"\n)"));
  EXPECT_TRUE(has(go, "http.NewRequest(\"PUT\", \"http://h.test/a\", "
                      "strings.NewReader(\"line\\nnext \\\"q\\\" \\x1b\"))"))
      << go;
  EXPECT_TRUE(has(go, "    }\n    req.Header.Set(\"X-A\", \"1\")\n\n")) << go;
}

// Java's HttpClient throws on these names ("restricted header name"), so they are left out and
// named instead.
TEST(CodeSnippets, JavaLeavesOutTheHeadersHttpClientRefuses) {
  const std::string java =
      snippet("curl 'http://h.test/' -H 'host: h.test' -H 'X-Keep: 1' -H 'Connection: close' "
              "-H 'Content-Length: 3' -H 'Expect: 100-continue' -H 'Upgrade: h2c'",
              "java");
  EXPECT_TRUE(has(java, "            .header(\"X-Keep\", \"1\")\n"
                        "            // HttpClient sets these headers itself and refuses them: "
                        "host, Connection, Content-Length, Expect, Upgrade\n"
                        "            .method("))
      << java;
  EXPECT_FALSE(has(java, ".header(\"host\""));
  // The other languages send them as given.
  EXPECT_TRUE(
      has(snippet("curl 'http://h.test/' -H 'Host: h.test'", "javascript"), "'Host': 'h.test'"));
}

TEST(CodeSnippets, WhatTheSnippetCannotSayGetsTheClosingComment) {
  const std::string js_note =
      "\n\n// Params, multipart form data, and auth may need manual adjustment.";
  const std::string go_note = "\n\n// Params and multipart form data may need manual adjustment.";
  struct Case {
    std::string curl;
    bool js_java_note, go_note;
    std::string go_call;
  };
  const std::vector<Case> cases = {
      {"curl -G -d a=1 'http://h.test/'", true, true, "(\"GET\", \"http://h.test/\", nil)"},
      {"curl -F f=1 'http://h.test/'", true, true, "(\"POST\", \"http://h.test/\", nil)"},
      {"curl -u a:b 'http://h.test/'", true, false, "(\"GET\", \"http://h.test/\", nil)"},
      // The file's content is not in the command: only its name would be sent.
      {"curl --data-binary '@/tmp/x.bin' 'http://h.test/'", true, true,
       "(\"POST\", \"http://h.test/\", strings.NewReader(\"@/tmp/x.bin\"))"},
      {"curl --head 'http://h.test/'", false, false, "(\"HEAD\", \"http://h.test/\", nil)"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(snippet(c.curl, "javascript").ends_with(js_note), c.js_java_note) << c.curl;
    EXPECT_EQ(snippet(c.curl, "java").ends_with(js_note), c.js_java_note) << c.curl;
    const std::string go = snippet(c.curl, "go");
    EXPECT_EQ(go.ends_with(go_note), c.go_note) << c.curl;
    EXPECT_TRUE(has(go, "http.NewRequest" + c.go_call)) << go;
  }
  const std::string go = snippet("curl -u a:b 'http://h.test/' -H 'X: 1'", "go");
  EXPECT_TRUE(has(go, "req.Header.Set(\"X\", \"1\")\n    req.SetBasicAuth(\"a\", \"b\")\n")) << go;
  EXPECT_FALSE(has(snippet("curl -u a:b 'http://h.test/'", "javascript"), "a:b"));
}

TEST(CodeSnippets, TheReaderSpeaksFirstThenTheLanguage) {
  for (const char *language : {"javascript", "java", "go", "rust"})
    EXPECT_EQ(snippet("curl 'unclosed", language), "error: Unclosed ' quote") << language;
  EXPECT_EQ(snippet("wget x", "go"), "error: Expected a curl command");
  EXPECT_EQ(snippet("curl 'http://h.test/'", "rust"), "error: Unsupported target language: rust");
}

} // namespace
