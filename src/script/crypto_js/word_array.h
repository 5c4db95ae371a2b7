#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// CryptoJS's WordArray: the bytes its words hold and the count of them that are significant.
// Its text is the significant bytes in lower-case hexadecimal. As a JavaScript object, a copy
// of the script value is another handle to the same word array.
class WordArray final : public scrivel::HostValue {
public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr scrivel::TypeId type_id = 0x576f726441727201ull;
  static constexpr std::string_view type_name = "selvor::domain::script::crypto_js::WordArray";
  // All of `bytes` significant.
  explicit WordArray(Bytes bytes);
  // The script's words (an array, shared with the script) and the significant byte count.
  WordArray(const scrivel::Dynamic &words, std::size_t sig_bytes);
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<WordArray>(*this);
  }

  // The significant bytes; bytes past the words are 0.
  Bytes bytes() const;
  std::size_t sig_bytes() const noexcept { return state_->sig; }
  // A shortened count keeps the words, so growing it again shows their bytes.
  void set_sig_bytes(std::size_t n) noexcept { state_->sig = n; }
  // The words as a shared array, so that changes through it reach this word array.
  scrivel::Dynamic words() const;
  void set_words(const scrivel::Dynamic &words);
  // Drops the bytes past the significant ones.
  void clamp();
  // As CryptoJS: drops the bytes past sigBytes, then takes the other's significant bytes.
  void concat(const WordArray &other);
  // A word array of its own with a copy of the words.
  WordArray copy() const;

private:
  struct State {
    // The bytes the words hold, until a script reaches the words; then `words` holds them.
    Bytes held;
    scrivel::Dynamic words;
    std::size_t sig = 0;
  };
  std::shared_ptr<State> state_;
};

const WordArray *as_word_array(const scrivel::Dynamic &v) noexcept;
std::string word_array_hex(const WordArray &w);

} // namespace selvor::script
