/*
 * Feeds faulty scripts to the parser and compares the error's full text and position. Each test is
 * a table handed to expect_errors, which runs every script through error_of under one set of parse
 * options. Valid scripts appear in the same tables, marked "<parsed>", to show where a rule stops
 * applying. The later tests change the options to reach strict variables, size limits, the
 * definition filter and the nesting bounds.
 */
#include "scrivel/parser/parser.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

// The error is the full message with its position, or "<parsed>" when the script has to be
// accepted.
struct ErrorCase {
  const char *script;
  const char *error;
};

// Gives the text of the error that ended the parse. A script that parses gives "<parsed>", so one
// table can hold both accepted and refused scripts.
std::string error_of(std::string_view script, const ParseOptions &options = {}) {
  const auto parsed = parse_script(script, options);
  if (parsed)
    return "<parsed>";
  return parsed.error().message_with_position();
}

// The options hold for the whole table, so cases that need other options go into a call of their
// own.
void expect_errors(std::initializer_list<ErrorCase> cases, const ParseOptions &options = {}) {
  for (const ErrorCase &c : cases)
    EXPECT_EQ(error_of(c.script, options), c.error) << c.script;
}

// A missing token is reported where the next token stands: in "let x = 1 let y = 2" that is the
// second let, at 11. When the script simply ends, the position is one past its last character, so
// the 14 characters of "loop { break (" give 15.
TEST(ParserErrors, Statements) {
  // A closure's body does not belong to the loop around it, so a continue in it is refused even
  // though the closure is written inside a while. Literals of the wrong type are caught while
  // parsing: "if 1" and "for x in 42" never get to run.
  expect_errors({
      {"let x = 1 let y = 2", "Expecting ';' to terminate this statement (line 1, position 11)"},
      {"continue;", "Break statement should only be used inside a loop (line 1, position 1)"},
      {"while x { let f = || { continue; }; }",
       "Break statement should only be used inside a loop (line 1, position 24)"},
      {"loop { break (", "Script is incomplete (line 1, position 15)"},
      {"if x = 1 {}", "Possibly a typo of '=='? (line 1, position 6)"},
      {"if 1 {}", "Expecting a boolean expression, not a number (line 1, position 4)"},
      {"if {}", "Expecting a boolean expression (line 1, position 4)"},
      {"do {} for x", "Expecting 'while' for the do statement (line 1, position 7)"},
      {"for (x) in y {}", "Expecting ',' after the iteration variable name (line 1, position 7)"},
      {"for (x, x) in y {}", "Duplicated variable name: x (line 1, position 9)"},
      {"for x in 42 {}", "Expecting an iterable value, not a number (line 1, position 10)"},
      {"for x y {}", "Expecting 'in' after the iteration variable (line 1, position 7)"},
      {"fn f() { export x; }",
       "Export statement can only appear at global level (line 1, position 10)"},
      {"try { } x", "Expecting 'catch' for the 'try' statement (line 1, position 9)"},
      {"try { } catch (e { }", "Expecting ')' to enclose the catch variable (line 1, position 18)"},
      {"{ let a = 1", "Expecting ';' to terminate this statement (line 1, position 12)"},
      {"{ let a = 1;", "Expecting '}' to terminate this block (line 1, position 13)"},
      {"{ a b }", "Expecting ';' to terminate this statement (line 1, position 5)"},
      {"let var = 1;", "'var' is a reserved keyword (line 1, position 5)"},
      {"let 5 = 1;", "Expecting name of a variable (line 1, position 5)"},
  });
}

// A function is identified by name and number of parameters; parameter names do not count, so f(a,
// b) and f(x, y) collide. The error points at the second fn. A name made only of underscores is no
// function name. "this" is accepted in a function body and refused at the top level.
TEST(ParserErrors, FunctionDefinitions) {
  expect_errors({
      {"{ fn f() {} }",
       "Function definitions must be at global level and cannot be inside a block or another "
       "function (line 1, position 3)"},
      {"fn f(a, b) {} fn f(x, y) {}",
       "Function f with 2 parameters already exists (line 1, position 15)"},
      {"fn f() {} fn f() {}", "Function f with no parameters already exists (line 1, position 11)"},
      {"fn f(a, b, a) {}", "Duplicated parameter a for function f (line 1, position 12)"},
      {"fn f(if) {}", "Expecting name of a variable (line 1, position 6)"},
      {"fn f(switch) {}",
       "Expecting ')' to close the parameters list of function 'f' (line 1, position 6)"},
      {"fn f(a b) {}",
       "Expecting ',' to separate the parameters of function 'f' (line 1, position 8)"},
      {"fn __() {}", "Expecting function name in function declaration (line 1, position 4)"},
      {"fn 1x() {}", "Expecting function name in function declaration (line 1, position 4)"},
      {"fn if() {}", "Expecting function name in function declaration (line 1, position 4)"},
      {"fn print() {}", "'print' is a reserved keyword (line 1, position 4)"},
      {"fn f {}", "Expecting parameters for function f (line 1, position 6)"},
      {"fn f() 1", "Expecting body statement block for function f (line 1, position 8)"},
      {"private f() {}", "Expecting 'fn' following 'private' (line 1, position 9)"},
      {"export fn f() {}", "Expecting name of a variable (line 1, position 8)"},
      {"fn f() { this }", "<parsed>"},
      {"this", "'this' can only be used in functions (line 1, position 1)"},
  });
}

