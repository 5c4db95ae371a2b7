#pragma once

#include <cstdint>
#include <string>

namespace selvor {

// Why a stored document, an id, a portable path or an overlay entry could not be used.
struct DocumentError {
  enum class Variant : std::uint8_t {
    WrongKind,
    UnsupportedVersion,
    InvalidVersion,
    InvalidId,
    DuplicateId,
    InvalidPath,
    InvalidOverlayField
  };

  Variant variant = Variant::InvalidId;
  // WrongKind: the kind asked for; UnsupportedVersion, InvalidVersion: the kind found;
  // DuplicateId, InvalidPath, InvalidOverlayField: the id, path or field path.
  std::string first;
  // WrongKind: the kind found.
  std::string actual;
  std::uint32_t version = 0;

  static DocumentError wrong_kind(std::string expected, std::string actual);
  static DocumentError unsupported_version(std::string kind, std::uint32_t version);
  static DocumentError invalid_version(std::string kind);
  static DocumentError invalid_id();
  static DocumentError duplicate_id(std::string id);
  static DocumentError invalid_path(std::string path);
  static DocumentError invalid_overlay_field(std::string field_path);

  // The one line shown to the user, without a final full stop.
  std::string text() const;
  // For logs: the variant's name and its values in record notation.
  std::string debug_text() const;

  bool operator==(const DocumentError &) const = default;
};

using StoredDocumentError = DocumentError;

} // namespace selvor
