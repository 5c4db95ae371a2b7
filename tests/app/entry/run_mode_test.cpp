/*
 * Checks how the program picks its run mode from the argument list and an optional socket value,
 * and how the password helper reads its prompt from a stream. The table fixes the precedence:
 * crash handler, then socket value, then "--askpass=", then a lone "--version", and otherwise the
 * application. Each row goes through choose_run_mode, and all the fields of the result are
 * compared, so a field that does not belong to the mode must stay empty.
 */
#include "app/entry/run_mode.h"

#include <gtest/gtest.h>

#include <sstream>

namespace selvor {
namespace {

using Kind = RunMode::Kind;

TEST(RunMode, TheFirstTriggerWins) {
  struct Case {
    std::vector<std::string> args;
    // Unset and empty differ: nullopt lets the later triggers decide, while "" still selects the
    // environment form, with an empty path.
    std::optional<std::string> socket;
    Kind kind;
    // The argument right after "--crash-handler", or nullopt when nothing follows it.
    std::optional<std::string> name;
    std::string socket_path;
    // Filled only in the environment form, from the arguments after the program path, joined with
    // NUL. "a" and "b" give three bytes, so the expected string needs an explicit length.
    std::string prompt;
  } cases[] = {
      {{"selvor"}, std::nullopt, Kind::application, {}, "", ""},
      {{"selvor", "--crash-handler", "srv"}, std::nullopt, Kind::crash_handler, "srv", "", ""},
      {{"selvor", "--crash-handler"}, std::nullopt, Kind::crash_handler, {}, "", ""},
      // Crash-dump server beats the password helper.
      {{"selvor", "--askpass=/s", "--crash-handler"}, "/e", Kind::crash_handler, {}, "", ""},
      {{"selvor", "x=--crash-handler"}, std::nullopt, Kind::application, {}, "", ""},
      // The program path is not a crash-handler argument.
      {{"--crash-handler", "srv"}, std::nullopt, Kind::application, {}, "", ""},
      {{"selvor"}, "/run/sock", Kind::askpass_env, {}, "/run/sock", ""},
      {{"selvor", "a", "b"},
       "/run/sock",
       Kind::askpass_env,
       {},
       "/run/sock",
       std::string("a\0b", 3)},
      {{"selvor", "Password for 'https://x':"},
       "",
       Kind::askpass_env,
       {},
       "",
       "Password for 'https://x':"},
      // The environment form wins and the argument joins the prompt.
      {{"selvor", "--askpass=/arg"}, "/env", Kind::askpass_env, {}, "/env", "--askpass=/arg"},
      {{"selvor", "--askpass=/arg", "--askpass=/later"},
       std::nullopt,
       Kind::askpass_arg,
       {},
       "/arg",
       ""},
      {{"selvor", "--askpass="}, std::nullopt, Kind::askpass_arg, {}, "", ""},
      // A value that is not text counts as unset.
      {{"selvor", "--askpass=/arg"}, std::string("\xff\xfe"), Kind::askpass_arg, {}, "/arg", ""},
      {{"--askpass=/first"}, std::nullopt, Kind::askpass_arg, {}, "/first", ""},
      {{"selvor", "--version"}, std::nullopt, Kind::version, {}, "", ""},
      {{"selvor", "--version", "x"}, std::nullopt, Kind::application, {}, "", ""},
      // The password helper is asked first: "--version" is then the prompt.
      {{"selvor", "--version"}, "/run/sock", Kind::askpass_env, {}, "/run/sock", "--version"},
      {{"selvor", "--version", "--crash-handler"}, std::nullopt, Kind::crash_handler, {}, "", ""},
  };
  for (const auto &c : cases) {
    auto mode = choose_run_mode(c.args, c.socket);
    std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(mode.kind, c.kind) << label;
    EXPECT_EQ(mode.name, c.name) << label;
    EXPECT_EQ(mode.socket_path, c.socket_path) << label;
    EXPECT_EQ(mode.prompt, c.prompt) << label;
  }
}

TEST(RunMode, TheArgumentFormReadsItsPromptAsText) {
  // The length is given because the text holds a NUL: 25 characters of prompt, a newline, the NUL
  // and "end" make 30. Reading must keep them all, the newline included.
  std::istringstream plain(std::string("Password for 'https://x':\n\0end", 30));
  EXPECT_EQ(read_askpass_prompt(plain), std::string("Password for 'https://x':\n\0end", 30));
  std::istringstream empty;
  EXPECT_EQ(read_askpass_prompt(empty), std::string());
  // In UTF-8, 0xE9 must be followed by continuation bytes, not a space, and 0xFF and 0xFE never
  // occur.
  std::istringstream bytes("caf\xe9 \xff\xfe");
  EXPECT_EQ(read_askpass_prompt(bytes).error().message, "stream did not contain valid UTF-8");
}

} // namespace
} // namespace selvor
