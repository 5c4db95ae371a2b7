#pragma once

#include "base/error.h"
#include "platform/shared_library.h"

#include <string_view>

namespace selvor::crypto {

inline constexpr std::string_view crypto_library_file = "libcrypto.so.3";

// The system's crypto library (digests, HMAC, RSA signatures, block ciphers), opened by the first
// call that needs it rather than at start. The program could not start at all without it when it
// was linked, so a library that cannot be opened, or lacks a call, ends the process with the
// loader's message: a digest has no other answer to give.
const platform::SharedLibrary &crypto_library();

// Prints the message and ends the process, without the crash report an abort would make.
[[noreturn]] void stop_without_crypto(const Error &error);

// Points `slot` at the call `name` of the crypto library, or ends the process as above.
template <class Function> void bind_crypto_call(Function *&slot, const char *name) {
  if (auto bound = crypto_library().bind(slot, name); !bound)
    stop_without_crypto(bound.error());
}

} // namespace selvor::crypto
