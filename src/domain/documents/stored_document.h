#pragma once

#include "base/error.h"
#include "domain/documents/envelope.h"

#include <string>
#include <string_view>

namespace selvor {

// Reads a text as the stored document its `kind` names and writes it back in its own form.
// The error is the reader's or the envelope check's text.
std::expected<std::string, Error> rewrite_stored_document(std::string_view text);

} // namespace selvor
