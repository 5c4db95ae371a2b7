#pragma once

#include "base/error.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

// The YAML files the storage writes in the system's own forms. Each text is one document
// followed by one line feed; an emitter error is the error text.
namespace selvor::persistence {

// opencollection.yml and folder.yml of a collection kept in the profile: info, variables (when
// any), runtime (when not empty) and extensions.selvor with id and order.
std::expected<std::string, Error> managed_scope_text(std::string_view name,
                                                     const std::vector<EnvVar> &rows,
                                                     const RequestRuntime &runtime,
                                                     std::string_view id, std::int64_t order);

// An environment file of the profile: name, variables (always) and extensions.selvor.
std::expected<std::string, Error> managed_environment_text(std::string_view name,
                                                           const std::vector<EnvVar> &rows,
                                                           std::string_view id, std::int64_t order);

// A linked environment file or its local override: name and variables (always), each row
// stating only what differs from a missing key, its items `offset` spaces in from their key
// (the folder's other files' style).
std::expected<std::string, Error> environment_file_text(std::string_view name,
                                                        const std::vector<EnvVar> &rows,
                                                        std::size_t offset = 0);

} // namespace selvor::persistence
