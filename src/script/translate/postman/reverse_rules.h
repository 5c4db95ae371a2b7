#pragma once

#include "script/translate/postman/replacement_table.h"

#include <vector>

namespace selvor::postman_script {

// Bruno-to-Postman rules read backwards from the Postman-to-Bruno rows whose pattern is a plain
// pm. literal, longest Bruno text first (131 rules).
const std::vector<ReplacementRule> &derived_bruno_to_postman_rules();

// The fixed Bruno-to-Postman rules applied after the derived ones (27 rules).
const std::vector<ReplacementRule> &bruno_to_postman_rules();

} // namespace selvor::postman_script
