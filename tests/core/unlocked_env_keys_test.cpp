#include "core/unlocked_env_keys.h"
#include "domain/sync/key_file.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"
#include "features/sync/app_git_sync.h"
#include "platform/user_keyring.h"
#include "support/process.h"
#include "support/run_command.h"
#include "support/session_keyring.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace selvor {
namespace {

std::string key_for(char seed) { return std::string(32, seed); }

// One stored entry whose key file's challenge opens with `challenge_key`.
std::string entry(char seed, char challenge_seed) {
  std::string challenge = seal_bytes(key_for(challenge_seed), std::string(24, 'n'),
                                     std::string(32, 'c'), challenge_label);
  return R"({"recovery_key": ")" + recovery_key_text(key_for(seed)) +
         R"(", "keyfile": {"version": 1, "cipher": "xchacha20poly1305", "challenge": ")" +
         base64_standard(challenge) + R"("}})";
}

// The key file of entry('d', 'd') alone, and its recovery key text.
std::string keyfile_of(char seed) {
  return R"({"challenge": ")" +
         base64_standard(seal_bytes(key_for(seed), std::string(24, 'n'), "x", challenge_label)) +
         R"("})";
}

TEST(UnlockedEnvKeys, OnlyEntriesWhoseKeyOpensTheirChallengeUnlock) {
  support::TempDir dir;
  auto file = sync_env_keys_path(dir.path());
  std::filesystem::create_directories(file.parent_path());
  // The array form holds the members in their order: the recovery key, then the key file.
  const std::string array_form =
      "[\"" + recovery_key_text(key_for('d')) + "\", " + keyfile_of('d') + "]";
  std::ofstream(file) << "{\"ws-good\": " << entry('a', 'a')
                      << ", \"ws-wrong\": " << entry('b', 'z')
                      << ", \"ws-bad\": {\"recovery_key\": \"nope\", \"keyfile\": "
                      << keyfile_of('c') << "}"
                      << ", \"ws-array\": " << array_form << "}";
  auto keys = read_unlocked_env_keys(file, nullptr);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys.at("ws-good").key, key_for('a'));
  EXPECT_EQ(keys.at("ws-array").key, key_for('d'));
  EXPECT_FALSE(keys.contains("ws-wrong"));
}

// A file that does not read as a whole gives no keys at all, the good entry beside it too.
TEST(UnlockedEnvKeys, AFileThatDoesNotReadGivesNoKeys) {
  support::TempDir dir;
  auto file = dir.path() / "sync-env-keys.json";
  const std::string good = "\"ws-good\": " + entry('a', 'a');
  const std::string recovery = "\"" + recovery_key_text(key_for('d')) + "\"";
  struct Case {
    const char *name;
    std::string other;
  } cases[] = {
      {"a workspace named twice", "\"ws-good\": " + entry('a', 'a')},
      {"a member named twice", "\"ws-2\": {\"recovery_key\": " + recovery + ", \"recovery_key\": " +
                                   recovery + ", \"keyfile\": " + keyfile_of('d') + "}"},
      {"a key file member named twice",
       "\"ws-2\": {\"recovery_key\": " + recovery +
           ", \"keyfile\": {\"challenge\": \"x\", \"challenge\": \"y\"}}"},
      {"the array in the other order", "\"ws-2\": [" + keyfile_of('d') + ", " + recovery + "]"},
      {"an array with an extra element",
       "\"ws-2\": [" + recovery + ", " + keyfile_of('d') + ", 1]"},
      {"a missing member", "\"ws-2\": {\"recovery_key\": " + recovery + "}"},
      {"a wrong type", "\"ws-2\": {\"recovery_key\": 7, \"keyfile\": " + keyfile_of('d') + "}"},
  };
  for (const auto &c : cases) {
    std::ofstream(file, std::ios::trunc) << "{" << good << ", " << c.other << "}";
    EXPECT_TRUE(read_unlocked_env_keys(file, nullptr).empty()) << c.name;
  }
  std::ofstream(file, std::ios::trunc) << "{" << good << "}";
  EXPECT_EQ(read_unlocked_env_keys(file, nullptr).size(), 1u);
}

TEST(UnlockedEnvKeys, MissingOrMalformedFilesGiveNoKeysAndProtectedBytesAreTurnedBack) {
  support::TempDir dir;
  auto file = dir.path() / "sync-env-keys.json";
  EXPECT_TRUE(read_unlocked_env_keys(file, nullptr).empty());
  std::ofstream(file) << "[1, 2]";
  EXPECT_TRUE(read_unlocked_env_keys(file, nullptr).empty());
  std::ofstream(file, std::ios::trunc) << "PROTECTED";
  auto unprotect = [](const std::string &bytes) -> std::optional<std::string> {
    if (bytes != "PROTECTED")
      return std::nullopt;
    return "{\"ws\": " + entry('a', 'a') + "}";
  };
  auto keys = read_unlocked_env_keys(file, unprotect);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.at("ws").key, key_for('a'));
}

