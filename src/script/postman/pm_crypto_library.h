#pragma once

#include "script/postman/pm_object.h"

#include <span>

namespace selvor::script::postman {

// CryptoJS as a value (the legacy global, or what require("crypto-js") gives): lib.WordArray,
// enc, mode, pad, the hashes and the ciphers, each calling the crypto functions the lowered
// chains call. `legacy` notes each use of the deprecated global; `postman` gives PBKDF2 the
// defaults of the library version Postman's sandbox bundles.
Dynamic crypto_library_value(bool legacy, bool postman);
// crypto_js_library(postman) and the method names of the objects above.
std::span<const scrivel::NativeFnDesc> pm_crypto_library_functions();

} // namespace selvor::script::postman
