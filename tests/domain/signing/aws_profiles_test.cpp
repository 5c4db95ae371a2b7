/*
 * Checks how AWS keys are found in profile files, first by parsing text and then by looking up
 * real files. Parsing takes a flag that says whether the text follows the config file's rules,
 * where a section is headed "profile name". Loading tries the credentials file, then config, and
 * finds both through environment variables or the home folder. Because the environment belongs to
 * the whole process, the file tests run in a fixture that clears the relevant variables and puts
 * them back.
 */
#include "domain/signing/aws_profiles.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace selvor::signing {
namespace {

TEST(AwsProfiles, Parsing) {
  const char *credentials = "# comment\n[dev]\r\naws_access_key_id = ONLY\n"
                            "[profile prod]\naws_access_key_id=P\naws_secret_access_key=S\n"
                            "[CAPS]\nAWS_ACCESS_KEY_ID=A\nAWS_SECRET_ACCESS_KEY=B=C\n"
                            "aws_security_token=T\n";
  EXPECT_FALSE(parse_aws_profile(credentials, "dev", false));  // no secret
  EXPECT_FALSE(parse_aws_profile(credentials, "prod", false)); // "profile" only counts in config
  EXPECT_TRUE(parse_aws_profile(credentials, "profile prod", false));
  // This section shows that key names match in any case, that a value is split off at the first
  // "=" only, and that aws_security_token is accepted as the session token.
  auto caps = parse_aws_profile(credentials, "CAPS", false);
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->secret_access_key, "B=C");
  EXPECT_EQ(caps->session_token, "T");
  EXPECT_FALSE(parse_aws_profile(credentials, "caps", false)); // section names keep their case
  // Extra spaces after "profile" and before the bracket are ignored, so this still names dev.
  auto config = parse_aws_profile("[profile  dev ]\naws_access_key_id=K\naws_secret_access_key=S\n",
                                  "dev", true);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->access_key_id, "K");
}

class AwsProfilesFiles : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *v :
         {"HOME", "USERPROFILE", "AWS_SHARED_CREDENTIALS_FILE", "AWS_CONFIG_FILE"}) {
      // The value is copied into a string before unsetenv, which may invalidate the pointer. An
      // empty optional records "not set", which differs from set but empty.
      const char *old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(v);
    }
  }
  void TearDown() override {
    // Restores both states: a saved value, even an empty one, is set again, and a variable that
    // was absent is removed.
    for (auto &[name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  support::TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(AwsProfilesFiles, CredentialsThenConfig) {
  std::filesystem::create_directories(dir_.path() / ".aws");
  support::write_text_file(dir_.path() / ".aws" / "credentials", "[dev]\naws_access_key_id=ONLY\n");
  support::write_text_file(dir_.path() / ".aws" / "config",
                           "[profile dev]\naws_access_key_id=K\naws_secret_access_key=S\n");
  setenv("HOME", dir_.path().c_str(), 1);
  // The name is trimmed before the lookup. The credentials file does have a dev section, but it
  // holds no secret, so the search goes on to config and returns K.
  auto found = load_aws_profile(" dev ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->access_key_id, "K");

  auto missing = load_aws_profile("nope");
  // Both files were searched, yet the message names only the credentials path.
  EXPECT_EQ(missing.error(), "AWS profile \"nope\" has no access keys in " +
                                 (dir_.path() / ".aws" / "credentials").string());
  // An empty variable falls back to the home folder.
  setenv("AWS_SHARED_CREDENTIALS_FILE", "", 1);
  EXPECT_EQ(*aws_file_path("AWS_SHARED_CREDENTIALS_FILE", "credentials"),
            dir_.path() / ".aws" / "credentials");
}

TEST_F(AwsProfilesFiles, NoLocationNamesTheDefault) {
  EXPECT_EQ(load_aws_profile("dev").error(),
            "AWS profile \"dev\" has no access keys in ~/.aws/credentials");
  // USERPROFILE stands in only for a HOME that is not set; a HOME set empty names no folder.
  std::filesystem::create_directories(dir_.path() / ".aws");
  support::write_text_file(dir_.path() / ".aws" / "credentials",
                           "[dev]\naws_access_key_id=K\naws_secret_access_key=S\n");
  setenv("USERPROFILE", dir_.path().c_str(), 1);
  EXPECT_EQ(load_aws_profile("dev")->access_key_id, "K");
  // USERPROFILE still points at a folder with usable dev keys, so falling back to it would make
  // the load below succeed.
  setenv("HOME", "", 1);
  EXPECT_FALSE(aws_file_path("AWS_CONFIG_FILE", "config"));
  auto none = load_aws_profile("dev");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "AWS profile \"dev\" has no access keys in ~/.aws/credentials");
}

} // namespace
} // namespace selvor::signing