namespace fs = std::filesystem;

// The text the program saves for one workspace "ws".
std::string keys_text(char seed) { return "{\"ws\": " + entry(seed, seed) + "}\n"; }

std::map<std::string, UnlockedEnvKey> read_with_keyring(const fs::path &data) {
  return read_unlocked_env_keys(sync_env_keys_path(data), [&](const std::string &bytes) {
    return open_env_keys_file_bytes(data, bytes);
  });
}

// The test runs again in a process of its own with `environment`; its part there is the
// branch that `SELVOR_KEYS_CHILD` selects.
void rerun_in_child(const std::string &environment) {
  auto run = support::run_command(support::rerun_this_test_command(environment));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

const char *child_part() { return std::getenv("SELVOR_KEYS_CHILD"); }

TEST(ProtectedEnvKeys, TheFileHoldsOnlyBytesSealedUnderTheKeyringsKeyAndReadsBack) {
  support::start_session_keyring();
  support::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path file = sync_env_keys_path(data);
  ASSERT_TRUE(save_protected_env_keys(data, keys_text('a')));
  const std::string first = support::read_text_file(file);
  EXPECT_EQ(first.find("recovery"), std::string::npos);
  EXPECT_EQ(first.find(recovery_key_text(key_for('a'))), std::string::npos);
  EXPECT_EQ(first.find("challenge"), std::string::npos);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto keys = read_with_keyring(data);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.at("ws").key, key_for('a'));

  // One item per data folder, made by the first save and kept by the next: a fresh nonce
  // seals each save afresh under the same key.
  auto item = platform::find_keyring_secret(env_keys_keyring_item(data));
  ASSERT_TRUE(item) << item.error().message;
  ASSERT_TRUE(*item);
  EXPECT_EQ((*item)->size(), 64u);
  ASSERT_TRUE(save_protected_env_keys(data, keys_text('a')));
  EXPECT_NE(support::read_text_file(file), first);
  EXPECT_EQ(platform::find_keyring_secret(env_keys_keyring_item(data)).value(), *item);
  EXPECT_EQ(read_with_keyring(data).at("ws").key, key_for('a'));

  // Another data folder has a key of its own: this file does not open there, and reading it
  // there stores nothing in the keyring.
  const fs::path other = dir.path() / "other";
  fs::create_directories(sync_env_keys_path(other).parent_path());
  fs::copy_file(file, sync_env_keys_path(other));
  EXPECT_TRUE(read_with_keyring(other).empty());
  auto none = platform::find_keyring_secret(env_keys_keyring_item(other));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(*none);
}

TEST(ProtectedEnvKeys, APlainFileIsReadAtStartAndTheNextSaveProtectsIt) {
  support::start_session_keyring();
  selvor::testing::StartedWindow w;
  w.stop();
  const fs::path file = sync_env_keys_path(w.data());
  fs::create_directories(file.parent_path());
  // A whole key file, as the program writes it: the save keeps only entries it can read.
  auto keyfile = new_key_file(key_for('p'), "correct horse");
  ASSERT_TRUE(keyfile);
  const std::string plain = "{\"ws\": {\"recovery_key\": \"" + recovery_key_text(key_for('p')) +
                            "\", \"keyfile\": " + serialize_key_file(*keyfile) + "}}\n";
  std::ofstream(file) << plain;
  w.start();
  ASSERT_EQ(w.app().unlocked_env_keys.all().size(), 1u);
  EXPECT_EQ(w.app().unlocked_env_keys.all().at("ws").key, key_for('p'));
  // Reading wrote nothing: the clear file stays as it was until the keys change.
  EXPECT_EQ(support::read_text_file(file), plain);
  std::atomic<bool> kept = false;
  sync::save_env_keys(w.app(), [&](bool k) { kept = k; });
  w.app().unlocked_env_keys.wait_for_saves();
  ASSERT_TRUE(kept);
  EXPECT_EQ(support::read_text_file(file).find("recovery"), std::string::npos);
  w.stop();
  w.start();
  ASSERT_EQ(w.app().unlocked_env_keys.all().size(), 1u);
  EXPECT_EQ(w.app().unlocked_env_keys.all().at("ws").key, key_for('p'));
}

// Another user's keyring (another machine, another login) holds another key for the same data
// folder: the file opens to nothing there, and a save there seals it so that it opens there
// alone.
TEST(ProtectedEnvKeys, AFileFromAnotherKeyringGivesNoStoredKeys) {
  const char *part = child_part();
  if (part) {
    support::start_session_keyring();
    const fs::path data = part;
    EXPECT_FALSE(open_env_keys_file_bytes(data, support::read_text_file(sync_env_keys_path(data))));
    EXPECT_TRUE(read_with_keyring(data).empty());
    EXPECT_TRUE(save_protected_env_keys(data, keys_text('o')));
    EXPECT_EQ(read_with_keyring(data).at("ws").key, key_for('o'));
    return;
  }
  support::start_session_keyring();
  support::TempDir dir;
  const fs::path data = dir.path() / "data";
  ASSERT_TRUE(save_protected_env_keys(data, keys_text('m')));
  rerun_in_child("SELVOR_KEYS_CHILD='" + data.string() + "'");
  EXPECT_TRUE(read_with_keyring(data).empty());
}

