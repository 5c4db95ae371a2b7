#include "script/translate/postman/script_tree.h"

#include "domain/text/ascii.h"
#include "script/translate/lowering/prepare_script.h"
#include "script/translate/postman/rewrite_script.h"

#include <algorithm>

namespace selvor::postman_script {
namespace {

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

void convert(std::vector<RuntimeScript> &scripts, ScriptSyntax target, std::uint64_t &converted,
             std::uint64_t &kept) {
  for (RuntimeScript &script : scripts) {
    if (script.syntax == target || script.syntax == ScriptSyntax::scrivel || blank(script.code))
      continue;
    (rewrite_postman_script(script, target) ? converted : kept) += 1;
  }
}

void walk(std::vector<CollectionNode> &nodes, ScriptSyntax target, std::uint64_t &converted,
          std::uint64_t &kept) {
  for (CollectionNode &node : nodes) {
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      convert(folder->runtime.scripts, target, converted, kept);
      walk(folder->children, target, converted, kept);
    } else {
      convert(std::get<RequestItem>(node).request.runtime.scripts, target, converted, kept);
    }
  }
}

} // namespace

std::pair<std::uint64_t, std::uint64_t>
count_script_translation_results(std::vector<CollectionNode> &nodes, ScriptSyntax target) {
  std::uint64_t converted = 0;
  std::uint64_t kept = 0;
  walk(nodes, target, converted, kept);
  return {converted, kept};
}

TranslatedEvents translate_postman_events(const std::vector<PostmanEvent> &events) {
  TranslatedEvents out;
  for (const PostmanEvent &event : events) {
    if (blank(event.script))
      continue;
    const bruno_script::PreparedScript prepared =
        bruno_script::prepare_script_text(ScriptSyntax::postman, event.script);
    out.diagnostics.insert(out.diagnostics.end(), prepared.diagnostics.begin(),
                           prepared.diagnostics.end());
    std::uint64_t marked = 0;
    std::size_t at = 0;
    while (at < prepared.text.size()) {
      std::size_t end = prepared.text.find('\n', at);
      if (end == std::string::npos)
        end = prepared.text.size();
      if (std::string_view(prepared.text).substr(at, end - at).find("TODO (script)") !=
          std::string_view::npos)
        ++marked;
      at = end + 1;
    }
    out.attention_count += prepared.diagnostics.size() + marked;
    const std::string listen = ascii_lower(trim_ascii(event.listen, " \t\r\n"));
    RuntimeScript script;
    script.kind = listen == "pre-request" || listen == "prerequest" ? ScriptKind::before_request
                                                                    : ScriptKind::tests;
    script.syntax = ScriptSyntax::postman;
    script.code = event.script;
    out.runtime.scripts.push_back(std::move(script));
    ++out.script_count;
  }
  return out;
}

} // namespace selvor::postman_script
