/*
 * Feeds short scripts to rewrite_native_script_patterns and compares the whole returned text, so a
 * lost or added newline fails a row as surely as a wrong name. The rows pair calls that must
 * change with look-alikes in strings, comments or declarations that must not. A second test pins
 * code_only_view, which blanks non-code text without moving the rest.
 */
#include "script/translate/postman/native_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor::postman_script;

struct Row {
  const char *name;
  std::string bruno;
  std::string rewritten;
};

TEST(NativePatterns, RewritesCookiesRunRequestAndLibraries) {
  const std::vector<Row> rows = {
      {"nothing to do", "const a = res.getBody();\n", "const a = res.getBody();\n"},
      {"a jar alias", "const jar = bru.cookies.jar();\njar.getCookie(url, 'a');\n",
       "\njar_placeholder"},
      {"calls on the jar itself", "bru.cookies.jar().setCookie(url, c);",
       "cookie_jar_set_object(url, c);"},
      {"a bare jar stays for the lowering to mark", "f(bru.cookies.jar());",
       "f(bru.cookies.jar());"},
      {"strings and comments are left alone",
       "bru.cookies.get('a'); // bru.cookies.get('b')\nconst s = \"bru.cookies.get('c')\";",
       "cookie_get('a'); // bru.cookies.get('b')\nconst s = \"bru.cookies.get('c')\";"},
      {"cookie list methods",
       "const c = bru.cookies;\nc.map(f); c.toJSON(); c.remove(1); c.delete(2);",
       "\ncookie_map_values(f); cookie_all(); cookie_delete(1); cookie_delete(2);"},
      {"runRequest with spaces", "await bru.runRequest  ('Login');", "await run_request('Login');"},
      {"CryptoJS used without loading it", "CryptoJS.MD5('a');",
       "const CryptoJS = require(\"crypto-js\");\nCryptoJS.MD5('a');"},
      {"CryptoJS loaded already", "const C = require('crypto-js'); CryptoJS.MD5('a');",
       "const C = require('crypto-js'); CryptoJS.MD5('a');"},
      {"lodash named only in a string", "const s = '_'; // _.get\n", "const s = '_'; // _.get\n"},
      {"lodash used", "const v = _.get(o, 'a');",
       "const _ = require(\"lodash\");\nconst v = _.get(o, 'a');"},
      {"moment declared by the script", "function moment() {}\nmoment();",
       "function moment() {}\nmoment();"},
      {"all three libraries", "CryptoJS.MD5(_.x); moment();",
       "const CryptoJS = require(\"crypto-js\");\nconst _ = require(\"lodash\");\n"
       "const moment = require(\"moment\");\nCryptoJS.MD5(_.x); moment();"},
  };
  for (const Row &row : rows) {
    std::string expected = row.rewritten;
    // The jar alias row holds a marker that is swapped here for its real text. The declaration of
    // the alias goes but its line break stays, so the result starts with an empty line and later
    // lines keep their numbers.
    if (expected == "\njar_placeholder")
      expected = "\ncookie_jar_get(url, 'a');\n";
    EXPECT_EQ(rewrite_native_script_patterns(row.bruno), expected) << row.name;
  }
}

TEST(NativePatterns, CodeOnlyViewKeepsOffsetsAndBlanksWhatIsNotCode) {
  const std::string text = "a = b / c; return /x\\/y/g.test(s) + `t${ d + '}' }u` // e\n/* f */g";
  const std::string view = code_only_view(text);
  ASSERT_EQ(view.size(), text.size());
  // The blanks match the source piece by piece: 6 for the regex with its escaped slash, 4 for the
  // template's opening up to its brace, 3 for the quoted brace, 3 for the template's end, 5 for
  // the space and line comment, 7 for the block comment. The division slash stays, as does the
  // line break.
  EXPECT_EQ(view, "a = b / c; return " + std::string(6, ' ') + "g.test(s) + " +
                      std::string(4, ' ') + " d + " + std::string(3, ' ') + " " +
                      std::string(3, ' ') + std::string(5, ' ') + "\n" + std::string(7, ' ') + "g");
}

} // namespace
