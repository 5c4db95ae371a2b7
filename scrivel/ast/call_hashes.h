#pragma once

#include "scrivel/ast/ident.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace scrivel {

// Hashes of a call, computed once when the tree is built.
struct CallHashes {
  // Absent for calls that can only reach native functions (operators).
  std::uint64_t script = 0;
  bool has_script = false;
  std::uint64_t native = 0;

  static CallHashes from_all(std::uint64_t hash) { return {hash, true, hash}; }
  static CallHashes from_native(std::uint64_t hash) { return {0, false, hash}; }
  bool is_native_only() const { return !has_script; }
};

// The call hash of (namespace path, name, argument count): the byte 'F', each segment after
// the first as text, the number of segments, the name as text, the argument count.
std::uint64_t function_call_hash(std::span<const std::string_view> path, std::string_view name,
                                 std::size_t num_args);
std::uint64_t function_call_hash(std::string_view name, std::size_t num_args);
std::uint64_t function_call_hash(const Namespace &ns, std::string_view name, std::size_t num_args);

} // namespace scrivel
