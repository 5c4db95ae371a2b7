#pragma once

#include "script/chai/chai_runtime.h"
#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <string_view>
#include <vector>

// What the groups of chai's words share: the assertion a word is read on, the outcome check
// and the table the words are registered in.
namespace selvor::script::chai_words {

const Assertion &receiver(scrivel::CallArgs a);
scrivel::NativeResult give(Assertion a);
// The outcome check every assertion ends in: none when it holds, else chai's AssertionError
// with #{this}, #{act} and #{exp} filled in.
scrivel::EvalErrorPtr check(const Assertion &a, bool outcome, std::string_view positive,
                            std::string_view negated, const scrivel::Dynamic *expected = nullptr,
                            const scrivel::Dynamic *actual = nullptr);
// The check, then the assertion again for the chain to go on.
scrivel::NativeResult finish(const Assertion &a, bool outcome, std::string_view positive,
                             std::string_view negated, const scrivel::Dynamic *expected = nullptr,
                             const scrivel::Dynamic *actual = nullptr);

// Registers words (getters) and methods of the chain, in order.
class WordTable {
public:
  explicit WordTable(std::vector<scrivel::NativeFnDesc> &rows) : rows_(rows) {}
  void word(std::string_view w, scrivel::NativeFn f);
  void method(std::string_view name, scrivel::NativeFn f, std::uint8_t min_args,
              std::uint8_t max_args);

private:
  std::vector<scrivel::NativeFnDesc> &rows_;
};

// Postman's response words: status, statusCode, header, json, body, responseTime...
void add_response_words(WordTable &table);

} // namespace selvor::script::chai_words
