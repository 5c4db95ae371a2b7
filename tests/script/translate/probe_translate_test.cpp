// selvor-probe script translate and script convert: what they print, on which stream, and
// their exit codes.
#include "support/process.h"
#include "support/run_command.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The status starts at -1, so an Output that was never filled in cannot pass for a clean exit.
struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

// The trailing space lets run() append the arguments directly.
const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe ";

// Gives an empty string when the file cannot be opened. Bytes are read in binary mode, so line
// ends reach the comparisons unchanged.
std::string read_file(const std::filesystem::path &path) {
  std::string text;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
      text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

class ProbeTranslate : public ::testing::Test {
protected:
  // Writes the source to a file, passes its path as the last argument and sends stderr to a second
  // file, which keeps the two streams apart. Both file names are the same for each call in a test,
  // so stderr is copied into the Output before another run can replace it.
  Output run(const std::string &args, const std::string &source) {
    const auto file = dir.path() / "script.js";
    support::write_text_file(file, source);
    const auto err = dir.path() / "stderr.txt";
    const std::string command = probe + args + " " + file.string() + " 2>" + err.string();
    Output o;
    auto [status, out] = support::run_command(command);
    o.status = status;
    o.out = std::move(out);
    o.err = read_file(err);
    return o;
  }
  support::TempDir dir;
};

TEST_F(ProbeTranslate, TranslatePrintsTheScrivelTextAndNothingElseWhenClean) {
  const Output o = run("script translate --syntax bruno", "const a = 1;\nconsole.log(a);\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "let a = 1;\njs_console(\"log\", [a]);\n");
  EXPECT_EQ(o.err, "");
  // The same source under the other syntax and with --check must also end with 0 and leave stderr
  // empty; what it prints on stdout is not compared.
  const Output checked =
      run("script translate --syntax postman --check", "const a = 1;\nconsole.log(a);\n");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "");
}

TEST_F(ProbeTranslate, TranslateGivesEachDiagnosticOnceAtItsLineAndColumn) {
  const Output marker = run("script translate --syntax bruno", "const a = 1;\n  debugger;\n");
  EXPECT_EQ(marker.status, 1);
  EXPECT_EQ(marker.out, "let a = 1;\n// TODO (script): debugger;\n");
  EXPECT_EQ(marker.err, "2:3: unsupported statement: debugger;\n");

  // The equals sign stands at column 5, where a name was due.
  const Output parse = run("script translate --syntax postman", "let = ;\n");
  EXPECT_EQ(parse.status, 1);
  EXPECT_TRUE(parse.err.starts_with("1:5: ")) << parse.err;

  // Nesting a person writes translates; past the reader's depth the script is refused at its
  // own position, with or without --check.
  auto nested = [](int levels) {
    std::string deep = "x";
    for (int i = 0; i < levels; ++i)
      deep = fmt::format("[{}]", deep);
    return "const a = 1;\nconst y = " + deep + ";\n";
  };
  for (const char *args :
       {"script translate --syntax bruno", "script translate --syntax bruno --check"}) {
    const Output fine = run(args, nested(40));
    EXPECT_EQ(fine.status, 0) << args << ": " << fine.err;
    const Output o = run(args, nested(300));
    EXPECT_EQ(o.status, 1) << args;
    // Column 266 is the 256th opening bracket, since 10 + 256 = 266. The comparison is a prefix,
    // so text after this first line is left open.
    EXPECT_TRUE(o.err.starts_with(
        "2:266: Syntax error at 2:266: the script nests more than 256 levels deep\n"))
        << args << ": " << o.err;
  }
}

// The script itself is valid, so exit code 2 comes from the arguments alone and stays distinct
// from the 1 used for diagnostics.
TEST_F(ProbeTranslate, TranslateRefusesAMissingSyntax) {
  const Output o = run("script translate", "const a = 1;\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("usage: selvor-probe script translate"), std::string::npos);
}

TEST_F(ProbeTranslate, ConvertPrintsTheResultOrWhyTheScriptIsKept) {
  const Output to_bruno =
      run("script convert --from postman --to bruno", "pm.environment.set(\"a\", \"1\");\n");
  EXPECT_EQ(to_bruno.status, 0);
  EXPECT_EQ(to_bruno.out, "bru.setEnvVar(\"a\", \"1\");\n");

  // Keeping a script is an answer, not a failure: the reason goes to stdout and the exit code is
  // still 0.
  const Output kept =
      run("script convert --from postman --to bruno", "pm.visualizer.set(\"x\");\n");
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, "kept: the Bruno text would still use pm\n");

  // A word inside a string is text, not code.
  const Output in_string = run("script convert --from postman --to bruno",
                               "pm.sendRequest(\"https://postman-echo.com/get\", (e, r) => {});\n");
  // If the word postman inside the address were rewritten to pm, the host would begin with
  // pm-echo.
  EXPECT_EQ(in_string.out.find("pm-echo"), std::string::npos) << in_string.out;

  const Output to_scrivel =
      run("script convert --from bruno --to scrivel", "bru.setEnvVar(\"a\", 1);\n");
  EXPECT_EQ(to_scrivel.status, 0);
  EXPECT_EQ(to_scrivel.out, "bru_set_env_var(\"a\", 1);\n");

  // `pm` read as a plain name still needs the Postman object: no Scrivel script comes out.
  const Output needs_pm = run("script convert --from postman --to scrivel",
                              "pm.expect(pm.response.code).to.eql(200)\n");
  EXPECT_EQ(needs_pm.status, 0);
  EXPECT_EQ(needs_pm.out, "kept: the translation still uses pm\n");

  // With --to left out the command ends with 2 and its usage text, as translate does without
  // --syntax.
  const Output usage = run("script convert --from bruno", "bru.setEnvVar(\"a\", 1);\n");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: selvor-probe script convert"), std::string::npos);
}

} // namespace
