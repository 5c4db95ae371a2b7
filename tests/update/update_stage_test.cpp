#include "base/try.h"
#include "domain/update/minisign.h"
#include "support/peers.h"
#include "support/process.h"
#include "support/scripted_server.h"
#include "support/update_release.h"
#include "update/release_check.h"
#include "update/update_download.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace selvor::update {
namespace {
namespace fs = std::filesystem;
using support::ArchiveMember;
using Kind = ArchiveMember::Kind;

const std::string helper_binary = std::string(SELVOR_BIN_DIR) + "/selvor-update-helper";

std::vector<ArchiveMember> release_members(const std::string &version) {
  return {{"selvor", "#!/bin/sh\necho 'Selvor " + version + "'\n", Kind::file, 0755},
          {"tools", "", Kind::folder, 0755}};
}

// An installation root holding an old program and the real helper. The root sits in a folder
// of its own, so what an escaping path would write beside it is this test's alone to see.
struct Installation {
  support::TempDir dir;
  fs::path root() const { return dir.path() / "selvor"; }
  Installation() {
    fs::create_directories(root());
    support::write_text_file(root() / "selvor", "#!/bin/sh\necho 'Selvor 0.1.0'\n");
    fs::permissions(root() / "selvor", fs::perms::owner_all);
    fs::create_directories(root() / "tools");
    fs::copy_file(helper_binary, root() / helper_relative_path);
  }
};

// Serves `release` as the feed's one offer of `version` and stages it into `root`.
struct Feed {
  support::NginxPeer &nginx = support::NginxPeer::shared();
  Feed() = default;
  Feed(const Feed &) = delete;
  Feed &operator=(const Feed &) = delete;
  ~Feed() { unsetenv("SELVOR_UPDATE_API_URL"); }
  std::string publish(const std::string &name, const std::vector<ArchiveMember> &members,
                      const support::MinisignKeys &keys, const std::string &comment) {
    auto file = nginx.www() / name;
    support::write_tarball(file, members);
    keys.sign(file, comment);
    return nginx.http_url("/" + name);
  }
  void offer(const std::string &version, const std::string &url) {
    auto feed = nginx.www() / ("feed-" + std::to_string(++count) + ".json");
    support::write_text_file(feed, R"({"version":")" + version + R"(","url":")" + url + R"("})");
    setenv("SELVOR_UPDATE_API_URL", nginx.http_url("/" + feed.filename().string()).c_str(), 1);
    unsetenv("SELVOR_UPDATE_REPOSITORY");
  }
  int count = 0;
};

std::expected<fs::path, Error> check_and_stage(const fs::path &root, const MinisignKey &key,
                                               const char *installed = "0.1.0") {
  auto found = fetch_latest_release("stable", installed);
  if (!found)
    return std::unexpected(found.error());
  if (!*found)
    return std::unexpected(Error("none"));
  auto progress = std::make_shared<std::atomic<std::uint64_t>>(progress_unknown);
  auto archive = SELVOR_TRY(download_update(root, **found, progress));
  EXPECT_EQ(progress->load(), 1'000'000u);
  return stage_update(root, **found, archive, key);
}

TEST(UpdateStage, SignedReleaseIsStagedAndSwappedInByTheHelper) {
  support::MinisignKeys keys;
  Feed feed;
  feed.offer("9.9.9", feed.publish("good.tar.gz", release_members("9.9.9"), keys,
                                   "selvor 9.9.9 linux x86_64"));
  Installation inst;
  auto key = read_minisign_key(keys.public_key_line());
  ASSERT_TRUE(key);
  auto helper = check_and_stage(inst.root(), *key);
  ASSERT_TRUE(helper) << helper.error().message;
  EXPECT_EQ(*helper, inst.root() / "tools/selvor-update-helper");
  EXPECT_TRUE(fs::exists(inst.root() / "install/selvor"));
  auto marker = support::read_text_file(inst.root() / "updates/versions.txt");
  EXPECT_TRUE(marker.starts_with("9.9.9\n")) << marker;

  auto log = inst.root() / "helper-run.log";
  auto run = support::ChildProcess::spawn({helper->string(), "--launch", "false"}, log);
  EXPECT_EQ(run.wait(), 0);
  auto version_log = inst.root() / "version.log";
  auto version =
      support::ChildProcess::spawn({(inst.root() / "selvor").string(), "--version"}, version_log);
  EXPECT_EQ(version.wait(), 0);
  EXPECT_EQ(support::read_text_file(version_log), "Selvor 9.9.9\n");
  for (const char *gone : {"updates", "install", "old"})
    EXPECT_FALSE(fs::exists(inst.root() / gone)) << gone;

  std::string lines = support::read_text_file(inst.root() / "selvor-update-helper.log");
  std::vector<std::string> messages;
  for (std::size_t at = 0; at < lines.size();) {
    auto nl = lines.find('\n', at);
    auto line = lines.substr(at, nl - at);
    ASSERT_EQ(line[0], '[') << line;
    messages.push_back(line.substr(line.find("] ") + 2));
    at = nl + 1;
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "======= Starting Selvor update =======", "Moving selvor -> old/selvor",
                          "Moving install/selvor -> selvor", "Removing updates", "Removing install",
                          "Removing old", "Update completed successfully"}));
}

