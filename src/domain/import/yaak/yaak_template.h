#pragma once

#include "domain/import/import_result.h"
#include "domain/import/yaak/yaak_crypto.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// One per workspace being imported: what its texts' template expressions turned into.
struct YaakTemplateContext {
  // Names of the expressions left as written, each once, in the order first met.
  std::vector<std::string> unresolved;
  std::uint64_t decrypted = 0;
  std::uint64_t failed = 0;
  std::optional<YaakWorkspaceKey> key;
  // A decrypted value never stands in a request's texts, which are saved in the collection
  // folder: it goes to a secret collection variable, and its placeholder to the text.
  std::vector<EnvVar> secrets;
};

// Yaak's "${[ ... ]}" expressions as double-brace placeholders, literals and opened values.
std::string convert_yaak_template(std::string_view text, YaakTemplateContext &context);
// The same for a variable's value, which keeps an opened value in place (the row is then
// marked secret).
std::string convert_yaak_variable_value(std::string_view text, YaakTemplateContext &context);

// The report lines of a workspace's conversions, under the collection's name.
void report_yaak_template(const YaakTemplateContext &context, std::string_view subject,
                          ImportResult &result);

} // namespace selvor::importing
