/*
 * Builds one filled-in key-value or multipart row in a single call, so that tests can list their
 * rows inline; a key-value row is enabled and a multipart row has no type unless told otherwise.
 */
#pragma once

#include "domain/records/request.h"

#include <string>

namespace selvor::testing {

inline KeyValue row(std::string key, std::string value, bool enabled = true) {
  KeyValue kv;
  kv.key = std::move(key);
  kv.value = std::move(value);
  kv.enabled = enabled;
  return kv;
}

inline MultipartParam part(std::string key, std::string value, MultipartKind kind,
                           std::string type = {}) {
  MultipartParam p;
  p.key = std::move(key);
  p.value = std::move(value);
  p.kind = kind;
  p.content_type = std::move(type);
  return p;
}

} // namespace selvor::testing
