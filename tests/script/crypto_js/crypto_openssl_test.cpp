// CryptoJS's passphrase texts are OpenSSL's: a text from `openssl enc` decrypts in a script and
// a script's "Salted__" text decrypts with `openssl enc -d` (the openssl command is the peer).
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// Runs a shell command with `input` on its standard input and gives its standard output.
std::string run_openssl(const std::string &command, const std::string &input) {
  const std::string in_path = ::testing::TempDir() + "openssl_in.txt";
  {
    std::ofstream in(in_path, std::ios::binary);
    in << input;
  }
  FILE *p = popen((command + " < " + in_path + " 2>/dev/null").c_str(), "r");
  if (!p)
    return "<openssl did not start>";
  std::string out;
  std::array<char, 256> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), p))
    out.append(buffer.data(), n);
  const int status = pclose(p);
  if (status != 0)
    return "<openssl failed: " + std::to_string(status) + ">";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

std::string console_text(const ScriptRun &run) {
  std::string all;
  for (const auto &line : run.result.console_lines)
    all += (all.empty() ? "" : "\n") + line;
  return all;
}

TEST(CryptoOpenSsl, PassphraseTextsGoBothWays) {
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
    // openssl -> script. Without -S: OpenSSL 3.0 leaves the header out when -S gives the salt.
    const std::string from_openssl =
        run_openssl("openssl enc -aes-256-cbc -md md5 -pass pass:P4ss -base64 -A", "from openssl");
    ASSERT_EQ(from_openssl.rfind("U2FsdGVkX1", 0), 0u) << from_openssl;
    const ScriptRun decrypted =
        run_script("const CryptoJS = require('crypto-js');\nconsole.log(CryptoJS.AES.decrypt('" +
                       from_openssl + "', 'P4ss').toString(CryptoJS.enc.Utf8));\n",
                   ScriptKind::tests, nullptr, {}, syntax);
    EXPECT_EQ(first_error(decrypted), "");
    EXPECT_EQ(console_text(decrypted), "from openssl");

    // script -> openssl
    const ScriptRun encrypted =
        run_script("const CryptoJS = require('crypto-js');\n"
                   "console.log(CryptoJS.AES.encrypt('from a script', 'P4ss').toString());\n",
                   ScriptKind::tests, nullptr, {}, syntax);
    EXPECT_EQ(first_error(encrypted), "");
    EXPECT_EQ(run_openssl("openssl enc -d -aes-256-cbc -md md5 -pass pass:P4ss -base64 -A",
                          console_text(encrypted) + "\n"),
              "from a script");
  }
}

// Work no script needs ends with an error at once, not after hours or gigabytes.
TEST(CryptoLimits, HugeDerivationsEndWithAMessage) {
  const struct {
    const char *code;
    const char *error;
  } cases[] = {
      {"CryptoJS.PBKDF2('p', 's', { iterations: 1e9 })", "RangeError"},
      {"CryptoJS.PBKDF2('p', 's', { keySize: 1e9, iterations: 1 })",
       "RangeError: Invalid array length"},
      {"CryptoJS.AES.encrypt('m', CryptoJS.enc.Hex.parse('00'), { mode: CryptoJS.mode.ECB })",
       "AES key must be 16, 24, or 32 bytes, not 1"},
      {"CryptoJS.AES.encrypt('m', CryptoJS.enc.Hex.parse('000102030405060708090a0b0c0d0e0f'))",
       "CryptoJS.mode.CBC needs an iv"},
      {"CryptoJS.enc.Hex.parse('ff').toString(CryptoJS.enc.Utf8)", "Malformed UTF-8 data"},
      // An overlong form, a surrogate and a code point past U+10FFFF (crypto-js 4.2.0 refuses
      // each).
      {"CryptoJS.enc.Utf8.stringify(CryptoJS.enc.Hex.parse('c080'))", "Malformed UTF-8 data"},
      {"CryptoJS.enc.Utf8.stringify(CryptoJS.enc.Hex.parse('eda080'))", "Malformed UTF-8 data"},
      {"CryptoJS.enc.Utf8.stringify(CryptoJS.enc.Hex.parse('f4908080'))", "Malformed UTF-8 data"},
  };
  for (const auto &c : cases) {
    const std::string code =
        std::string("const CryptoJS = require('crypto-js');\nlet r = ") + c.code + ";\n";
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
      EXPECT_NE(first_error(run).find(c.error), std::string::npos)
          << c.code << " as " << enum_text(syntax) << ": " << first_error(run);
    }
  }
}

