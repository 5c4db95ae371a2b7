/*
 * Writes the translated lines and records what could not be translated. emit_todo_marker handles a
 * whole statement and unsupported_expression a part of one; both take a one-line snippet of the
 * source and add a diagnostic with it. The output buffer is passed in, while the indent, the
 * counters and the list of diagnostics are shared through the context.
 */
#include "script/translate/lowering/emitters.h"

#include "domain/text/ascii.h"

#include <algorithm>
#include <array>

namespace selvor::bruno_script {

std::string indentation(std::uint32_t level) { return std::string(4 * std::size_t{level}, ' '); }

void emit_line(LoweringContext &ctx, std::string &out, std::string_view text) {
  out.append(4 * std::size_t{ctx.indent}, ' ');
  // The mark goes between the indent and the text. UINT32_MAX means that no statement start is
  // set, so the line gets no mark.
  if (ctx.mark_lines && ctx.statement_start != UINT32_MAX) {
    out += kLineMark;
    out += std::to_string(ctx.statement_start);
    out += kLineMarkEnd;
  }
  out.append(text);
  out += '\n';
  // Only lines written straight to the root buffer are counted, told by its address; text built in
  // another buffer is not. A text with two line feeds inside adds three lines.
  if (&out == ctx.root_output)
    ctx.root_lines += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void add_diagnostic(LoweringContext &ctx, Span at, std::string message) {
  ScriptDiagnostic d;
  d.message = std::move(message);
  const std::size_t size = ctx.source.size();
  const std::size_t start = at.start;
  d.offset = std::min(start, size);
  // A byte of the form 10xxxxxx lies inside a UTF-8 character. An offset there keeps the
  // diagnostic's default line.
  const bool continuation =
      start < size && (static_cast<unsigned char>(ctx.source[start]) & 0xC0) == 0x80;
  if (!continuation) {
    // The line is the number of line feeds before the offset, counted from zero, which needs
    // line_feeds in ascending order. With feeds at 5 and 9, offset 7 gives 1, and offset 5, the
    // feed itself, gives 0.
    const std::size_t upto = std::min(start, size);
    d.line = static_cast<std::size_t>(
        std::lower_bound(ctx.line_feeds.begin(), ctx.line_feeds.end(), upto) -
        ctx.line_feeds.begin());
  }
  ctx.diagnostics->push_back(std::move(d));
}

// An empty or reversed span, or one past the end of the source, gives "<unknown>". A call spread
// over lines gives its first line only, such as "foo(a,".
std::string source_snippet(std::string_view source, Span at) {
  if (at.start >= at.end || at.end > source.size())
    return "<unknown>";
  std::string_view covered = source.substr(at.start, at.end - at.start);
  // Every JavaScript line terminator ends the first line, so a marker comment stays one line.
  std::size_t cut = covered.size();
  for (std::size_t i = 0; i < covered.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(covered[i]);
    if (c == '\n' || c == '\r') {
      cut = i;
      break;
    }
    // E2 80 A8 and E2 80 A9 are the UTF-8 forms of U+2028 and U+2029, the line and paragraph
    // separators.
    if (c == 0xE2 && i + 2 < covered.size() && static_cast<unsigned char>(covered[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(covered[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(covered[i + 2]) == 0xA9)) {
      cut = i;
      break;
    }
  }
  const std::string_view line = trim_ascii(covered.substr(0, cut), " \t\f\v");
  if (line.empty() && cut == 0)
    return "<unknown>";
  return std::string(line);
}

std::string comment_safe(std::string_view snippet) {
  // Scrivel block comments nest: neither an opener nor a closer may survive inside one.
  std::string out;
  out.reserve(snippet.size());
  for (std::size_t i = 0; i < snippet.size(); ++i) {
    out += snippet[i];
    if (i + 1 < snippet.size() && ((snippet[i] == '*' && snippet[i + 1] == '/') ||
                                   (snippet[i] == '/' && snippet[i + 1] == '*')))
      out += ' ';
  }
  return out;
}

// The snippet ends up in a line comment, which is why it must be a single line but need not go
// through comment_safe.
void emit_todo_marker(LoweringContext &ctx, std::string &out, Span at, std::string_view kind) {
  const std::string snippet = source_snippet(ctx.source, at);
  add_diagnostic(ctx, at, "unsupported " + std::string(kind) + ": " + snippet);
  emit_line(ctx, out, "// TODO (script): " + snippet);
}

std::string unsupported_expression(LoweringContext &ctx, Span at) {
  const std::string snippet = source_snippet(ctx.source, at);
  add_diagnostic(ctx, at, "unsupported expression: " + snippet);
  // The unit value takes the place of the expression, so the text around it still has an operand.
  // A block comment is used because more code may follow on the same line.
  return "() /* TODO (script): " + comment_safe(snippet) + " */";
}

// One counter serves all prefixes, so two names made from the same context differ even when their
// prefixes are equal.
std::string temp_name(LoweringContext &ctx, std::string_view prefix) {
  return "__bruno_" + std::string(prefix) + "_" + std::to_string(ctx.temp_counter++);
}

// Only an exact match in the table is changed: "new" becomes "new_", while "renew" stays.
std::string escape_reserved_word(std::string_view name) {
  static constexpr std::array<std::string_view, 60> words = {
      "is",      "fn",      "in",       "do",       "if",     "as",     "go",      "Fn",
      "for",     "let",     "try",      "new",      "use",    "var",    "nil",     "true",
      "null",    "with",    "else",     "loop",     "this",   "goto",   "exit",    "case",
      "sync",    "void",    "call",     "eval",     "false",  "throw",  "match",   "while",
      "const",   "until",   "catch",    "break",    "super",  "spawn",  "await",   "async",
      "yield",   "curry",   "print",    "debug",    "return", "import", "export",  "global",
      "switch",  "static",  "shared",   "public",   "module", "thread", "private", "package",
      "default", "type_of", "continue", "protected"};
  if (std::find(words.begin(), words.end(), name) != words.end())
    return std::string(name) + "_";
  return std::string(name);
}

} // namespace selvor::bruno_script
