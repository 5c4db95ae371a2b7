#pragma once

#include "domain/opencollection/oc_records.h"
#include "domain/records/auth.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::opencollection {

// The authentication of a request, folder or collection from its `auth` block, over the
// parent's: "inherit" copies the parent; no block, or any other text, is no authentication.
AuthState auth_from_block(const std::optional<OcAuth> &block, const AuthState &parent);

// The `auth` mapping a request file is written with; nothing for no authentication.
std::optional<YamlNode> auth_block_from_state(const AuthState &auth);

// The authentication a request inherits from the collection file and the folder files on the
// way down to it, given as texts, outermost first; texts that do not read are passed over.
AuthState inherited_auth_from_files(const std::vector<std::string> &texts);

// A copy without the obtained OAuth 2.0 token.
AuthState auth_without_token(const AuthState &auth);

} // namespace selvor::opencollection