// Decryption takes its mode and padding from the options alone, as CryptoJS does: an ECB
// result decrypted without options is read as CBC and, with no iv, fails (newman throws too).
TEST(CryptoDecrypt, ACipherResultIsReadByTheOptionsAlone) {
  const struct {
    const char *options;
    const char *error;
    const char *printed;
  } cases[] = {
      {"", "CryptoJS.mode.CBC needs an iv", ""},
      {", { mode: CryptoJS.mode.ECB }", "", "hello"},
      {", { mode: CryptoJS.mode.ECB, padding: CryptoJS.pad.Pkcs7 }", "", "hello"},
  };
  for (const auto &c : cases) {
    const std::string code =
        std::string("const CryptoJS = require('crypto-js');\n"
                    "const key = CryptoJS.enc.Utf8.parse('0123456789abcdef');\n"
                    "const e = CryptoJS.AES.encrypt('hello', key, { mode: CryptoJS.mode.ECB });\n"
                    "console.log(CryptoJS.AES.decrypt(e, key") +
        c.options + ").toString(CryptoJS.enc.Utf8));\n";
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
      if (*c.error) {
        EXPECT_NE(first_error(run).find(c.error), std::string::npos)
            << c.options << " as " << enum_text(syntax) << ": " << first_error(run);
      } else {
        EXPECT_EQ(first_error(run), "") << c.options << " as " << enum_text(syntax);
        EXPECT_EQ(console_text(run), c.printed) << c.options << " as " << enum_text(syntax);
      }
    }
  }
}

// A cipher result stands for its Base64 text wherever a script turns it into text, as
// CryptoJS's toString gives it: also when a variable is set to it.
TEST(CryptoText, ACipherResultReadsAsItsBase64Text) {
  const std::string expected = "2GZuqKrWXMCDVLS8Q9T/Vg=="; // crypto-js 4.2.0 under node
  const std::string twice = "2GZuqKrWXMCDVLS8Q9T/Vg== 2GZuqKrWXMCDVLS8Q9T/Vg==";
  const std::string encrypt =
      "const CryptoJS = require('crypto-js');\n"
      "const key = CryptoJS.enc.Hex.parse('2b7e151628aed2a6abf7158809cf4f3c');\n"
      "const iv = CryptoJS.enc.Hex.parse('000102030405060708090a0b0c0d0e0f');\n"
      "const c = CryptoJS.AES.encrypt('hello', key, { iv: iv });\n"
      "console.log(String(c), `${c}`);\n";
  const struct {
    ScriptSyntax syntax;
    const char *set;
  } runs[] = {{ScriptSyntax::postman, "pm.environment.set('enc', c);\n"},
              {ScriptSyntax::bruno, "bru.setEnvVar('enc', c);\n"}};
  for (const auto &r : runs) {
    const ScriptRun run =
        run_script(encrypt + r.set, ScriptKind::before_request, nullptr, {}, r.syntax);
    EXPECT_EQ(first_error(run), "") << enum_text(r.syntax);
    ASSERT_FALSE(run.result.console_lines.empty());
    EXPECT_EQ(run.result.console_lines.back(), twice) << enum_text(r.syntax);
    ASSERT_EQ(run.result.change_log.size(), 1u) << enum_text(r.syntax);
    EXPECT_EQ(run.result.change_log[0].value, expected) << enum_text(r.syntax);
  }
  // In a native script the JSON form of a value holding one keeps that text too.
  const ScriptRun native = run_script(
      R"js(let key = crypto_parse("Hex", "2b7e151628aed2a6abf7158809cf4f3c");
let c = crypto_encrypt("AES", "hello", key, #{ iv: crypto_parse("Hex", "000102030405060708090a0b0c0d0e0f") });
print(json_path(#{ "c": c }, "c"));)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(native), "");
  EXPECT_EQ(native.result.console_lines, std::vector<std::string>{expected});
}

} // namespace