// With a display the helper shows its progress window while it swaps, then ends by itself.
TEST(UpdateStage, TheHelpersWindowFollowsTheSwapUnderADisplay) {
  support::MinisignKeys keys;
  Feed feed;
  feed.offer("9.9.9", feed.publish("windowed.tar.gz", release_members("9.9.9"), keys,
                                   "selvor 9.9.9 linux x86_64"));
  Installation inst;
  auto helper = check_and_stage(inst.root(), *read_minisign_key(keys.public_key_line()));
  ASSERT_TRUE(helper) << helper.error().message;
  const auto out = inst.root() / "xvfb.log";
  const std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 timeout 60 "
                          "xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 1280x800x24' " +
                          helper->string() + " --launch false > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << support::read_text_file(out);
  EXPECT_FALSE(fs::exists(inst.root() / "updates"));
  EXPECT_EQ(support::read_text_file(inst.root() / "selvor"), "#!/bin/sh\necho 'Selvor 9.9.9'\n");
  auto log = support::read_text_file(inst.root() / "selvor-update-helper.log");
  EXPECT_NE(log.find("] Update completed successfully\n"), std::string::npos) << log;
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to window $1, as a title bar's
// close button or Alt+F4 does; Xvfb has no window manager to send it.
constexpr const char *close_request_script = R"py(import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
win = int(sys.argv[1], 0)
ev = ClientMessage(type=33, send_event=1, display=d, window=win, format=32)
ev.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
if not x.XSendEvent(d, win, 0, 0, ctypes.byref(ev)):
    sys.exit(1)
x.XFlush(d)
x.XCloseDisplay(d)
)py";