// The index type is checked early when the indexed value is a literal: arrays and strings want a
// number, maps want a string. A variable such as x has no known type here, so nothing of the kind
// is reported for it. Words like call and type_of are refused as plain properties but accepted as
// method calls, while eval is refused even as a method.
TEST(ParserErrors, Expressions) {
  // The form f!(...) works for plain calls only; method and module calls with it are refused. A
  // closure has no name, which leaves two spaces after "function" in its duplicate parameter
  // error. In "x = 1.2.3" the number ends after 1.2, so the second dot starts a property access
  // and the 3 at position 9 is no property name.
  expect_errors({
      {"1 +", "Script is incomplete (line 1, position 4)"},
      {"(1", "Expecting ')' for a matching ( in this expression (line 1, position 3)"},
      {"[1 2]", "Expecting ',' to separate the items of this array literal (line 1, position 4)"},
      {"[1, 2", "Expecting ']' to end this array literal (line 1, position 6)"},
      {"f(1 2)",
       "Expecting ',' to separate the arguments to function call 'f' (line 1, position 5)"},
      {"f(1", "Expecting ')' to close the arguments list of this function call 'f' (line 1, "
              "position 4)"},
      {"f(,)", "Unexpected ',' (line 1, position 3)"},
      {"1 && x", "Expecting a boolean expression, not a number (line 1, position 1)"},
      {"a ~ b", "Unknown operator: '~' (line 1, position 3)"},
      {"a.var", "'var' is a reserved keyword (line 1, position 3)"},
      {"a.call", "'call' is a reserved keyword (line 1, position 3)"},
      {"a.type_of(); a.call(f); a.is_shared()", "<parsed>"},
      {"(1 \"open", "Open string is not terminated (line 1, position 4)"},
      {"a.5", "Expecting name of a property (line 1, position 3)"},
      {"x.eval(1)", "'eval' is a reserved keyword (line 1, position 3)"},
      {"x.f!(1)", "method-call style does not support running within the caller's scope (line "
                  "1, position 3)"},
      {"f! x", "Expecting '(' to start arguments list of function call (line 1, position 4)"},
      {"m::f!(x)", "Unexpected '!' (line 1, position 5)"},
      {"m::f! x", "'!' cannot be used to call module functions (line 1, position 5)"},
      {"a.b::c", "Invalid symbol encountered: '::' (line 1, position 4)"},
      {"[1, 2][true]", "Array, string or bit-field expects integer index, not a boolean (line "
                       "1, position 8)"},
      {"#{}[0]", "Object map expects string index, not a number (line 1, position 5)"},
      {"\"ab\"[\"a\"]",
       "Array, string or bit-field expects numeric index, not a string (line 1, position 6)"},
      {"x[1", "Expecting ']' for a matching [ in this index expression (line 1, position 4)"},
      {"#{a: 1 b: 2}",
       "Expecting ',' to separate the items of this object map literal (line 1, position 8)"},
      {"#{a: 1, \"a\": 2}", "Duplicated property for object map literal: a (line 1, position 9)"},
      {"#{1: 2}", "Expecting '}' to end this object map literal (line 1, position 3)"},
      {"#{a: 1, 2: 3}", "Expecting name of a property (line 1, position 9)"},
      {"#{a 1}", "Expecting ':' to follow the property 'a' in this object map literal (line 1, "
                 "position 5)"},
      {"#{var: 1}", "'var' is a reserved keyword (line 1, position 3)"},
      {"|a, a| a", "Duplicated parameter a for function  (line 1, position 5)"},
      {"|if| 1", "Expecting name of a variable (line 1, position 2)"},
      {"|switch| 1", "Expecting '|' to close the parameters list of anonymous function or "
                     "closure (line 1, position 2)"},
      {"a === b", "'===' is not a valid operator. This is not JavaScript! Should it be '=='? "
                  "(line 1, position 3)"},
      {"\"open", "Open string is not terminated (line 1, position 1)"},
      {"x = 1.2.3", "Expecting name of a property (line 1, position 9)"},
  });
}

