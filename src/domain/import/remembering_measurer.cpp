/*
 * Caches a measurer's answers in a map owned by the returned function, keyed by syntax and text
 * together.
 */
#include "domain/import/remembering_measurer.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace selvor::importing {

ScriptMeasurer remembering_measurer(ScriptMeasurer measurer) {
  if (!measurer)
    return measurer;
  // Shared, so copies of the returned function fill and read one cache.
  auto seen = std::make_shared<std::unordered_map<std::string, ScriptMeasure>>();
  return [measurer = std::move(measurer), seen](ScriptSyntax syntax, std::string_view text) {
    std::string key(1, static_cast<char>(syntax));
    key += text;
    if (auto found = seen->find(key); found != seen->end())
      return found->second;
    ScriptMeasure measured = measurer(syntax, text);
    seen->emplace(std::move(key), measured);
    return measured;
  };
}

} // namespace selvor::importing
