#include "script/translate/lowering/prepare_script.h"

#include "script/translate/javascript/js_parser.h"
#include "script/translate/postman/native_patterns.h"

#include <algorithm>

namespace selvor::bruno_script {

PreparedScript prepare_script_text(ScriptSyntax syntax, std::string_view text) {
  if (syntax == ScriptSyntax::scrivel)
    return {std::string(text), {}, {}};
  if (syntax == ScriptSyntax::postman) {
    LoweredScript lowered = lower_javascript(text, LoweringMode::postman);
    return {std::move(lowered.text), std::move(lowered.diagnostics),
            std::move(lowered.line_origins), lowered.parsed};
  }
  // Too large to read: refused before the rewriting reads it.
  if (text.size() > js::kMaxScriptBytes) {
    LoweredScript refused = lower_javascript(text, LoweringMode::bruno);
    return {std::move(refused.text), std::move(refused.diagnostics), {}, false};
  }
  const postman_script::NativeRewrite rewrite = postman_script::rewrite_native_script_parts(text);
  LoweredScript lowered = lower_javascript(rewrite.prelude + rewrite.text, LoweringMode::bruno);
  // Positions are told against the script as written: the prelude comes off.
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
  return {std::move(lowered.text), std::move(lowered.diagnostics), std::move(lowered.line_origins),
          lowered.parsed};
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
