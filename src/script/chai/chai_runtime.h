#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <optional>
#include <span>
#include <string>

namespace selvor::script {

// One expectation of chai's expect style: the value under test, the user's message and the
// flags the chain's words set. Every word gives a new value; none changes the one it is read on.
class Assertion final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x4173736572740001ull;
  static constexpr std::string_view type_name = "selvor::domain::script::chai_runtime::Assertion";
  enum Flag : std::uint16_t {
    negate = 1,
    deep = 2,
    nested = 4,
    own = 8,
    ordered = 16,
    any = 32,
    all = 64,
    contains = 128,
    length = 256,
    // Set by `itself`: respondTo reads a function's own members, not its prototype's.
    itself = 512,
  };

  // What the last change, increase or decrease measured, for `by`.
  struct ChangeRecord {
    std::string description;
    scrivel::Dynamic initial, final_value;
    std::string kind;
  };

  scrivel::Dynamic subject;
  std::optional<std::string> message;
  std::uint16_t flags = 0;
  // A JavaScript script's failure is an AssertionError object (name, message, showDiff, actual,
  // expected) that a catch can read; a Scrivel script's is its text.
  bool error_object = false;
  std::optional<ChangeRecord> change;

  bool has(Flag f) const noexcept { return (flags & f) != 0; }
  Assertion copy() const;
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override;
};

scrivel::Dynamic new_assertion(scrivel::Dynamic subject);
// JavaScript's deep equality as chai's eql sees it: 0 and -0 differ, NaN equals NaN.
bool chai_deep_equal(const scrivel::Dynamic &a, const scrivel::Dynamic &b);

// The value at a property name, or at a nested path ("a.b[1].c") when nested is set; none
// when it does not resolve.
std::optional<scrivel::Dynamic> chai_path_value(const scrivel::CallContext &ctx,
                                                const scrivel::Dynamic &value,
                                                std::string_view path, bool nested);
// chai's members: one-to-one unless ordered; contains allows actual to hold more.
bool chai_members_match(const scrivel::Array &expected, const scrivel::Array &actual, bool contains,
                        bool ordered, bool deep);
bool chai_is_regexp(const scrivel::Dynamic &v);

// chai_expect, chai_fail and every word of the chain, Postman's response words included.
std::span<const scrivel::NativeFnDesc> chai_functions();

} // namespace selvor::script
