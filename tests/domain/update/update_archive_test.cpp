/*
 * Builds real tarballs and signatures in temporary folders, then checks unpacking, file digests
 * and minisign verification against them. The archive tests share one list of valid members and
 * add to it what they want refused. The signature test signs a file, then varies the key, the
 * comment and the file bytes in turn while keeping the same signature text.
 */
#include "domain/update/minisign.h"
#include "domain/update/update_archive.h"
#include "support/process.h"
#include "support/update_release.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace selvor {
namespace {
namespace fs = std::filesystem;
using support::ArchiveMember;
using Kind = ArchiveMember::Kind;

// Holds a program at the top level, a folder with a file inside, and one file without the
// executable bit, so paths and permissions can both be checked after unpacking.
const std::vector<ArchiveMember> good_members = {
    {"selvor", "#!/bin/sh\necho 'Selvor 9.9.9'\n", Kind::file, 0755},
    {"tools", "", Kind::folder, 0755},
    {"tools/selvor-update-helper", "helper", Kind::file, 0755},
    {"README", "read me", Kind::file, 0644},
};

// The directory iterator throws when the folder does not exist, so a count of 0 also proves that
// the folder is there.
std::size_t entries(const fs::path &folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(UpdateArchive, UnpacksFilesAndFoldersWithTheirExecutableBit) {
  support::TempDir dir;
  auto tar = dir.path() / "u.tar.gz";
  support::write_tarball(tar, good_members);
  auto install = dir.path() / "install";
  fs::create_directories(install);
  // A file from before the unpacking must be gone afterwards: the archive replaces the folder's
  // content instead of merging into it.
  support::write_text_file(install / "leftover", "x");
  ASSERT_TRUE(unpack_update_archive(tar, install));
  EXPECT_FALSE(fs::exists(install / "leftover"));
  EXPECT_EQ(support::read_text_file(install / "tools/selvor-update-helper"), "helper");
  // Both sides of the executable bit are checked, 0755 for the program and 0644 for README, so
  // setting it on everything would fail.
  EXPECT_NE(fs::status(install / "selvor").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(install / "README").permissions() & fs::perms::owner_exec, fs::perms::none);
  auto digest = file_sha256_hex(install / "README");
  ASSERT_TRUE(digest);
  // sha256 of "read me"
  EXPECT_EQ(*digest, "3f22095641508576e91dc7c6c7f7e08a093985d53ea998043c6619ad240dc92c");
}

// Each refusal must name the offending member and leave the target folder empty.
TEST(UpdateArchive, RefusesMembersThatLeaveTheFolderOrAreNotFiles) {
  struct Case {
    const char *name;
    ArchiveMember member;
    const char *message;
  } cases[] = {
      {"parent path", {"../x", "evil"}, "the update archive holds a path outside its folder: ../x"},
      {"parent inside",
       {"tools/../../x", "evil"},
       "the update archive holds a path outside its folder: tools/../../x"},
      {"absolute",
       {"/tmp/x", "evil"},
       "the update archive holds a path outside its folder: /tmp/x"},
      {"symlink",
       {"link", "/etc/passwd", Kind::symlink},
       "the update archive holds something other than a file: link"},
      {"hard link",
       {"hard", "selvor", Kind::hardlink},
       "the update archive holds something other than a file: hard"},
  };
  for (const auto &c : cases) {
    support::TempDir dir;
    auto tar = dir.path() / "u.tar.gz";
    // The bad member goes after the valid ones, so files that come earlier in the archive must not
    // remain once it is refused.
    auto members = good_members;
    members.push_back(c.member);
    support::write_tarball(tar, members);
    auto install = dir.path() / "install";
    auto result = unpack_update_archive(tar, install);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_EQ(entries(install), 0u) << c.name;
    // From the install folder, both "../x" and "tools/../../x" lead to this path, so a file here
    // would mean a member had escaped.
    EXPECT_FALSE(fs::exists(dir.path() / "x")) << c.name;
  }
  support::TempDir dir;
  auto tar = dir.path() / "u.tar.gz";
  // The member itself is acceptable; the archive is refused for having no "selvor" entry.
  support::write_tarball(tar, {{"other", "x"}});
  auto result = unpack_update_archive(tar, dir.path() / "install");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "the update archive holds no selvor program");
}

// Verification returns the trusted comment on success. A wrong key gets its own message, while a
// changed comment and a changed file share one.
TEST(Minisign, VerifiesTheFileAndItsTrustedComment) {
  support::MinisignKeys keys, other_keys;
  support::TempDir dir;
  auto file = dir.path() / "u.tar.gz";
  support::write_text_file(file, "archive bytes");
  keys.sign(file, "selvor 9.9.9 linux x86_64");
  auto key = read_minisign_key(support::read_text_file(keys.public_key_file()));
  ASSERT_TRUE(key);
  // The key can be read from the whole public key file or from its single key line, and both must
  // give the same key bytes.
  auto line_key = read_minisign_key(keys.public_key_line());
  ASSERT_TRUE(line_key);
  EXPECT_EQ(line_key->key, key->key);
  // Kept in memory so the same signature can be tried against a changed comment and, later,
  // changed file content.
  const std::string signature = support::read_text_file(fs::path(file.string() + ".minisig"));

  auto comment = verify_minisign(*key, signature, file);
  ASSERT_TRUE(comment) << comment.error().message;
  EXPECT_EQ(*comment, "selvor 9.9.9 linux x86_64");

  auto other = read_minisign_key(other_keys.public_key_line());
  auto refused = verify_minisign(*other, signature, file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the update was signed with another key");

  // Another comment under the same signature.
  std::string changed = signature;
  // The replacement has the same length, so the text differs in a single digit and its layout
  // stays intact.
  changed.replace(changed.find("9.9.9"), 5, "9.9.8");
  EXPECT_EQ(verify_minisign(*key, changed, file).error().message,
            "the update's signature could not be verified");

  // One letter changes case and the size stays at 13 bytes, so a check of length alone would not
  // notice.
  support::write_text_file(file, "archive byteS");
  EXPECT_EQ(verify_minisign(*key, signature, file).error().message,
            "the update's signature could not be verified");
  EXPECT_FALSE(read_minisign_key("not a key"));
}

} // namespace
} // namespace selvor
