/*
 * Checks how Yaak's "${[ ... ]}" expressions are rewritten into "{{...}}" references, and what
 * becomes of those that cannot be. A YaakTemplateContext passes through every conversion and
 * collects unresolved names, opened secrets and counts, which report_yaak_template then turns into
 * issue lines. Conversions that should be reported together must therefore share one context, and
 * the report comes after them.
 */
#include "domain/import/yaak/yaak_template.h"

#include "yaak_sealed.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

using yaak_test::encrypted;
using yaak_test::key_of;

TEST(YaakTemplate, RewritesExpressions) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // What cannot be converted is left exactly as written, including an opening bracket that is
  // never closed. The b64 form takes the URL-safe alphabet without padding: "aGk_" decodes to the
  // bytes of "hi?", while "aGk=" and "aG+/" are left alone.
  const Case cases[] = {
      {"plain {{x}}", "plain {{x}}"},
      {"a ${[ base_url ]}/x", "a {{base_url}}/x"},
      {"${[api.host]}${[$token]}", "{{api.host}}{{$token}}"},
      {"${[a]}${[b]}", "{{a}}{{b}}"},
      {"${[my-var]}", "{{my-var}}"},
      {"${[ true ]}", "${[ true ]}"},
      {"x ${[ open", "x ${[ open"},
      {"${[a]} then ${[ b", "{{a}} then ${[ b"},
      {"${[ fn.x(1) ]}", "${[ fn.x(1) ]}"},
      {"${[ secure(value='') ]}", ""},
      {"${[ secure( 'lit' ) ]}", "lit"},
      {"${[ secure(value = 'v') ]}", "v"},
      {"${[ secure(b64'aGk_') ]}", "hi\x3f"},
      {"${[ secure(b64'aGk=') ]}", "${[ secure(b64'aGk=') ]}"},
      {"${[ secure(b64'aG+/') ]}", "${[ secure(b64'aG+/') ]}"},
      {"${[ 'quoted' ]}", "${[ 'quoted' ]}"},
      {"${[ 1abc ]}", "${[ 1abc ]}"},
      {"${[ ünïcode ]}", "{{ünïcode}}"},
  };
  for (const Case &c : cases) {
    YaakTemplateContext context;
    EXPECT_EQ(convert_yaak_template(c.in, context), c.out) << c.in;
  }
}

TEST(YaakTemplate, RemembersWhatItLeftOnce) {
  YaakTemplateContext context;
  for (std::string_view text : {"${[ fn.x(1) ]}", "${[fn.x(2)]}", "${[ true ]}",
                                "${[ secure(some.call()) ]}", "${[ 'q' ]}", "${[ secureX(1) ]}"})
    (void)convert_yaak_template(text, context);
  // Six expressions leave five names, in the order first met, because both fn.x calls are noted
  // once whatever their arguments. The report then gives secure a line of its own and sorts the
  // others.
  EXPECT_EQ(context.unresolved,
            (std::vector<std::string>{"fn.x", "true", "secure", "'q'", "secureX"}));
  ImportResult result;
  report_yaak_template(context, "C", result);
  ASSERT_EQ(result.issues.size(), 2u);
  EXPECT_EQ(result.issues[0].message,
            "Encrypted values (`${[ secure(…) ]}`) arrive as-is — to decrypt them, import the "
            "workspace again from Settings → Import Data → Yaak and paste its key when asked "
            "(Yaak: Workspace Settings → Encryption → Reveal Key), or re-enter each one here");
  EXPECT_EQ(result.issues[1].message,
            "Yaak template function(s) not resolved by Selvor: 'q', fn.x, secureX, true — these "
            "arrive verbatim and will be sent as written, so replace them with an environment "
            "variable if the value matters");
  EXPECT_EQ(result.issues[1].subject, "C");
}

TEST(YaakTemplate, OpenedValuesStayOutOfRequestTexts) {
  const YaakWorkspaceKey key = key_of(1);
  const std::string token = encrypted(key, "tok-1");
  const std::string other = encrypted(key_of(2), "nope");
  YaakTemplateContext context;
  context.key = key;
  const std::string expr = "${[ secure('" + token + "') ]}";
  EXPECT_EQ(convert_yaak_template("Bearer " + expr, context), "Bearer {{yaak_secret_1}}");
  EXPECT_EQ(convert_yaak_template(expr, context), "{{yaak_secret_1}}") << "one variable a value";
  EXPECT_EQ(convert_yaak_variable_value(expr, context), "tok-1");
  const std::string wrong = "${[ secure(value='" + other + "') ]}";
  EXPECT_EQ(convert_yaak_template(wrong, context), wrong);
  ASSERT_EQ(context.secrets.size(), 1u);
  EXPECT_EQ(context.secrets[0].key, "yaak_secret_1");
  EXPECT_EQ(context.secrets[0].value, "tok-1");
  EXPECT_TRUE(context.secrets[0].secret);
  // Each opening is counted, not each variable: two template conversions and one variable value
  // make 3, although a single secret was stored. The token sealed under the other key is the one
  // failure.
  EXPECT_EQ(context.decrypted, 3u);
  EXPECT_EQ(context.failed, 1u);

  ImportResult result;
  report_yaak_template(context, "C", result);
  ASSERT_EQ(result.issues.size(), 2u);
  EXPECT_TRUE(result.issues[0].message.starts_with("3 encrypted value(s) decrypted"))
      << result.issues[0].message;
  EXPECT_EQ(result.issues[1].message,
            "1 encrypted value(s) did not open with the key given — check it against Reveal Key "
            "in Yaak's workspace settings; they arrive as-is");
  for (const ImportIssue &issue : result.issues)
    EXPECT_EQ(issue.message.find("tok-1"), std::string::npos) << "no value in the report";

  // Without a key nothing is attempted, so the expression counts as unresolved and not as failed.
  // The user is then told how to supply a key, not that the one given was wrong.
  YaakTemplateContext keyless;
  EXPECT_EQ(convert_yaak_template(expr, keyless), expr);
  EXPECT_EQ(keyless.failed, 0u);
  EXPECT_EQ(keyless.unresolved, std::vector<std::string>{"secure"});
}

} // namespace
