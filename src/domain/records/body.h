#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace selvor {

// One row of name-value pairs: query, path, header and form rows.
struct KeyValue {
  std::string key;
  std::string value;
  std::string description;
  bool enabled = true;

  bool operator==(const KeyValue &) const = default;
};

enum class MultipartKind : std::uint8_t { text, file };
SELVOR_ENUM_TEXTS(MultipartKind, "text", "file");

// One part of a multipart-form body; a file part's value is the path of the file sent.
struct MultipartParam {
  std::string key;
  std::string value;
  MultipartKind kind = MultipartKind::text;
  std::string content_type;
  std::string description;
  bool enabled = true;

  bool operator==(const MultipartParam &) const = default;
};

struct GraphQlBody {
  std::string query;
  // Kept as typed; parsed only when the body is built.
  std::string variables;

  bool operator==(const GraphQlBody &) const = default;
};

enum class BodyMode : std::uint8_t { raw, form_url_encoded, multipart_form, graph_ql, binary_file };
SELVOR_ENUM_TEXTS(BodyMode, "raw", "form-url-encoded", "multipart-form", "graph-ql", "binary-file");

enum class RawFormat : std::uint8_t { text, json, xml, sparql };
SELVOR_ENUM_TEXTS(RawFormat, "text", "json", "xml", "sparql");

// The media type a raw body is sent with unless a Content-Type row sets one; empty for text.
constexpr std::string_view raw_format_media_type(RawFormat format) {
  switch (format) {
  case RawFormat::json:
    return "application/json";
  case RawFormat::xml:
    return "application/xml";
  case RawFormat::sparql:
    return "application/sparql-query";
  case RawFormat::text:
    break;
  }
  return {};
}

} // namespace selvor