// No session bus at all: a save writes nothing, so no key reaches the disk in the clear and a
// file kept by a keyring stays as it was; that file opens to nothing here.
TEST(ProtectedEnvKeys, WithoutASessionBusNothingIsWritten) {
  const char *part = child_part();
  if (part) {
    const fs::path root = part;
    for (const char *name : {"protected", "plain", "none"}) {
      SCOPED_TRACE(name);
      const fs::path data = root / name;
      const bool existed = fs::exists(sync_env_keys_path(data));
      const std::string before = existed ? support::read_text_file(sync_env_keys_path(data)) : "";
      EXPECT_FALSE(save_protected_env_keys(data, keys_text('n')));
      EXPECT_EQ(fs::exists(sync_env_keys_path(data)), existed);
      if (existed) {
        EXPECT_EQ(support::read_text_file(sync_env_keys_path(data)), before);
      }
      EXPECT_FALSE(platform::find_keyring_secret(env_keys_keyring_item(data)));
    }
    EXPECT_TRUE(read_with_keyring(root / "protected").empty());
    EXPECT_EQ(read_with_keyring(root / "plain").size(), 1u);
    return;
  }
  support::start_session_keyring();
  support::TempDir dir;
  ASSERT_TRUE(save_protected_env_keys(dir.path() / "protected", keys_text('k')));
  fs::create_directories(sync_env_keys_path(dir.path() / "plain").parent_path());
  std::ofstream(sync_env_keys_path(dir.path() / "plain")) << keys_text('c');
  rerun_in_child("-u XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "
                 "SELVOR_KEYS_CHILD='" +
                 dir.path().string() + "'");
  EXPECT_EQ(read_with_keyring(dir.path() / "protected").at("ws").key, key_for('k'));
}

// A session bus that takes the connection and never answers stands for a keyring that hangs:
// the window starts and draws while the keys are still being read, the sync's loops leave
// them alone, and once the bus goes the read ends with no keys and nothing written.
TEST(ProtectedEnvKeys, AKeyringThatDoesNotAnswerHoldsNeitherTheStartNorTheWindow) {
  if (child_part()) {
    support::TempDir dir;
    const fs::path socket_path = dir.path() / "bus";
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path.string()).c_str(), 1);

    selvor::testing::StartedWindow w;
    w.stop();
    const fs::path file = sync_env_keys_path(w.data());
    fs::create_directories(file.parent_path());
    const std::string sealed = "sealed bytes that only the keyring's key opens";
    std::ofstream(file) << sealed;
    w.start();
    EXPECT_TRUE(w.app().unlocked_env_keys.reading());
    EXPECT_FALSE(w.app().unlocked_env_keys.holds_now("ws"));
    w.settle();
    EXPECT_TRUE(w.app().unlocked_env_keys.reading());

    ::close(listener);
    EXPECT_TRUE(w.app().unlocked_env_keys.all().empty());
    EXPECT_FALSE(w.app().unlocked_env_keys.reading());
    w.stop();
    EXPECT_EQ(support::read_text_file(file), sealed);
    return;
  }
  rerun_in_child("-u XDG_RUNTIME_DIR SELVOR_KEYS_CHILD=1");
}

// A keyring that does not answer holds neither the window nor the next save: the save waits
// on a thread of its own and, once the bus goes, ends with nothing written.
TEST(ProtectedEnvKeys, ASaveWaitsForTheKeyringOffTheMainThread) {
  if (child_part()) {
    selvor::testing::StartedWindow w;
    ASSERT_TRUE(w.app().unlocked_env_keys.all().empty());
    support::TempDir dir;
    const fs::path socket_path = dir.path() / "bus";
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path.string()).c_str(), 1);

    auto keyfile = new_key_file(key_for('s'), "correct horse");
    ASSERT_TRUE(keyfile);
    w.app().unlocked_env_keys.all()["ws"] =
        UnlockedEnvKey{recovery_key_text(key_for('s')), serialize_key_file(*keyfile), key_for('s')};
    std::atomic<int> answers = 0;
    std::atomic<bool> kept = true;
    sync::save_env_keys(w.app(), [&](bool k) {
      kept = k;
      ++answers;
    });
    // Back at once, the keyring still asked.
    EXPECT_TRUE(w.app().unlocked_env_keys.saving());
    w.settle();
    EXPECT_TRUE(w.app().unlocked_env_keys.saving());
    EXPECT_EQ(answers, 0);

    ::close(listener);
    w.app().unlocked_env_keys.wait_for_saves();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
    return;
  }
  rerun_in_child("-u XDG_RUNTIME_DIR SELVOR_KEYS_CHILD=1");
}

} // namespace
} // namespace selvor