// While the helper works its window stays on top and refuses to be closed. A running copy of
// the program that does not end on request holds the helper in its work for a while.
TEST(UpdateStage, TheHelpersWindowStaysOnTopAndCannotBeClosedDuringTheSwap) {
  support::MinisignKeys keys;
  Feed feed;
  feed.offer("9.9.9", feed.publish("held.tar.gz", release_members("9.9.9"), keys,
                                   "selvor 9.9.9 linux x86_64"));
  Installation inst;
  auto helper = check_and_stage(inst.root(), *read_minisign_key(keys.public_key_line()));
  ASSERT_TRUE(helper) << helper.error().message;
  // The old program: a shell under the program's name, so the helper finds it running.
  fs::remove(inst.root() / "selvor");
  fs::copy_file("/bin/sh", inst.root() / "selvor");
  support::write_text_file(inst.root() / "close.py", close_request_script);
  const auto script = inst.root() / "close.sh";
  support::write_text_file(script, R"sh(#!/bin/sh
r="$2"
"$r/selvor" -c "trap '' TERM; touch '$r/holder.up'; while :; do sleep 0.2; done" &
holder=$!
i=0; while [ ! -e "$r/holder.up" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
"$1" --launch false > "$r/helper.out" 2>&1 &
pid=$!
i=0
while [ $i -lt 300 ]; do
  xwininfo -root -tree > "$r/tree.txt" 2>/dev/null
  grep -q '"Selvor": (' "$r/tree.txt" && break
  sleep 0.1; i=$((i + 1))
done
id=$(grep '"Selvor": (' "$r/tree.txt" | awk '{print $1}')
xprop -id "$id" _NET_WM_STATE > "$r/wm-state.txt" 2>&1
python3 "$r/close.py" "$id" && echo sent > "$r/close-sent.txt"
sleep 1
xwininfo -root -tree > "$r/after.txt" 2>/dev/null
kill -0 $pid 2>/dev/null && echo running > "$r/running.txt"
cp "$r/selvor-update-helper.log" "$r/log-at-close.txt"
kill -KILL $holder
wait $pid
exit 0
)sh");
  fs::permissions(script, fs::perms::owner_all);
  const auto out = inst.root() / "xvfb.log";
  const std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 timeout 90 "
                          "xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 1280x800x24' " +
                          script.string() + " " + helper->string() + " " + inst.root().string() +
                          " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << support::read_text_file(out);
  ASSERT_NE(support::read_text_file(inst.root() / "tree.txt").find("\"Selvor\":"),
            std::string::npos)
      << "the progress window never came up";
  EXPECT_NE(support::read_text_file(inst.root() / "wm-state.txt").find("_NET_WM_STATE_ABOVE"),
            std::string::npos)
      << support::read_text_file(inst.root() / "wm-state.txt");
  ASSERT_TRUE(fs::exists(inst.root() / "close-sent.txt")) << "the close request was not sent";
  const auto at_close = support::read_text_file(inst.root() / "log-at-close.txt");
  ASSERT_EQ(at_close.find("Update completed"), std::string::npos)
      << "the swap was over before the close request: " << at_close;
  EXPECT_NE(support::read_text_file(inst.root() / "after.txt").find("\"Selvor\":"),
            std::string::npos)
      << "the window closed during the swap";
  EXPECT_TRUE(fs::exists(inst.root() / "running.txt")) << "the helper ended at the close request";
  // Then it finishes by itself.
  const auto log = support::read_text_file(inst.root() / "selvor-update-helper.log");
  EXPECT_NE(log.find("] Update completed successfully\n"), std::string::npos) << log;
  EXPECT_EQ(support::read_text_file(inst.root() / "selvor"), "#!/bin/sh\necho 'Selvor 9.9.9'\n");
}

// A window dump (xwd's format: a big-endian header, a colour map, then the rows); the number
// of distinct pixel values, enough to tell a drawn box from an empty one.
std::size_t distinct_xwd_pixels(const std::string &dump) {
  auto field = [&](std::size_t i) -> std::uint32_t {
    if (dump.size() < (i + 1) * 4)
      return 0;
    std::uint32_t v = 0;
    for (std::size_t b = 0; b < 4; ++b)
      v = (v << 8) | static_cast<unsigned char>(dump[i * 4 + b]);
    return v;
  };
  const std::uint32_t header = field(0), width = field(4), height = field(5), bits = field(11),
                      stride = field(12), colours = field(19);
  if (bits != 32 || width == 0 || height == 0)
    return 0;
  const std::size_t start = header + std::size_t{colours} * 12;
  if (dump.size() < start + std::size_t{stride} * height)
    return 0;
  std::set<std::uint32_t> seen;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t v;
      std::memcpy(&v, dump.data() + start + std::size_t{y} * stride + std::size_t{x} * 4, 4);
      seen.insert(v & 0xFFFFFFu);
    }
  return seen.size();
}