// After a logical operator a single = is taken for a mistyped ==, and the error points at the =
// sign. With += there is no such guess, and the plain "cannot be assigned to" text appears at the
// operator. In the last script the three assignments before "this" are valid, so the only error is
// at 27.
TEST(ParserErrors, Assignments) {
  expect_errors({
      {"const x = 1; x = 2;", "Cannot assign to constant x (line 1, position 14)"},
      {"5 = 1;", "Cannot assign to a constant value (line 1, position 1)"},
      {"f() = 1;", "Expression cannot be assigned to (line 1, position 1)"},
      {"a || b = 1;", "Possibly a typo of '=='? (line 1, position 8)"},
      {"a || b += 1;", "Expression cannot be assigned to (line 1, position 3)"},
      {"a.f().b = 1;", "Expression cannot be assigned to (line 1, position 3)"},
      {"[1][0] = 1;", "Expression cannot be assigned to (line 1, position 1)"},
      {"a.b = 1; a[0] = 2; y = 3; this.x = 1;", "'this' can only be used in functions (line 1, "
                                                "position 27)"},
  });
}

// Order matters among the arms: a number may stand before a range but not after one, and the
// default arm has to be last and without a condition. Repeating a value is allowed. The comma
// between arms may be left out after an arm whose body is a block.
TEST(ParserErrors, Switch) {
  expect_errors({
      {"switch x { 1..5 => a, 7 => b }",
       "Numeric switch case cannot follow a range case (line 1, position 23)"},
      {"switch x { _ => a, 1 => b }", "Default switch case must be the last (line 1, position 12)"},
      {"switch x { _ if y => a }",
       "This switch case cannot have a condition (line 1, position 14)"},
      {"switch x { 1 => a 2 => b }",
       "Expecting ',' to separate the items in this switch block (line 1, position 19)"},
      {"switch x { y => 1 }", "Expecting a literal expression (line 1, position 12)"},
      {"switch x { 1 => a", "Expecting '}' to end this switch block (line 1, position 18)"},
      {"switch x 1", "Expecting '{' to start a switch block (line 1, position 10)"},
      {"switch x { 1 a }", "Expecting '=>' in this switch case (line 1, position 14)"},
      {"switch x { 1 if { } => 2 }", "Expecting a boolean expression (line 1, position 17)"},
      {"switch x { 1 if 2 => 3 }",
       "Expecting a boolean expression, not a number (line 1, position 17)"},
      {"switch x { 1 => a, 1 => b }", "<parsed>"},
      {"switch x { 7 => b, 1..5 => a }", "<parsed>"},
      {"switch x { 1 => { a } 2 => b }", "<parsed>"},
  });
}

TEST(ParserErrors, StrictVariables) {
  ParseOptions strict;
  strict.language_options |= LangOptions::STRICT_VARIABLES;
  // Names listed here count as defined although no script declares them; without this line the
  // bare "known" below would be an undefined variable.
  strict.external_constants.push_back("known");
  // The check covers variable reads and module names, not the name of a called function, so y(1)
  // passes where y alone fails. A closure sees variables declared before it: z is accepted only in
  // the script that defines it first. A function declared with fn does not see the script's
  // variables, so a in g() is undefined.
  expect_errors(
      {
          {"y", "Undefined variable: y (line 1, position 1)"},
          {"y(1); known; global::x;", "<parsed>"},
          {"m::x", "Undefined module: m (line 1, position 1)"},
          {"m::f(1)", "Undefined module: m (line 1, position 1)"},
          {"import \"m\" as m; m::f(1); m::x", "<parsed>"},
          {"let f = |x| x + z;", "Undefined variable: z (line 1, position 17)"},
          {"let z = 1; let f = |x| x + z;", "<parsed>"},
          {"let a = 1; fn g() { a }", "Undefined variable: a (line 1, position 21)"},
      },
      strict);
}

