/*
 * Builds the key by which a request names an inherited script it skips, and cuts code down for a
 * preview.
 */
#include "features/request/panels/shared_scripts.h"

#include "domain/records/enum_text.h"

namespace selvor::panels {

std::string shared_script_skip_key(const std::optional<std::string> &folder_id, ScriptKind kind) {
  return folder_id.value_or("collection") + "|" + std::string(enum_text(kind));
}

// The views point into `code`, which must outlive them. A final line break adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> script_preview_lines(std::string_view code) {
  std::vector<std::string_view> lines;
  while (!code.empty() && lines.size() < 6) {
    const auto end = code.find('\n');
    std::string_view line = code.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    code.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace selvor::panels
