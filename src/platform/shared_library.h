#pragma once

#include "base/error.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor::platform {

// A system library opened when first needed, so that a start which never calls it neither maps
// it nor binds its symbols. It stays open for the life of the program: the functions taken
// from it may be called from any thread at any time.
class SharedLibrary {
public:
  // `file` is the library's versioned name ("libarchive.so.13"); `purpose` completes "it is
  // needed ..." in the message the user reads when it cannot be opened ("to read archives").
  static std::expected<SharedLibrary, Error> open(std::string_view file, std::string_view purpose);

  // The address of the function `name` in the library or in the libraries it loaded.
  std::expected<void *, Error> find(const char *name) const;

  // Points `slot` at the function `name`, which has the type of `slot`.
  template <class Function>
  std::expected<void, Error> bind(Function *&slot, const char *name) const {
    auto address = find(name);
    if (!address)
      return std::unexpected(std::move(address.error()));
    slot = reinterpret_cast<Function *>(*address);
    return {};
  }

  const std::string &file() const { return file_; }

private:
  SharedLibrary(void *handle, std::string file, std::string purpose)
      : handle_(handle), file_(std::move(file)), purpose_(std::move(purpose)) {}
  void *handle_;
  std::string file_;
  std::string purpose_;
};

} // namespace selvor::platform
