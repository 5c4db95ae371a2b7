#pragma once

#include <string>
#include <vector>

namespace selvor::postman_script {

struct ReplacementRule {
  std::string pattern;
  // "$1" and "${1}" insert groups.
  std::string replacement;
};

// The Postman-to-Bruno rows, in the order they apply (183 rows).
const std::vector<ReplacementRule> &postman_to_bruno_rules();

} // namespace selvor::postman_script
