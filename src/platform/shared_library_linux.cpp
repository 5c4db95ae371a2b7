/*
 * Opens system libraries with dlopen and looks up functions with dlsym, turning loader failures
 * into messages that name the library and its purpose. The handle is never closed here, so copies
 * of the object can share it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

namespace selvor::platform {
namespace {

std::string loader_message() {
  const char *text = dlerror();
  return text ? std::string(text) : std::string("unknown reason");
}

} // namespace

std::expected<SharedLibrary, Error> SharedLibrary::open(std::string_view file,
                                                        std::string_view purpose) {
  std::string name(file);
  // Only a bare name: the loader then searches the system's library folders, never the
  // working folder or a path that came from elsewhere.
  if (name.empty() || name.find('/') != std::string::npos)
    return std::unexpected(Error(fmt::format("\"{}\" is not the name of a system library", name)));
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the open and
  // not a later call; RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
  // afterwards.
  void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return std::unexpected(
        Error(fmt::format("The system library {} is needed {}, but it could not be loaded: {}",
                          name, purpose, loader_message())));
  return SharedLibrary(handle, std::move(name), std::string(purpose));
}

std::expected<void *, Error> SharedLibrary::find(const char *name) const {
  // Clears an older error, so that the message read after a failed dlsym belongs to this lookup.
  dlerror();
  void *address = dlsym(handle_, name);
  if (!address)
    return std::unexpected(Error(
        fmt::format("The system library {} is needed {}, but it has no {} (it may be too old): {}",
                    file_, purpose_, name, loader_message())));
  return address;
}

} // namespace selvor::platform
