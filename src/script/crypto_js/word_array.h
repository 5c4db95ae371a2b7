#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// CryptoJS's WordArray: bytes and the count of them that are significant. Its text is the
// bytes in lower-case hexadecimal.
class WordArray final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x576f726441727201ull;
  static constexpr std::string_view type_name = "selvor::script::crypto_js::WordArray";
  explicit WordArray(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<WordArray>(bytes);
  }
  std::vector<std::uint8_t> bytes;
};

const WordArray *as_word_array(const scrivel::Dynamic &v) noexcept;
std::string word_array_hex(const WordArray &w);
// Each byte of `bytes` from CryptoJS's words (an array of numbers cut to 32 bits, anything
// else 0), most significant byte first; bytes past the last word become 0.
void bytes_from_words(std::vector<std::uint8_t> &bytes, const scrivel::Dynamic &words);

} // namespace selvor::script