// With nothing staged the helper refuses, and under a display its error box comes up drawn and
// waits for OK instead of ending by itself.
TEST(UpdateStage, TheHelpersErrorBoxComesUpAndWaitsForOk) {
  Installation inst;
  const auto helper = inst.root() / helper_relative_path;
  const auto script = inst.root() / "look.sh";
  support::write_text_file(
      script, "#!/bin/sh\n"
              "\"$1\" --launch false > \"$2/helper.out\" 2>&1 &\n"
              "pid=$!\n"
              "i=0\n"
              "while [ $i -lt 300 ]; do\n"
              "  xwininfo -root -tree > \"$2/tree.txt\" 2>/dev/null\n"
              "  grep -q '\"Error: Selvor update failed.\"' \"$2/tree.txt\" && break\n"
              "  sleep 0.1; i=$((i + 1))\n"
              "done\n"
              "sleep 0.5\n"
              "id=$(grep '\"Error: Selvor update failed.\"' \"$2/tree.txt\" | awk '{print $1}')\n"
              "[ -n \"$id\" ] && xwd -silent -id \"$id\" > \"$2/box.xwd\"\n"
              "kill -0 $pid 2>/dev/null && echo waiting > \"$2/state.txt\"\n"
              "kill $pid 2>/dev/null\n"
              "wait $pid 2>/dev/null\n"
              "exit 0\n");
  fs::permissions(script, fs::perms::owner_all);
  const auto out = inst.root() / "xvfb.log";
  const std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 timeout 90 "
                          "xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 1280x800x24' " +
                          script.string() + " " + helper.string() + " " + inst.root().string() +
                          " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << support::read_text_file(out);
  const auto tree = support::read_text_file(inst.root() / "tree.txt");
  const auto title = tree.find("\"Error: Selvor update failed.\":");
  ASSERT_NE(title, std::string::npos) << tree;
  const auto line = tree.substr(title, tree.find('\n', title) - title);
  EXPECT_NE(line.find("\"selvor-update-helper\")"), std::string::npos) << line;
  EXPECT_NE(line.find(" 460x200+"), std::string::npos) << line;
  EXPECT_EQ(tree.find("\"Selvor\":"), std::string::npos) << "the progress window stayed: " << tree;
  ASSERT_TRUE(fs::exists(inst.root() / "state.txt")) << "the helper ended without waiting for OK";
  EXPECT_GT(distinct_xwd_pixels(support::read_text_file(inst.root() / "box.xwd")), 2u)
      << "the box was not drawn";
  const auto log = support::read_text_file(inst.root() / "selvor-update-helper.log");
  EXPECT_NE(log.find("Refusing the staged update: updates/versions.txt is missing or incomplete"),
            std::string::npos)
      << log;
  EXPECT_EQ(support::read_text_file(inst.root() / "selvor"), "#!/bin/sh\necho 'Selvor 0.1.0'\n");
}

