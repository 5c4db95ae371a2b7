// Broken and hostile scripts: what once crashed the parser, passed a run that never parsed or
// took quadratic time is refused or failed with the parser's message, through the preparation,
// `script run`, an import and the runner.
#include "script/translate/javascript/js_parser.h"
#include "script/translate/lowering/prepare_script.h"

#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += unit;
  return out;
}

// Each broke the parser's memory in its error recovery (its stack passed 65,536 entries).
std::vector<std::pair<std::string, std::string>> crashing_scripts() {
  return {
      {"calls left open", repeat("f(\"a\" ", 25000)},
      {"brackets", repeat("[ ", 70000)},
      {"assignments", repeat("a = ", 35000) + ")"},
      {"negations over lines", repeat("!\n", 70000)},
      {"labels", repeat("a: ", 35000) + ")"},
      {"templates", repeat("`${", 35000)},
      {"conditionals between commas", repeat(",yield ? yield ", 34000)},
      // Past a block a slash starts a regular expression: read as division, the quote after
      // it would hide what follows inside a string.
      {"after a regular expression", "{}/\"/" + repeat("f(\"a\" ", 25000)},
  };
}

TEST(HostileScripts, DeepBrokenNestingIsRefusedBeforeTheParser) {
  for (const auto &[name, text] : crashing_scripts()) {
    const auto parsed = js::parse_javascript(text);
    EXPECT_TRUE(parsed.gave_up) << name;
    ASSERT_EQ(parsed.errors.size(), 1u) << name;
    EXPECT_NE(parsed.errors[0].message.find("the script nests too deeply to read"),
              std::string::npos)
        << name << ": " << parsed.errors[0].message;
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno})
      EXPECT_FALSE(bruno_script::prepare_script_text(syntax, text).parsed) << name;
  }
}

// The bound leaves real scripts alone: large ones, deep balanced ones, those without semicolons.
TEST(HostileScripts, LargeAndDeepValidScriptsStillParse) {
  const std::string tests =
      repeat("pm.test(\"a\", function () {\n  pm.expect(1).to.eql(1);\n});\n", 3000);
  const std::string no_semicolons =
      repeat("const a = pm.response.json()\nif (a.ok) {\n  console.log(a)\n}\n", 5000);
  const std::string data = "var d = [" + repeat("{\"k\": 1, \"v\": [1, 2, 3]}, ", 8000) + "];\n";
  const std::string balanced = repeat("[", 3000) + repeat("]", 3000);
  for (const std::string *text : {&tests, &no_semicolons, &data}) {
    const auto parsed = js::parse_javascript(*text);
    EXPECT_FALSE(parsed.gave_up) << text->substr(0, 40);
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
  }
  // Read to the end, but what lies past the reader's depth would be lost: it is refused where
  // it starts, and only there.
  const auto deep = js::parse_javascript(balanced);
  EXPECT_FALSE(deep.gave_up);
  ASSERT_EQ(deep.errors.size(), 1u);
  EXPECT_EQ(deep.errors[0].message,
            "Syntax error at 1:256: the script nests more than 256 levels deep");
}

TEST(HostileScripts, SizeAndErrorCountAreBounded) {
  const auto large = js::parse_javascript(std::string(js::kMaxScriptBytes + 1, ' '));
  EXPECT_TRUE(large.gave_up);
  ASSERT_EQ(large.errors.size(), 1u);
  EXPECT_EQ(large.errors[0].message, "The script is too large to read: 512 KB, at most 512 KB");
  // Broken everywhere: the first errors are told, and reading them stays linear.
  const auto broken = js::parse_javascript(repeat("= extends varin ; ", 20000));
  EXPECT_EQ(broken.errors.size(), 51u);
  EXPECT_TRUE(broken.errors.back().message.starts_with("Syntax error: more errors follow"));
}

class HostileScriptsThroughTheProbe : public ::testing::Test {
protected:
  support::CommandResult probe(const std::string &args) {
    return support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe " + args + " 2>'" +
                                (dir.path() / "stderr.txt").string() + "'");
  }
  support::TempDir dir;
};

