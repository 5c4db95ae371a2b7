#pragma once

#include "domain/import/import_result.h"
#include "domain/json/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// What one workspace's texts left unconverted, and where.
struct TemplateTagNotes {
  // The item being converted: its path of names joined with " / ".
  std::string location;
  // The note of each unconverted tag and the places it was met, each once, in order met.
  std::map<std::string, std::vector<std::string>> tags;
  // Folders and requests whose scripts were not imported.
  std::uint64_t script_count = 0;
};

// Insomnia's "{{ _.name }}" variables and the "{% now %}" and "{% uuid %}" tags in the
// placeholder syntax; every other tag stays as written and is noted.
std::string convert_insomnia_templates(std::string_view text, TemplateTagNotes &notes);
// One line naming the tags left as written; nothing when there were none.
void report_unresolved_template_tags(const TemplateTagNotes &notes, std::string_view subject,
                                     ImportResult &result);

// The arguments of a tag, split at each ",", trimmed and stripped of quotes.
std::vector<std::string> template_arguments(std::string_view text);

// "metaSortKey", else "meta"."sortKey", else 0.
double insomnia_sort_key(const JsonValue &resource);
bool insomnia_sort_less(const JsonValue &a, const JsonValue &b);

struct InsomniaListedWorkspace {
  std::string name;
  std::optional<std::string> project;
};
// Workspaces without a project first, then by project name, then by name in lower case.
bool insomnia_workspace_less(const InsomniaListedWorkspace &a, const InsomniaListedWorkspace &b);

} // namespace selvor::importing
