/*
 * Sorts function names by their bytes and a reserved word table, telling names a script function
 * can have from operators and keywords.
 */
#include "scrivel/eval/call_names.h"

namespace scrivel {

// Bytes from 0x80 up count as identifier characters without any UTF-8 decoding. Digits may follow
// but not lead: "a1" passes, "1a" and the empty name fail.
bool is_valid_fn_name(std::string_view s) {
  if (s.empty())
    return false;
  auto ident_start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (!ident_start(s[0]))
    return false;
  for (char c : s)
    if (!ident_start(c) && !(c >= '0' && c <= '9'))
      return false;
  static constexpr std::string_view reserved[] = {
      "fn",      "let",     "const",     "if",        "else",       "switch",   "do",
      "while",   "until",   "loop",      "for",       "in",         "continue", "break",
      "return",  "throw",   "try",       "catch",     "import",     "export",   "as",
      "global",  "private", "this",      "true",      "false",      "Fn",       "call",
      "curry",   "eval",    "is_shared", "is_def_fn", "is_def_var", "type_of",  "print",
      "debug",   "var",     "static",    "shared",    "with",       "goto",     "exit",
      "match",   "case",    "public",    "protected", "new",        "use",      "module",
      "package", "super",   "thread",    "sync",      "async",      "await",    "yield",
      "spawn",   "default", "void",      "null",      "nil"};
  // Eleven table words are let through again, as they name functions. The match is exact and
  // case-sensitive: "fn" is refused, "Fn" accepted.
  for (std::string_view r : reserved)
    if (r == s && r != "print" && r != "debug" && r != "exit" && r != "type_of" &&
        r != "is_shared" && r != "call" && r != "curry" && r != "eval" && r != "is_def_fn" &&
        r != "is_def_var" && r != "Fn")
      return false;
  return true;
}

// Looks at the first byte alone: "+=" is a symbol, "a+" is not, nor is an empty name.
bool is_symbol(std::string_view s) {
  return !s.empty() &&
         !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z') || s[0] == '_' ||
           (s[0] >= '0' && s[0] <= '9') || static_cast<unsigned char>(s[0]) >= 0x80);
}

// The '$' would fail the identifier test, so the "anon$" prefix is accepted ahead of it.
bool has_script_hash_by_name(std::string_view name) {
  return name.starts_with("anon$") || is_valid_fn_name(name);
}

} // namespace scrivel
