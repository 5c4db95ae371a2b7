#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::postman_script {

struct SourceEdit {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string replacement;
};

// Applies edits in the order given (the passes sort them last first); an empty edit or one past
// the end of the text is skipped.
std::string apply_source_edits(std::string_view text, const std::vector<SourceEdit> &edits);

// Variables bound to a part of pm are replaced by the pm path, their declarations removed.
std::string expand_postman_aliases(std::string_view text);
// responseBody, responseHeaders, responseTime and responseCode as calls on res.
std::string rewrite_legacy_response_globals(std::string_view text);
// pm.request.headers.add and upsert as req.setHeader.
std::string rewrite_header_mutations(std::string_view text);

} // namespace selvor::postman_script
