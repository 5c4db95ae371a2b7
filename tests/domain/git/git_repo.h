#pragma once

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace selvor::git::testing {

// A repository the test builds with the real git in a fresh folder.
struct GitRepo {
  support::TempDir dir;
  std::filesystem::path root = dir.path() / "repo";
  GitRepo() {
    std::filesystem::create_directories(root);
    run("git init -q -b main && git config user.name 'Ada Tester' && "
        "git config user.email ada@example.com && git config commit.gpgsign false && "
        // No gc in the background, still writing while the test removes the folder.
        "git config gc.auto 0");
  }
  // The command's standard output, run by sh in the repository; `input` is its standard input.
  std::string run(const std::string &command, const std::string &input = {}) {
    const auto in = dir.path() / "in.txt", out = dir.path() / "out.txt",
               err = dir.path() / "err.txt", script = dir.path() / "cmd.sh";
    support::write_text_file(in, input);
    support::write_text_file(script, "cd '" + root.string() + "' && " + command + " <'" +
                                         in.string() + "' >'" + out.string() + "' 2>'" +
                                         err.string() + "'\n");
    auto child = support::ChildProcess::spawn({"sh", script.string()}, dir.path() / "log.txt");
    EXPECT_EQ(child.wait(), 0) << command << ": " << support::read_text_file(err) << input;
    return support::read_text_file(out);
  }
  void write(const std::string &name, const std::string &text) {
    support::write_text_file(root / name, text);
  }
  // Commits everything with author and committer time `when` (Unix seconds, UTC).
  void commit(const std::string &message, std::int64_t when) {
    const std::string date = std::to_string(when) + " +0000";
    run("git add -A && GIT_AUTHOR_DATE='" + date + "' GIT_COMMITTER_DATE='" + date +
        "' git commit -q -m '" + message + "'");
  }
};

} // namespace selvor::git::testing
