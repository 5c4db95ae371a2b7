#pragma once

#include "script/crypto_js/word_array.h"
#include "scrivel/func/native_fn.h"

#include <optional>
#include <span>

namespace selvor::script {

// CryptoJS's CipherParams: what an encryption gives. It keeps its mode and padding too, so
// that decrypting it with its own parameters gives the message back.
class CipherParams final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x4369706865725001ull;
  static constexpr std::string_view type_name = "selvor::domain::script::crypto_js::CipherParams";
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<CipherParams>(*this);
  }
  std::vector<std::uint8_t> ciphertext, key;
  std::optional<std::vector<std::uint8_t>> iv, salt;
  std::string mode, padding;
};

const CipherParams *as_cipher_params(const scrivel::Dynamic &v) noexcept;
// "Salted__", salt and ciphertext in standard Base64, or the ciphertext alone.
std::string cipher_params_text(const CipherParams &p);

// crypto_hash, crypto_hmac, crypto_pbkdf2, the encoders, the ciphers and the members of
// WordArray and CipherParams. Digests and block ciphers are OpenSSL's.
std::span<const scrivel::NativeFnDesc> crypto_js_functions();

} // namespace selvor::script
