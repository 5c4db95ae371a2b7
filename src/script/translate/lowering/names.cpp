/*
 * Spells JavaScript names, keys and strings as Scrivel text, and answers what kind of name a
 * script is using. A variable goes through script_identifier, which may rename it; a key goes
 * through member_suffix, which keeps its spelling and changes only the access syntax. declare_name
 * fills the function scopes that scope_declares_name searches, while binds_constant reads a
 * separate stack of bindings; both live in the context. The thrown errors written here take their
 * message through quote_script_string.
 */
#include "script/translate/lowering/emitters.h"

#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/tokenizer/token.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <ranges>

namespace selvor::bruno_script {
namespace {

// Words Scrivel reads as its own: keywords, and the words it keeps back. Names Scrivel takes
// as variables (exit, global) stay as written.
bool is_scrivel_word(std::string_view name) {
  // A name counts as a word of Scrivel when the tokenizer gives it a token other than Identifier.
  // The second lookup catches reserved words and keyword functions that the first lets through.
  const scrivel::TokenKind kind = scrivel::token_from_syntax(name);
  if (kind != scrivel::TokenKind::NoToken && kind != scrivel::TokenKind::Identifier)
    return true;
  const scrivel::ReservedWord word = scrivel::lookup_reserved_word(name);
  return word.reserved || word.keyword_function;
}

constexpr std::string_view kEncodedPrefix = "__u_";

// A name Scrivel cannot spell ("$el", "ёлка", "__"), written so that no two names meet: every
// encoded name starts with the prefix, and plain names that start with it are encoded too.
std::string encode_identifier(std::string_view name) {
  // Each escape starts with an underscore, and a literal underscore is doubled, so an escape
  // cannot be confused with plain letters. "$el" becomes "__u__Sel".
  std::string out(kEncodedPrefix);
  std::size_t i = 0;
  while (i < name.size()) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '_') {
      out += "__";
      ++i;
    } else if (c == '$') {
      out += "_S";
      ++i;
    } else {
      // The lead byte gives the length of the UTF-8 sequence and the top bits of the code point;
      // each following byte adds six bits. For "ё", bytes D1 91, 0x11 shifted by six with 0x11
      // added is 0x451, written "_x451_". The closing underscore keeps the hex digits apart from a
      // letter or digit after them.
      std::uint32_t cp = c;
      std::size_t len = 1;
      if (c >= 0xF0) {
        cp = c & 0x07;
        len = 4;
      } else if (c >= 0xE0) {
        cp = c & 0x0F;
        len = 3;
      } else if (c >= 0xC0) {
        cp = c & 0x1F;
        len = 2;
      }
      // Keeps the loop below from reading past the end when the name stops in the middle of a
      // sequence.
      if (i + len > name.size())
        len = 1;
      for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
      out += fmt::format("_x{:x}_", cp);
      i += len;
    }
  }
  return out;
}

} // namespace

// The result is an expression, so it can stand where a value is expected, and it throws only when
// it is evaluated.
std::string unsupported_member(std::string_view what) {
  return "({ throw " +
         quote_script_string("TypeError: " + std::string(what) +
                             " is not supported in Selvor's scripts") +
         "; () })";
}

// The quotes are part of the result. Five characters are escaped: carriage return, line feed, tab,
// the double quote and the backslash; other bytes are copied as they are, UTF-8 included.
std::string quote_script_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      out += c;
    }
  }
  out += '"';
  return out;
}

// The declaration and each use of a variable must both come through here, or they end up with
// different names. An empty name is returned unchanged.
std::string script_identifier(std::string_view name) {
  if (name == "_")
    return "__lodash";
  if (name.empty())
    return std::string(name);
  // Names that already start with the prefix are encoded as well, so a script's own "__u_a" cannot
  // meet an encoded name.
  if (!scrivel::is_valid_identifier(name) || name.starts_with(kEncodedPrefix))
    return encode_identifier(name);
  // A valid name that Scrivel keeps for itself gets a trailing underscore.
  if (is_scrivel_word(name))
    return std::string(name) + "_";
  return std::string(name);
}