TEST_F(HostileScriptsThroughTheProbe, ScriptRunFailsTheScriptsRow) {
  const auto crashing = crashing_scripts();
  const std::pair<std::string, std::string> scripts[] = {
      crashing[0],
      {"a test around a syntax error", "pm.test(\"x\", function(){ syntax error ((( });"}};
  for (const auto &[name, text] : scripts)
    for (const char *syntax : {"postman", "bruno"}) {
      support::write_text_file(dir.path() / "s.js", text);
      const auto [status, out] = probe("script run '" + (dir.path() / "s.js").string() +
                                       "' --kind tests --syntax " + syntax);
      const auto j = nlohmann::json::parse(out, nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << name << " " << syntax << ": " << status;
      ASSERT_EQ(j["rows"].size(), 1u) << name << ": " << out;
      EXPECT_EQ(j["rows"][0]["name"], "tests script") << name;
      EXPECT_EQ(j["rows"][0]["passed"], false) << name;
      EXPECT_TRUE(j["rows"][0]["error"].get<std::string>().starts_with("Syntax error at 1:"))
          << name << ": " << j["rows"][0]["error"];
    }
}

// The message quotes the script's bytes as text: bytes that are not UTF-8 become U+FFFD, or a
// run's JSON could not be written.
TEST(HostileScripts, SyntaxErrorsQuoteValidText) {
  static constexpr char raw[] = "const r\\\x00/\"\xff\xfe)\xc3";
  const auto parsed = js::parse_javascript(std::string_view(raw, sizeof raw - 1));
  ASSERT_FALSE(parsed.errors.empty());
  for (const auto &e : parsed.errors) {
    EXPECT_EQ(e.message.find('\xff'), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("\xc3'"), std::string::npos) << e.message;
  }
  EXPECT_NE(parsed.errors[0].message.find("\xEF\xBF\xBD"), std::string::npos)
      << parsed.errors[0].message;
}

// A script that does not parse fails its run at the user's own position, never passing its
// tests; a translation the engine cannot compile names the script's line, not its own.
TEST_F(HostileScriptsThroughTheProbe, ARunOfAScriptThatDoesNotParseFailsAtTheScriptsPosition) {
  struct Case {
    const char *syntax;
    std::string text, failure;
  };
  const Case cases[] = {
      {"postman", "var x = ;", "Syntax error at 1:7: unexpected '='"},
      {"postman", ")))", "Syntax error at 1:1: unexpected ')))'"},
      {"postman", "pm.test(\"x\", function(){ syntax error ((( });",
       "Syntax error at 1:26: unexpected 'syntax error ((('"},
      // A Bruno script is read with a prelude before it: positions are still the script's.
      {"bruno", "\n\nvar x = ;", "Syntax error at 3:7: unexpected '='"},
      // Nesting past what the reader follows is refused at the script's own line and column.
      {"postman", "\n\nvar a = " + repeat("(", 300) + "1" + repeat(")", 300),
       "Syntax error at 3:264: the script nests more than 256 levels deep"},
      {"bruno", "var a = [" + repeat("{ a: ", 300) + "1" + repeat(" }", 300) + "];",
       "Syntax error at 1:1277: the script nests more than 256 levels deep"},
  };
  for (const auto &c : cases) {
    support::write_text_file(dir.path() / "s.js", c.text);
    const auto [status, out] = probe("script run '" + (dir.path() / "s.js").string() +
                                     "' --kind tests --syntax " + c.syntax);
    const auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << c.text << ": " << status;
    ASSERT_EQ(j["rows"].size(), 1u) << c.text << ": " << out;
    EXPECT_EQ(j["rows"][0]["passed"], false) << c.text;
    EXPECT_EQ(j["rows"][0]["error"], c.failure) << c.text;
  }
}

// The import reports the crashing script and goes on; the runner fails its row and goes on to
// the next request; a body file no one chose is not sent.
TEST_F(HostileScriptsThroughTheProbe, ImportAndRunnerSurviveAndSayWhy) {
  const std::string crashing = crashing_scripts()[0].second;
  nlohmann::json collection = {
      {"info",
       {{"name", "C"},
        {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
      {"item", nlohmann::json::array()}};
  for (const char *name : {"deep", "fine"})
    collection["item"].push_back(
        {{"name", name},
         {"request", {{"method", "GET"}, {"url", "http://127.0.0.1:9/"}}},
         {"event",
          {{{"listen", "test"},
            {"script",
             {{"exec", {std::string(name) == "deep" ? crashing : "console.log(1);"}}}}}}}});
  support::write_text_file(dir.path() / "c.json", collection.dump());
  const auto [status, out] = probe("import file '" + (dir.path() / "c.json").string() + "'");
  ASSERT_EQ(status, 0) << support::read_text_file(dir.path() / "stderr.txt");
  const auto imported = nlohmann::json::parse(out);
  EXPECT_EQ(imported["request_count"], 2);
  EXPECT_NE(imported["issues"].dump().find("the script nests too deeply to read"),
            std::string::npos);

  const fs::path folder = dir.path() / "run";
  support::write_text_file(folder / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  "
                                                          "name: run\n");
  std::string deep = "info:\n  name: deep\n  type: http\n  seq: 1\nhttp:\n  method: GET\n  url: "
                     "\"http://127.0.0.1:9/\"\nruntime:\n  scripts:\n    - type: before-request\n"
                     "      syntax: postman\n      code: |-\n        ";
  deep += crashing + "\n";
  support::write_text_file(folder / "deep.yml", deep);
  support::write_text_file(folder / "file.yml",
                           "info:\n  name: file\n  type: http\n  seq: 2\nhttp:\n  method: POST\n"
                           "  url: \"http://127.0.0.1:9/\"\n  body:\n    type: file\n    data: "
                           "\"\"\n");
  const auto [run_status, lines] = probe("runner run '" + folder.string() + "'");
  EXPECT_EQ(run_status, 1);
  EXPECT_NE(lines.find("FAIL 0 deep"), std::string::npos) << lines;
  EXPECT_NE(lines.find("the script nests too deeply to read"), std::string::npos) << lines;
  EXPECT_NE(lines.find("SKIP 0 file Not sent: no file is chosen for the body"), std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("PASS"), std::string::npos) << lines;
}

// A script's own request never sends a file body's descriptor: it is refused as a form's file
// part is.
TEST_F(HostileScriptsThroughTheProbe, ScriptRequestsRefuseFileBodies) {
  support::write_text_file(dir.path() / "secret.txt", "secret\n");
  const std::string file = (dir.path() / "secret.txt").string();
  const std::string bodies[] = {"{mode: 'file', file: {src: '" + file + "'}}",
                                "{mode: 'formdata', formdata: [{key: 'f', type: 'file', src: '" +
                                    file + "'}]}"};
  for (const auto &body : bodies) {
    support::write_text_file(
        dir.path() / "s.js",
        "pm.sendRequest({url: 'http://127.0.0.1:9/post', method: 'POST', body: " + body +
            "}, function (err, res) { console.log(String(err)); });");
    const auto [status, out] =
        probe("script run '" + (dir.path() / "s.js").string() + "' --kind tests --syntax postman");
    const auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    ASSERT_EQ(j["console"].size(), 1u) << out;
    EXPECT_NE(j["console"][0].get<std::string>().find("cannot upload files from a script"),
              std::string::npos)
        << body << ": " << j["console"][0];
  }
}

} // namespace
} // namespace selvor
