/*
 * Feeds a call's namespace, name and argument count to a KeyedHasher; the overloads must feed the
 * same input in the same order, or one call would hash differently by route.
 */
#include "scrivel/ast/call_hashes.h"

#include "scrivel/types/keyed_hasher.h"

namespace scrivel {

std::uint64_t function_call_hash(std::span<const std::string_view> path, std::string_view name,
                                 std::size_t num_args) {
  KeyedHasher h;
  h.update('F');
  // Path {a, b} feeds b and then 2, so the first segment counts but its name does not.
  for (std::size_t i = 1; i < path.size(); ++i)
    h.write_text(path[i]);
  h.update(path.size());
  h.write_text(name);
  h.update(num_args);
  return h.finish();
}

std::uint64_t function_call_hash(std::string_view name, std::size_t num_args) {
  return function_call_hash(std::span<const std::string_view>(), name, num_args);
}

std::uint64_t function_call_hash(const Namespace &ns, std::string_view name, std::size_t num_args) {
  KeyedHasher h;
  h.update('F');
  for (std::size_t i = 1; i < ns.path.size(); ++i)
    h.write_text(ns.path[i].name);
  h.update(ns.path.size());
  h.write_text(name);
  h.update(num_args);
  return h.finish();
}

} // namespace scrivel
