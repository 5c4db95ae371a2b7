// Published vectors: RFC 4648's base64 and base16 of "" to "foobar", and the digests of ""
// and "abc" (RFC 1321, FIPS 180-4), through the roads a JavaScript script has to them.
#include "script/run_script.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

const char *const texts[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
const char *const base64[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
const char *const base16[] = {"", "66", "666f", "666f6f", "666f6f62", "666f6f6261", "666f6f626172"};

struct Digest {
  const char *name, *empty, *abc;
};
const Digest digests[] = {
    {"MD5", "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
    {"SHA1", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA224", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
     "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"SHA256", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA384",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b"
     "95b",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c82"
     "5a7"},
    {"SHA512",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877ee"
     "c2f63b"
     "931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "bbd454d"
     "4423643ce80e2a9ac94fa54ca49f"},
};

std::vector<std::string> console_of(const std::string &code, ScriptSyntax syntax) {
  const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
  EXPECT_FALSE(run.result.error) << enum_text(syntax) << ": " << run.result.error.value_or("");
  return run.result.console_lines;
}

TEST(CryptoVectors, Rfc4648EncodingsInJavaScript) {
  std::string code = "const CryptoJS = require(\"crypto-js\");\n";
  std::vector<std::string> want;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const std::string t = std::string("\"") + texts[i] + "\"";
    code +=
        fmt::format("console.log(CryptoJS.enc.Base64.stringify(CryptoJS.enc.Utf8.parse({0})), "
                    "CryptoJS.enc.Hex.stringify(CryptoJS.enc.Utf8.parse({0})), btoa({0}), "
                    "Buffer.from({0}).toString(\"base64\"), Buffer.from({0}).toString(\"hex\"), "
                    "atob(\"{1}\"));\n",
                    t, base64[i]);
    want.push_back(std::string(base64[i]) + " " + base16[i] + " " + base64[i] + " " + base64[i] +
                   " " + base16[i] + " " + texts[i]);
  }
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno})
    EXPECT_EQ(console_of(code, syntax), want) << enum_text(syntax);
}

// Base64 read back: white space of any kind around the text is trimmed; the URL-safe reading
// takes only its own alphabet, so a standard "+" or "/" gives no bytes.
TEST(CryptoVectors, Base64ReadingTrimsWhiteSpaceAndKeepsItsAlphabet) {
  const std::string code = "const CryptoJS = require(\"crypto-js\");\n"
                           "console.log(CryptoJS.enc.Base64.parse(\"\\u00a0aGk=\\u3000\").toString("
                           "CryptoJS.enc.Utf8), CryptoJS.enc.Base64url.parse(\"+/8\").sigBytes, "
                           "CryptoJS.enc.Base64url.parse(\" -_8\\n\").toString());\n";
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno})
    EXPECT_EQ(console_of(code, syntax), std::vector<std::string>{"hi 0 fbff"}) << enum_text(syntax);
}

// A fractional round count is rounded up, as crypto-js 4.2.0 runs it.
TEST(CryptoVectors, AFractionalRoundCountRunsOneRoundMore) {
  const std::string code =
      "const CryptoJS = require(\"crypto-js\");\n"
      "const k = (n) => CryptoJS.PBKDF2(\"password\", \"salt\", {keySize: 2, iterations: n, "
      "hasher: CryptoJS.algo.SHA256}).toString();\n"
      "console.log(k(1.5), k(1));\n";
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno})
    EXPECT_EQ(console_of(code, syntax),
              std::vector<std::string>{"ae4d0c95af6b46d3 120fb6cffcf8b32c"})
        << enum_text(syntax);
}

TEST(CryptoVectors, DigestsInJavaScript) {
  std::string code = "const CryptoJS = require(\"crypto-js\");\n";
  std::vector<std::string> want;
  for (const Digest &d : digests) {
    code += std::string("console.log(CryptoJS.") + d.name + "(\"\").toString(), CryptoJS." +
            d.name + "(\"abc\").toString());\n";
    want.push_back(std::string(d.empty) + " " + d.abc);
  }
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno})
    EXPECT_EQ(console_of(code, syntax), want) << enum_text(syntax);
}

// An HMAC with no key fails where CryptoJS reads the key's sigBytes, as newman 6.2.2 reports
// it for a secret that no environment sets; a key of any other value signs.
TEST(CryptoVectors, AnHmacWithNoKeyFails) {
  for (const std::string key : {"undefined", "null"}) {
    const ScriptRun run = run_script("CryptoJS.HmacSHA256(\"m\", " + key + ");", ScriptKind::tests,
                                     nullptr, {}, ScriptSyntax::postman);
    EXPECT_EQ(first_error(run),
              "TypeError: Cannot read properties of " + key + " (reading 'sigBytes')");
  }
  EXPECT_EQ(console_of("const CryptoJS = require(\"crypto-js\");\n"
                       "console.log(CryptoJS.HmacSHA256(\"m\", \"\").toString().length);",
                       ScriptSyntax::postman),
            std::vector<std::string>{"64"});
}

// Messages and type_of name the CryptoJS values by their own names, never the host's types.
TEST(CryptoVectors, ValuesShowTheirTypeNames) {
  const std::string code = R"(let w = crypto_word_array("ab");
print(type_of(w));
print(type_of(crypto_encrypt("AES", "text", "passphrase", #{})));
try { url_legacy_resolve(w, w); } catch (e) { print(e.function); })";
  EXPECT_EQ(console_of(code, ScriptSyntax::scrivel),
            (std::vector<std::string>{"WordArray", "CipherParams",
                                      "url_legacy_resolve (WordArray, WordArray)"}));
}

} // namespace