TEST(ParserErrors, Limits) {
  // The limits are inclusive: three items fit into an array limit of 3, and a trailing comma adds
  // no item. The error stands at the value that goes over, which for the map is the 3 of c: 3 at
  // position 18.
  ParseOptions limits;
  limits.array_size_limit = 3;
  limits.map_size_limit = 2;
  limits.string_size_limit = 3;
  expect_errors(
      {
          {"[1, 2, 3]; [1, 2, 3,]", "<parsed>"},
          {"[1, 2, 3, 4]", "Size of array literal exceeds the maximum limit (3) (line 1, "
                           "position 11)"},
          {"#{a: 1, b: 2, c: 3}", "Number of properties in object map literal exceeds the "
                                  "maximum limit (2) (line 1, position 18)"},
          {"\"abcd\"", "Length of string exceeds the maximum limit (3) (line 1, position 1)"},
      },
      limits);

  // A block takes up one level and its contents another. With one level even an empty block fails,
  // at its brace; with two the block is accepted and the return inside it fails, at position 3.
  ParseOptions shallow;
  shallow.expr_depth_limit = 1;
  expect_errors({{"{}", "Expression exceeds maximum complexity (line 1, position 1)"}}, shallow);
  ParseOptions two_levels;
  two_levels.expr_depth_limit = 2;
  expect_errors({{"{ return 1; }", "Expression exceeds maximum complexity (line 1, position 3)"}},
                two_levels);

  // Redefinition is refused across blocks too: the inner x has a block of its own and still counts
  // as already defined.
  ParseOptions no_shadow;
  // The operator ~ works on an int here, so the result is cast back to the 16 bits of the option
  // flags.
  no_shadow.language_options &= static_cast<std::uint16_t>(~LangOptions::SHADOWING);
  expect_errors(
      {{"let x = 1; { let x = 2; }", "Variable already defined: x (line 1, position 18)"}},
      no_shadow);

  // With these flags cleared, if and while are refused where a value is expected, and the error
  // stands at the keyword.
  ParseOptions no_expressions;
  no_expressions.language_options &=
      static_cast<std::uint16_t>(~(LangOptions::IF_EXPRESSION | LangOptions::LOOP_EXPRESSION));
  expect_errors({{"x = if a { 1 } else { 2 }", "Unexpected 'if' (line 1, position 5)"},
                 {"x = while a {}", "Unexpected 'while' (line 1, position 5)"}},
                no_expressions);

  ParseOptions filtered;
  // The first value of the answer says whether the definition may stand. The filter refuses the
  // name "forbidden" and a const that hides an earlier variable. So "let a = 1; const a = 2;"
  // fails at the second a, while a second let of the same name passes.
  filtered.variable_definition_filter = [](const VariableDefinition &d) {
    return VariableDefinitionAnswer{d.name != "forbidden" && !(d.is_const && d.shadows), nullptr};
  };
  expect_errors({{"let forbidden = 1;", "Forbidden variable name: forbidden (line 1, position 5)"},
                 {"let a = 1; const a = 2;", "Forbidden variable name: a (line 1, position 18)"},
                 {"let a = 1; let a = 2;", "<parsed>"}},
                filtered);

  // The first function uses up the limit, and the error stands at the fn of the second.
  ParseOptions one_fn;
  one_fn.functions_limit = 1;
  expect_errors({{"fn a() {} fn b() {}",
                  "Number of functions defined exceeds maximum limit (line 1, position 11)"}},
                one_fn);
}

TEST(ParserErrors, NestingIsBoundedButFlatChainsAreNot) {
  // Sums of many plain terms, as scripts translated from other languages write them.
  std::string sum = "1";
  // 201 terms in a flat sum parse under the default options, so each further term must not use up
  // a level of the depth limit.
  for (int i = 0; i < 200; ++i)
    sum += " + 1";
  EXPECT_EQ(error_of(sum), "<parsed>");
  std::string deep(100, '(');
  deep += "1" + std::string(100, ')');
  // The first 37 characters are exactly the message without its position, so the test does not fix
  // at which bracket the parser gives up.
  EXPECT_EQ(error_of(deep).substr(0, 37), "Expression exceeds maximum complexity");
  // Without a limit, nesting still stops before it could exhaust the stack.
  ParseOptions unlimited;
  unlimited.expr_depth_limit = 0;
  std::string very_deep(100000, '[');
  EXPECT_EQ(error_of(very_deep, unlimited).substr(0, 37), "Expression exceeds maximum complexity");
  // A run of index brackets is nested too, also when no limit is set.
  std::string index_run = "x";
  // 70 index brackets already go over the default limit that the longer sum above stays within,
  // since each bracket counts as a level.
  for (int i = 0; i < 70; ++i)
    index_run += "[0]";
  EXPECT_EQ(error_of(index_run).substr(0, 37), "Expression exceeds maximum complexity");
  std::string long_index = "x";
  for (int i = 0; i < 100000; ++i)
    long_index += "[0]";
  EXPECT_EQ(error_of(long_index, unlimited).substr(0, 37), "Expression exceeds maximum complexity");
  // Flat sums have a bound as well, only a far higher one than the 201 terms above: 100001 terms
  // are refused even with the depth limit set to 0.
  std::string long_sum = "1";
  for (int i = 0; i < 100000; ++i)
    long_sum += "+1";
  EXPECT_EQ(error_of(long_sum, unlimited).substr(0, 37), "Expression exceeds maximum complexity");
}

} // namespace
} // namespace scrivel
