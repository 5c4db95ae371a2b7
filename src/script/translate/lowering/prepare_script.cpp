#include "script/translate/lowering/prepare_script.h"

#include "script/translate/javascript/js_parser.h"
#include "script/translate/postman/native_patterns.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace selvor::bruno_script {

namespace {

// Lines counted at line feeds, a last line without one counted too.
std::size_t prepared_line_count(std::string_view text) {
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Byte offset where each line of the text starts.
std::vector<std::size_t> prepared_line_starts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n')
      starts.push_back(i + 1);
  return starts;
}

// The first line of the stored script holding the code fragment a message ends with (the text
// after its first ": ", trimmed, cut to 24 characters).
std::optional<std::size_t> stored_line_quoting(std::string_view stored, std::string_view message) {
  const std::size_t colon = message.find(": ");
  if (colon == std::string_view::npos)
    return std::nullopt;
  std::string_view fragment = message.substr(colon + 2);
  while (!fragment.empty() && std::isspace(static_cast<unsigned char>(fragment.front())))
    fragment.remove_prefix(1);
  while (!fragment.empty() && std::isspace(static_cast<unsigned char>(fragment.back())))
    fragment.remove_suffix(1);
  fragment = fragment.substr(0, 24);
  if (fragment.empty())
    return std::nullopt;
  std::size_t at = 0;
  for (std::size_t line = 0; at <= stored.size(); ++line) {
    std::size_t end = stored.find('\n', at);
    if (end == std::string_view::npos)
      end = stored.size();
    std::string_view row = stored.substr(at, end - at);
    if (!row.empty() && row.back() == '\r')
      row.remove_suffix(1);
    if (row.find(fragment) != std::string_view::npos)
      return line;
    at = end + 1;
  }
  return std::nullopt;
}

// The rewriting of cookie jars and run_request changed the script, so the lowering's offsets
// point into another text: a line is kept when the line count is unchanged, else found by the
// code the message quotes; the offset becomes that line's start in the stored script.
void place_on_stored_lines(std::vector<ScriptDiagnostic> &diagnostics, std::string_view stored,
                           std::string_view rewritten) {
  const bool same_lines = prepared_line_count(rewritten) == prepared_line_count(stored);
  const std::vector<std::size_t> starts = prepared_line_starts(stored);
  for (ScriptDiagnostic &d : diagnostics) {
    std::optional<std::size_t> line =
        d.line && same_lines ? d.line : stored_line_quoting(stored, d.message);
    if (line && *line >= starts.size())
      line.reset();
    d.offset = line ? std::optional<std::size_t>(starts[*line]) : std::nullopt;
    if (d.line)
      d.line = line;
  }
}

} // namespace

PreparedScript prepare_script_text(ScriptSyntax syntax, std::string_view text) {
  if (syntax == ScriptSyntax::scrivel)
    return {std::string(text), {}, {}, true, {}};
  if (syntax == ScriptSyntax::postman) {
    LoweredScript lowered = lower_javascript(text, LoweringMode::postman);
    return {std::move(lowered.text), std::move(lowered.diagnostics),
            std::move(lowered.line_origins), lowered.parsed, std::move(lowered.call_texts)};
  }
  // Too large to read: refused before the rewriting reads it.
  if (text.size() > js::kMaxScriptBytes) {
    LoweredScript refused = lower_javascript(text, LoweringMode::bruno);
    return {std::move(refused.text), std::move(refused.diagnostics), {}, false, {}};
  }
  const postman_script::NativeRewrite rewrite = postman_script::rewrite_native_script_parts(text);
  LoweredScript lowered = lower_javascript(rewrite.prelude + rewrite.text, LoweringMode::bruno);
  // Positions are told against the script as written: the prelude comes off by its exact
  // size, so added library lines never move a message.
  const std::size_t shift = rewrite.prelude.size();
  const std::size_t shift_lines =
      static_cast<std::size_t>(std::count(rewrite.prelude.begin(), rewrite.prelude.end(), '\n'));
  for (ScriptDiagnostic &d : lowered.diagnostics) {
    if (d.offset)
      d.offset = *d.offset > shift ? *d.offset - shift : 0;
    if (d.line)
      d.line = *d.line > shift_lines ? *d.line - shift_lines : 0;
  }
  for (auto &[line, offset] : lowered.line_origins)
    offset = offset > shift ? static_cast<std::uint32_t>(offset - shift) : 0;
  if (rewrite.text != text)
    place_on_stored_lines(lowered.diagnostics, text, rewrite.text);
  return {std::move(lowered.text),
          std::move(lowered.diagnostics),
          std::move(lowered.line_origins),
          lowered.parsed,
          {}};
}

namespace {

bool is_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

} // namespace

std::vector<std::string> list_postman_references(std::string_view text) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos)
      line = line.substr(0, comment);
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quote != 0) {
        if (c == '\\')
          ++i;
        else if (c == quote)
          quote = 0;
        continue;
      }
      if (c == '"' || c == '\'' || c == '`') {
        quote = c;
        continue;
      }
      const std::string_view rest = line.substr(i);
      if (!rest.starts_with("pm.") && !rest.starts_with("postman."))
        continue;
      if (i > 0 && is_path_char(line[i - 1]))
        continue;
      std::size_t j = i;
      while (j < line.size() && is_path_char(line[j]))
        ++j;
      std::string path(line.substr(i, j - i));
      while (!path.empty() && path.back() == '.')
        path.pop_back();
      if (std::find(found.begin(), found.end(), path) == found.end())
        found.push_back(std::move(path));
      i = j - 1;
    }
    at = end + 1;
  }
  return found;
}

} // namespace selvor::bruno_script
