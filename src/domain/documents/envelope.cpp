/*
 * Decides whether a stored document has the expected kind and schema version. precheck_envelope
 * reads only until it has both members, in whichever order they come, and passes them to
 * check_document_header. read_stored_document runs that first, then checks the header again on the
 * fully read document.
 */
#include "domain/documents/envelope.h"

namespace selvor {

std::optional<DocumentError> check_document_header(std::string_view actual_kind,
                                                   std::string_view expected_kind,
                                                   std::uint32_t schema_version) {
  // Kind comes before version, so a foreign document is reported as such whatever its version.
  // With the right kind, 1 passes, 0 is invalid and 2 is unsupported.
  if (actual_kind != expected_kind)
    return DocumentError::wrong_kind(std::string(expected_kind), std::string(actual_kind));
  if (schema_version == current_schema_version)
    return std::nullopt;
  if (schema_version == 0)
    return DocumentError::invalid_version(std::string(actual_kind));
  return DocumentError::unsupported_version(std::string(actual_kind), schema_version);
}

std::string DocumentFailure::text() const {
  if (const auto *json = std::get_if<JsonError>(&cause))
    return json->text();
  return std::get<DocumentError>(cause).text();
}

std::optional<DocumentError> precheck_envelope(std::string_view text, std::string_view kind) {
  JsonReader reader(text);
  // An empty result here means no verdict, not a valid document: the full read that follows
  // reports the JSON error.
  if (!reader.begin_object())
    return std::nullopt;
  std::optional<std::string> found_kind;
  std::optional<std::uint32_t> version;
  for (;;) {
    auto key = reader.next_key();
    if (!key || !*key)
      break;
    if (**key == "kind" && !found_kind) {
      auto value = reader.read_string();
      if (!value)
        return std::nullopt;
      found_kind = std::move(*value);
    } else if (**key == "schema_version" && !version) {
      std::uint32_t v = 0;
      if (!read_into(reader, v))
        return std::nullopt;
      version = v;
    } else if (!reader.skip_value()) {
      break;
    }
    if (found_kind && version)
      return check_document_header(*found_kind, kind, *version);
  }
  return std::nullopt;
}

} // namespace selvor
