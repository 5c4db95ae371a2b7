#pragma once

#include "base/error.h"
#include "domain/documents/envelope.h"
#include "domain/records/stored_response.h"

#include <string>
#include <string_view>

namespace selvor {

// The members of a response document; the envelope is not checked.
JsonResult<StoredResponse> read_stored_response_document(std::string_view text);
// The envelope checked too.
DocumentResult<StoredResponse> read_stored_response(std::string_view text);
DocumentResult<ResponseRefs> read_response_refs(std::string_view text);

// The reference must name a "deflate" body by a 64-digit lower-case digest, and its path must
// be the one derived from that digest: a stored path is never trusted to point anywhere else.
std::optional<DocumentError> check_blob_reference(const BlobReference &blob);

// Inflates a body file read back and checks it against its reference. Inflation stops past
// `size_bytes`, so a crafted file cannot swell without bound.
std::expected<std::string, Error> check_response_blob(const BlobReference &blob,
                                                      std::string_view file_bytes);

// Raw DEFLATE at the default level: what a new blob file holds.
std::string deflate_body(std::string_view body);

// A reference for a new body: digest, size, media type, "deflate" and the derived path.
BlobReference blob_reference_for(std::string_view body, std::string media_type);

} // namespace selvor
