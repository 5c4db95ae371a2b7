#include "domain/records/document_error.h"

#include <fmt/format.h>

#include <utility>

namespace selvor {

DocumentError DocumentError::wrong_kind(std::string expected, std::string actual) {
  return {Variant::WrongKind, std::move(expected), std::move(actual), 0};
}
DocumentError DocumentError::unsupported_version(std::string kind, std::uint32_t version) {
  return {Variant::UnsupportedVersion, std::move(kind), {}, version};
}
DocumentError DocumentError::invalid_version(std::string kind) {
  return {Variant::InvalidVersion, std::move(kind), {}, 0};
}
DocumentError DocumentError::invalid_id() { return {Variant::InvalidId, {}, {}, 0}; }
DocumentError DocumentError::duplicate_id(std::string id) {
  return {Variant::DuplicateId, std::move(id), {}, 0};
}
DocumentError DocumentError::invalid_path(std::string path) {
  return {Variant::InvalidPath, std::move(path), {}, 0};
}
DocumentError DocumentError::invalid_overlay_field(std::string field_path) {
  return {Variant::InvalidOverlayField, std::move(field_path), {}, 0};
}

std::string DocumentError::text() const {
  switch (variant) {
  case Variant::WrongKind:
    return fmt::format("expected document kind {}, got {}", first, actual);
  case Variant::UnsupportedVersion:
    return fmt::format("unsupported schema version {} for {}", version, first);
  case Variant::InvalidVersion:
    return fmt::format("invalid schema version for {}", first);
  case Variant::InvalidId:
    return "document ID must not be empty";
  case Variant::DuplicateId:
    return fmt::format("duplicate document ID: {}", first);
  case Variant::InvalidPath:
    return fmt::format("invalid portable path: {}", first);
  case Variant::InvalidOverlayField:
    return fmt::format("unknown or invalid overlay field: {}", first);
  }
  return {};
}

std::string DocumentError::debug_text() const {
  switch (variant) {
  case Variant::WrongKind:
    return fmt::format("WrongKind {{ expected: \"{}\", actual: \"{}\" }}", first, actual);
  case Variant::UnsupportedVersion:
    return fmt::format("UnsupportedVersion {{ kind: \"{}\", version: {} }}", first, version);
  case Variant::InvalidVersion:
    return fmt::format("InvalidVersion {{ kind: \"{}\" }}", first);
  case Variant::InvalidId:
    return "InvalidId";
  case Variant::DuplicateId:
    return fmt::format("DuplicateId(\"{}\")", first);
  case Variant::InvalidPath:
    return fmt::format("InvalidPath(\"{}\")", first);
  case Variant::InvalidOverlayField:
    return fmt::format("InvalidOverlayField(\"{}\")", first);
  }
  return {};
}

} // namespace selvor