// A key is data and must match the object's, so it is not encoded as a variable is: "content-type"
// becomes ["content-type"].
std::string member_suffix(std::string_view name) {
  if (scrivel::is_valid_identifier(name) && !is_scrivel_word(name))
    return "." + std::string(name);
  return "[" + quote_script_string(name) + "]";
}

std::string property_name(std::string_view name) {
  return name == "prototype" ? std::string("__js_proto") : std::string(name);
}

// The keys arrive as finished script text, already quoted and separated by commas, and are pasted
// between the brackets. A bracketed value of 0 is left out of the call: js_read(a, ["b"]) against
// js_read(a, ["b"], 1).
std::string js_read_text(std::string_view object, std::string_view keys, std::uint64_t bracketed) {
  std::string out = fmt::format("js_read({}, [{}]", object, keys);
  if (bracketed != 0)
    out += fmt::format(", {}", bracketed);
  return out + ")";
}

bool scope_declares_name(const LoweringContext &ctx, std::string_view name) {
  return std::any_of(ctx.function_scopes.begin(), ctx.function_scopes.end(),
                     [&](const NameSet &s) { return s.contains(name); });
}

// The innermost scope that holds the name decides, so an inner variable hides an outer constant of
// the same name. A name bound nowhere is not a constant.
bool binds_constant(const LoweringContext &ctx, std::string_view name) {
  for (const auto &scope : std::views::reverse(ctx.bindings))
    if (auto found = scope.find(name); found != scope.end())
      return found->second;
  return false;
}

// The value comes before the throw, so its side effects still happen: for "f()" the script calls f
// and then fails. An empty value leaves the throw alone.
std::string constant_assignment(const LoweringContext &ctx, std::string_view name,
                                std::string_view value) {
  std::string out = "({ ";
  if (!value.empty())
    out += std::string(value) + "; ";
  const std::string message = ctx.bruno_mode ? "TypeError: '" + std::string(name) + "' is read-only"
                                             : "TypeError: Assignment to constant variable.";
  return out + "throw " + quote_script_string(message) + "; })";
}

// The name goes into the innermost function scope. With no function scope open nothing is
// recorded, and scope_declares_name will not find it.
void declare_name(LoweringContext &ctx, std::string_view name) {
  if (!ctx.function_scopes.empty())
    ctx.function_scopes.back().emplace(name);
}

bool is_sandbox_name(std::string_view name) {
  static constexpr std::array<std::string_view, 20> names = {"_",
                                                             "pm",
                                                             "tv4",
                                                             "data",
                                                             "tests",
                                                             "postman",
                                                             "globals",
                                                             "request",
                                                             "cheerio",
                                                             "console",
                                                             "CryptoJS",
                                                             "xml2Json",
                                                             "Backbone",
                                                             "iteration",
                                                             "environment",
                                                             "responseTime",
                                                             "responseCode",
                                                             "responseBody",
                                                             "responseCookies",
                                                             "responseHeaders"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_builtin_class_name(std::string_view name) {
  static constexpr std::array<std::string_view, 18> names = {
      "Map",      "Set",       "Date",      "Array",      "Error",       "Object",
      "String",   "Number",    "RegExp",    "Boolean",    "Promise",     "Function",
      "URIError", "TypeError", "EvalError", "RangeError", "SyntaxError", "ReferenceError"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Goes by spelling, so it also takes a script's own classes: "HttpError" passes, while "httpError"
// and "My_Error" do not.
bool is_error_class_identifier(std::string_view name) {
  if (name.size() <= 4 || !name.ends_with("Error") || name.front() < 'A' || name.front() > 'Z')
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

} // namespace selvor::bruno_script
