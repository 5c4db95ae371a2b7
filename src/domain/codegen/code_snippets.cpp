#include "domain/codegen/code_snippets.h"

#include "base/hex.h"
#include "domain/codegen/curl_text.h"
#include "domain/codegen/python_snippet.h"
#include "domain/text/ascii.h"

#include <array>
#include <vector>

namespace selvor {
namespace {

std::string js(std::string_view text) { return quote_code_string(text, '\'', "\\x", "\\x"); }
std::string java(std::string_view text) { return quote_code_string(text, '"', "\\u00", "\\u00"); }
// "\x80" in Go is one byte, not U+0080, so those characters take the rune form.
std::string go(std::string_view text) { return quote_code_string(text, '"', "\\x", "\\u00"); }

// A body read from a file ("@path") is only the path's text here.
bool reads_a_file(const curl::CurlCommand &c) { return !c.data_files.empty(); }

constexpr std::string_view adjustment_note =
    "// Params, multipart form data, and auth may need manual adjustment.";

bool needs_adjustment(const curl::CurlCommand &c) {
  return !c.form_fields.empty() || c.query || c.basic_auth || reads_a_file(c);
}

// HttpClient refuses these ("restricted header name") and sets them itself.
constexpr std::array<std::string_view, 5> java_restricted_headers{
    "Host", "Connection", "Content-Length", "Expect", "Upgrade"};

bool java_restricted(std::string_view name) {
  for (const std::string_view r : java_restricted_headers)
    if (iequals_ascii(name, r))
      return true;
  return false;
}

std::string join_lines(const std::vector<std::string> &lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      out += '\n';
    out += lines[i];
  }
  return out;
}

} // namespace

std::string quote_code_string(std::string_view text, char quote, std::string_view prefix,
                              std::string_view wide_prefix) {
  std::string out(1, quote);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\\') {
      out += "\\\\";
    } else if (ch == quote) {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      out += prefix;
      append_hex_byte(out, c, HexCase::lower);
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
      out += wide_prefix;
      append_hex_byte(out, static_cast<unsigned char>(text[++i]), HexCase::lower);
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
}

std::string java_body_publisher(std::string_view body) {
  return "HttpRequest.BodyPublishers.ofString(" + java(body) + ")";
}

std::string go_body_reader(std::string_view body) { return "strings.NewReader(" + go(body) + ")"; }

std::string js_fetch_snippet(const curl::CurlCommand &c) {
  std::vector<std::string> lines{"const url = " + js(c.url) + ";", "", "const options = {",
                                 "  method: " + js(c.method) + ","};
  if (!c.headers.empty()) {
    lines.emplace_back("  headers: {");
    for (const auto &h : c.headers)
      lines.push_back("    " + js(h.name) + ": " + js(h.value) + ",");
    lines.emplace_back("  },");
  }
  if (c.body)
    lines.push_back("  body: " + js(*c.body) + ",");
  lines.insert(lines.end(), {"};", "", "const response = await fetch(url, options);",
                             "const text = await response.text();", "console.log(response.status);",
                             "console.log(text);"});
  if (needs_adjustment(c))
    lines.insert(lines.end(), {"", std::string(adjustment_note)});
  return join_lines(lines);
}

std::string java_http_snippet(const curl::CurlCommand &c) {
  std::vector<std::string> lines{"import java.net.URI;",
                                 "import java.net.http.HttpClient;",
                                 "import java.net.http.HttpRequest;",
                                 "import java.net.http.HttpResponse;",
                                 "",
                                 "public class Main {",
                                 "    public static void main(String[] args) throws Exception {",
                                 "        HttpClient client = HttpClient.newHttpClient();",
                                 "        HttpRequest.Builder builder = HttpRequest.newBuilder()",
                                 "            .uri(URI.create(" + java(c.url) + "))"};
  std::string left_out;
  for (const auto &h : c.headers) {
    if (java_restricted(h.name)) {
      left_out += left_out.empty() ? h.name : ", " + h.name;
      continue;
    }
    lines.push_back("            .header(" + java(h.name) + ", " + java(h.value) + ")");
  }
  if (!left_out.empty())
    lines.push_back("            // HttpClient sets these headers itself and refuses them: " +
                    left_out);
  lines.push_back("            .method(" + java(c.method) + ", " +
                  (c.body ? java_body_publisher(*c.body) : "HttpRequest.BodyPublishers.noBody()") +
                  ");");
  constexpr std::string_view send_line =
      "        HttpResponse<String> response = "
      "client.send(request, HttpResponse.BodyHandlers.ofString());";
  lines.insert(lines.end(),
               {"", "        HttpRequest request = builder.build();", std::string(send_line),
                "        System.out.println(response.statusCode());",
                "        System.out.println(response.body());", "    }", "}"});
  if (needs_adjustment(c))
    lines.insert(lines.end(), {"", std::string(adjustment_note)});
  return join_lines(lines);
}

std::string go_http_snippet(const curl::CurlCommand &c) {
  std::vector<std::string> lines{"package main", "",           "import (",
                                 "    \"fmt\"",  "    \"io\"", "    \"net/http\""};
  if (c.body)
    lines.emplace_back("    \"strings\"");
  lines.insert(lines.end(), {")", "", "func main() {",
                             "    req, err := http.NewRequest(" + go(c.method) + ", " + go(c.url) +
                                 ", " + (c.body ? go_body_reader(*c.body) : "nil") + ")",
                             "    if err != nil {", "        panic(err)", "    }"});
  for (const auto &h : c.headers)
    lines.push_back("    req.Header.Set(" + go(h.name) + ", " + go(h.value) + ")");
  if (c.basic_auth)
    lines.push_back("    req.SetBasicAuth(" + go(c.basic_auth->user) + ", " +
                    go(c.basic_auth->password) + ")");
  lines.insert(lines.end(),
               {"", "    res, err := http.DefaultClient.Do(req)", "    if err != nil {",
                "        panic(err)", "    }", "    defer res.Body.Close()", "",
                "    body, err := io.ReadAll(res.Body)", "    if err != nil {",
                "        panic(err)", "    }", "    fmt.Println(res.StatusCode)",
                "    fmt.Println(string(body))", "}"});
  if (!c.form_fields.empty() || c.query || reads_a_file(c))
    lines.insert(lines.end(),
                 {"", "// Params and multipart form data may need manual adjustment."});
  return join_lines(lines);
}

std::expected<std::string, Error> generate_code_snippet(std::string_view curl,
                                                        std::string_view language) {
  auto command = curl::parse_curl_command(curl);
  if (!command)
    return std::unexpected(Error(std::move(command.error())));
  if (language == "javascript")
    return js_fetch_snippet(*command);
  if (language == "java")
    return java_http_snippet(*command);
  if (language == "go")
    return go_http_snippet(*command);
  return std::unexpected(Error("Unsupported target language: " + std::string(language)));
}

std::string request_code_text(const RequestState &request, std::string_view language) {
  // Python is written from the request itself, which knows its rows and files.
  if (language == "python")
    return request_to_python(request);
  std::string curl = request_to_curl(request);
  if (language == "curl")
    return curl;
  auto snippet = generate_code_snippet(curl, language);
  return snippet ? *snippet : "// " + snippet.error().message;
}

} // namespace selvor
