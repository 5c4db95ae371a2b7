/*
 * Checks how a path is escaped for a file URL and which desktop programs are asked to show it. The
 * fixture puts shell scripts first on PATH; they record their arguments and exit with a chosen
 * code, so a test can steer the outcome through program() and read the requests back through
 * asked(). A successful dbus-send settles the matter, a failing one leads to xdg-open, and the
 * result is false when both fail or are absent.
 */
#include "platform/file_url.h"
#include "platform/reveal.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

TEST(FileUrl, EscapesEveryByteAFileManagerCouldMisread) {
  struct Case {
    const char *path;
    const char *url_path;
  };
  // Text beyond ASCII is escaped byte by byte in UTF-8, so the four letters of the Cyrillic row
  // give eight escapes. The slash stays, as it separates the folders.
  const std::vector<Case> cases{
      {"/home/me/api", "/home/me/api"},
      {"/home/me/my api", "/home/me/my%20api"},
      // dbus-send splits array items at commas; a URL parser ends the path at # and ?.
      {"/a,b/c#d?e", "/a%2Cb/c%23d%3Fe"},
      // An escape already in the name is a name, not an escape.
      {"/x/100%20done", "/x/100%2520done"},
      {"/x/a+b&c=d;e", "/x/a%2Bb%26c%3Dd%3Be"},
      {"/x/Тест", "/x/%D0%A2%D0%B5%D1%81%D1%82"},
      {"/x/line\nbreak\ttab", "/x/line%0Abreak%09tab"},
      {"/x/'quote\"\\", "/x/%27quote%22%5C"},
      {"/x/keep-_.~", "/x/keep-_.~"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(selvor::platform::url_path(c.path), c.url_path) << c.path;
}

// Programs of our own on PATH stand for the desktop's and write down what they were asked.
class RevealTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin().string() + ":" + old_path_).c_str(), 1);
    fs::create_directories(bin());
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  fs::path bin() const { return dir_.path() / "bin"; }
  // A stand-in that records each argument on a line of `<name>.args` and exits with `code`.
  void program(const std::string &name, int code) {
    // The script appends with >>, so the calls within one test add up in its .args file. Each test
    // has a fixture and folder of its own, so nothing carries over to the next.
    const fs::path script = bin() / name;
    support::write_text_file(script,
                             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                 (dir_.path() / (name + ".args")).string() + "'\nexit " +
                                 std::to_string(code) + "\n");
    // Without the execute bit the search along PATH would not run the script.
    fs::permissions(script, fs::perms::owner_all);
  }
  // Empty when the program was not run; a run without arguments would read the same, since the
  // redirection creates an empty file.
  std::string asked(const std::string &name) const {
    const fs::path file = dir_.path() / (name + ".args");
    return fs::exists(file) ? support::read_text_file(file) : std::string();
  }

  support::TempDir dir_;
  std::string old_path_;
};

TEST_F(RevealTest, AsksTheFileManagerServiceToSelectTheItem) {
  program("dbus-send", 0);
  // Set to succeed as well, so the empty record at the end shows that it was not asked, rather
  // than that it failed.
  program("xdg-open", 0);
  const fs::path item = dir_.path() / "my api, v2";
  fs::create_directories(item);
  ASSERT_TRUE(selvor::platform::reveal_in_file_manager(item));
  const std::string url = "file://" + selvor::platform::url_path(item.string());
  EXPECT_NE(url.find("my%20api%2C%20v2"), std::string::npos) << url;
  // One argument a line, so this pins the whole argument list and its order. --print-reply makes
  // dbus-send wait for an answer, here at most 2000 ms, which lets its exit status tell whether
  // the service replied.
  EXPECT_EQ(asked("dbus-send"), "--session\n--print-reply\n--reply-timeout=2000\n"
                                "--dest=org.freedesktop.FileManager1\n--type=method_call\n"
                                "/org/freedesktop/FileManager1\n"
                                "org.freedesktop.FileManager1.ShowItems\narray:string:" +
                                    url + "\nstring:\n");
  EXPECT_EQ(asked("xdg-open"), "");
}

TEST_F(RevealTest, OpensTheFolderWhenNoServiceAnswersAndSaysWhenNothingWorked) {
  program("dbus-send", 1);
  program("xdg-open", 0);
  // The space would show as two recorded lines if the path were split.
  const fs::path item = dir_.path() / "-odd name";
  fs::create_directories(item);
  EXPECT_TRUE(selvor::platform::reveal_in_file_manager(item));
  // The path goes as one argument, never through a shell.
  EXPECT_EQ(asked("xdg-open"), item.string() + "\n");

  program("xdg-open", 4);
  EXPECT_FALSE(selvor::platform::reveal_in_file_manager(item));
  // Neither program on PATH at all.
  fs::remove(bin() / "dbus-send");
  fs::remove(bin() / "xdg-open");
  ::setenv("PATH", bin().c_str(), 1);
  // PATH now holds only the emptied bin folder, so the machine's own programs cannot be found
  // either; TearDown restores it.
  EXPECT_FALSE(selvor::platform::reveal_in_file_manager(item));
}

TEST_F(RevealTest, ARelativePathIsRevealedAsAnAbsoluteOne) {
  program("dbus-send", 0);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path());
  fs::create_directories("rel");
  EXPECT_TRUE(selvor::platform::reveal_in_file_manager("rel"));
  // The working folder belongs to the whole process, so it is put back before the check and before
  // dir_ is removed.
  fs::current_path(cwd);
  EXPECT_NE(asked("dbus-send")
                .find("array:string:file://" +
                      selvor::platform::url_path((dir_.path() / "rel").string()) + "\n"),
            std::string::npos)
      << asked("dbus-send");
}

} // namespace
