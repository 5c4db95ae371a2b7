#include "domain/crash/crash_mask.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

TEST(CrashMask, EachKindOfSecretBecomesItsMarker) {
  const std::string many(1023, 'a');
  struct Case {
    std::string text, masked;
  } cases[] = {
      {std::string(crash_self_test_sentence),
       "crash self-test: request to <url> failed: Authorization: Bearer <redacted> and "
       "password=<redacted> for <email>"},
      {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic <redacted>"},
      {"got bearer    abc.def rest", "got bearer <redacted> rest"},
      {R"(secret: "hunter2")", R"(secret: "<redacted>")"},
      {"{\"password\":\"x\"}", "{\"password\":\"<redacted>\"}"},
      {"secret_sauce=tomato", "secret_sauce=tomato"},
      {"token = abc&next", "token = <redacted>&next"},
      {R"(opened C:\Users\alice\file and C:\\Users\\bob\\x)",
       R"(opened C:\Users\<user>\file and C:\\Users\\<user>\\x)"},
      {"at /home/alice/src and /Users/bob/x", "at /home/<user>/src and /Users/<user>/x"},
      {"rev 0123456789abcdef0123456789abcdef01234567 done", "rev <redacted> done"},
      {"id 123e4567-e89b-12d3-a456-426614174000", "id <redacted>"},
      {"word abcdefghijklmnopqrstuvwxyzabcdefghij stays",
       "word abcdefghijklmnopqrstuvwxyzabcdefghij stays"},
      {"key -----BEGIN RSA PRIVATE KEY-----\nMIIB\n-----END RSA PRIVATE KEY----- after",
       "key <redacted> after"},
      {"key -----BEGIN PRIVATE KEY-----\nMIIB\nrest of it\n", "key <redacted>"},
      {"jwt eyJhbGciOi.eyJzdWIi.sig end", "jwt <redacted> end"},
      {"see (ftp://host/x) now", "see (<url>) now"},
      {"a basic example", "a basic <redacted>"},
      {"Proxy-Authorization: NTLM", "Proxy-Authorization: NTLM"},
      {"", ""},
      {many, many},
      {many + "é", many + "é"},
      {many + "éé", many + "é…"},
  };
  for (const auto &c : cases) {
    std::string once = mask_crash_message(c.text);
    EXPECT_EQ(once, c.masked) << c.text;
    EXPECT_EQ(mask_crash_message(once), once) << "twice: " << c.text;
  }
}

} // namespace
} // namespace selvor