TEST(UpdateStage, RefusedReleasesLeaveNothingStaged) {
  support::MinisignKeys keys, other_keys;
  auto key = *read_minisign_key(keys.public_key_line());
  Feed feed;
  const std::string comment = "selvor 9.9.9 linux x86_64";
  struct Case {
    const char *name;
    std::function<void()> offer;
    const char *message;
  } cases[] = {
      {"a flipped byte",
       [&] {
         auto url = feed.publish("flipped.tar.gz", release_members("9.9.9"), keys, comment);
         auto file = feed.nginx.www() / "flipped.tar.gz";
         std::string bytes = support::read_text_file(file);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         support::write_text_file(file, bytes);
         feed.offer("9.9.9", url);
       },
       "the update's signature could not be verified"},
      {"another key",
       [&] {
         feed.offer("9.9.9",
                    feed.publish("other.tar.gz", release_members("9.9.9"), other_keys, comment));
       },
       "the update was signed with another key"},
      {"a comment naming another version",
       [&] {
         feed.offer("9.9.9", feed.publish("older.tar.gz", release_members("9.9.8"), keys,
                                          "selvor 9.9.8 linux x86_64"));
       },
       "the update's signature is for \"selvor 9.9.8 linux x86_64\", not for selvor 9.9.9"},
      {"plain http to another host", [&] { feed.offer("9.9.9", "http://example.com/u.tar.gz"); },
       "updates are downloaded over https only, not from http://example.com/u.tar.gz"},
      {"the same version",
       [&] {
         feed.offer("0.1.0", feed.publish("same.tar.gz", release_members("0.1.0"), keys,
                                          "selvor 0.1.0 linux x86_64"));
       },
       "none"},
      {"an older version",
       [&] {
         feed.offer("0.0.9", feed.publish("old.tar.gz", release_members("0.0.9"), keys,
                                          "selvor 0.0.9 linux x86_64"));
       },
       "none"},
      {"a parent path",
       [&] {
         auto m = release_members("9.9.9");
         m.push_back({"../x", "evil"});
         feed.offer("9.9.9", feed.publish("parent.tar.gz", m, keys, comment));
       },
       "the update archive holds a path outside its folder: ../x"},
      {"a link",
       [&] {
         auto m = release_members("9.9.9");
         m.push_back({"tools/selvor-update-helper", "/bin/sh", Kind::symlink});
         feed.offer("9.9.9", feed.publish("link.tar.gz", m, keys, comment));
       },
       "the update archive holds something other than a file: tools/selvor-update-helper"},
      {"a missing archive", [&] { feed.offer("9.9.9", feed.nginx.http_url("/missing.tar.gz")); },
       "update download answered 404 Not Found"},
  };
  for (const auto &c : cases) {
    Installation inst;
    c.offer();
    auto staged = check_and_stage(inst.root(), key);
    ASSERT_FALSE(staged) << c.name;
    EXPECT_EQ(staged.error().message, c.message) << c.name;
    EXPECT_FALSE(fs::exists(inst.root() / "updates/versions.txt")) << c.name;
    EXPECT_TRUE(!fs::exists(inst.root() / "install") || fs::is_empty(inst.root() / "install"))
        << c.name;
    EXPECT_FALSE(fs::exists(inst.root().parent_path() / "x")) << c.name;
  }
}

// An answer outside 2xx names its code, and the phrase only when the code has one; nothing is
// written for it.
TEST(UpdateStage, ARefusedDownloadSaysWhy) {
  for (auto [status, message] : {std::pair{503, "update download answered 503 Service Unavailable"},
                                 std::pair{599, "update download answered 599"}}) {
    support::ScriptedServer server(status, "text/plain", "busy");
    Installation inst;
    AvailableUpdate update{server.url("/u.tar.gz"), "selvor-linux-x86_64.tar.gz",
                           *parse_semantic_version("9.9.9")};
    auto progress = std::make_shared<std::atomic<std::uint64_t>>(progress_unknown);
    auto got = download_update(inst.root(), update, progress);
    ASSERT_FALSE(got) << status;
    EXPECT_EQ(got.error().message, message);
    EXPECT_TRUE(fs::is_empty(inst.root() / "updates")) << status;
  }
  // A file that cannot be created says why.
  support::ScriptedServer server(200, "application/octet-stream", "x");
  Installation inst;
  AvailableUpdate update{server.url("/u.tar.gz"), std::string(300, 'a'),
                         *parse_semantic_version("9.9.9")};
  auto progress = std::make_shared<std::atomic<std::uint64_t>>(progress_unknown);
  auto got = download_update(inst.root(), update, progress);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().message.starts_with("could not create ")) << got.error().message;
  EXPECT_TRUE(got.error().message.ends_with(": File name too long")) << got.error().message;
}

TEST(UpdateStage, FailedDownloadKeepsTheStagedUpdate) {
  support::MinisignKeys keys;
  auto key = *read_minisign_key(keys.public_key_line());
  Feed feed;
  Installation inst;
  feed.offer("9.9.9", feed.publish("kept.tar.gz", release_members("9.9.9"), keys,
                                   "selvor 9.9.9 linux x86_64"));
  ASSERT_TRUE(check_and_stage(inst.root(), key));
  feed.offer("9.9.10", feed.nginx.http_url("/gone.tar.gz"));
  auto again = check_and_stage(inst.root(), key);
  ASSERT_FALSE(again);
  EXPECT_TRUE(support::read_text_file(inst.root() / "updates/versions.txt").starts_with("9.9.9\n"));
  EXPECT_TRUE(fs::exists(inst.root() / "install/selvor"));
}

} // namespace
} // namespace selvor::update
