#include "domain/crypto/crypto_library.h"

#include <cstdio>
#include <cstdlib>

namespace selvor::crypto {

void stop_without_crypto(const Error &error) {
  std::fprintf(stderr, "selvor: %s\n", error.message.c_str());
  // Other threads may be running: no exit handlers, no static destructors under them.
  std::_Exit(EXIT_FAILURE);
}

const platform::SharedLibrary &crypto_library() {
  static const std::expected<platform::SharedLibrary, Error> library =
      platform::SharedLibrary::open(crypto_library_file, "for digests, signatures and ciphers");
  if (!library)
    stop_without_crypto(library.error());
  return *library;
}

} // namespace selvor::crypto
