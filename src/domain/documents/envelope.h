#pragma once

#include "domain/json/fields.h"
#include "domain/records/document_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace selvor {

inline constexpr std::string_view kind_profile = "selvor-profile";
inline constexpr std::string_view kind_settings = "selvor-settings";
inline constexpr std::string_view kind_ui = "selvor-ui";
inline constexpr std::string_view kind_session = "selvor-session";
inline constexpr std::string_view kind_local_session = "selvor-local-session";
inline constexpr std::string_view kind_workspace = "selvor-workspace";
inline constexpr std::string_view kind_response = "selvor-response";
inline constexpr std::string_view kind_response_refs = "selvor-response-refs";
inline constexpr std::uint32_t current_schema_version = 1;

// Exactly the expected kind and version 1 pass.
std::optional<DocumentError> check_document_header(std::string_view actual_kind,
                                                   std::string_view expected_kind,
                                                   std::uint32_t schema_version);

// Why a stored document could not be used: the JSON reader's error or the envelope check's.
struct DocumentFailure {
  std::variant<JsonError, DocumentError> cause;

  std::string text() const;
  bool operator==(const DocumentFailure &) const = default;
};

template <class T> using DocumentResult = std::expected<T, DocumentFailure>;

// The envelope alone, when the text is an object whose `kind` and `schema_version` read; so a
// document of another kind or a newer version is refused as such even when its other members
// no longer fit this reader.
std::optional<DocumentError> precheck_envelope(std::string_view text, std::string_view kind);

// Reads a whole stored document: envelope, members, only white space after the value.
template <class T>
DocumentResult<T> read_stored_document(std::string_view text, std::string_view kind) {
  if (auto early = precheck_envelope(text, kind))
    return std::unexpected(DocumentFailure{*early});
  JsonReader reader(text);
  T document{};
  if (auto read = read_into(reader, document); !read)
    return std::unexpected(DocumentFailure{read.error()});
  if (auto end = reader.finish(); !end)
    return std::unexpected(DocumentFailure{end.error()});
  if (auto header = check_document_header(document.kind, kind, document.schema_version))
    return std::unexpected(DocumentFailure{*header});
  return document;
}

// Pretty, members in declared order, one line feed after the closing brace.
template <class T> std::string write_stored_document(const T &document) {
  JsonWriter w(JsonLayout::pretty);
  write_value(w, document);
  return w.take() + "\n";
}

} // namespace selvor
