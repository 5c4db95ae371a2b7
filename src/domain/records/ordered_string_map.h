#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace selvor {

// Name to text, in insertion order: setting an existing name replaces its value in place,
// a new name goes last. Lookups are by exact name.
class OrderedStringMap {
public:
  using Entry = std::pair<std::string, std::string>;

  void set(std::string_view name, std::string value);
  const std::string *find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  const std::vector<Entry> &entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  bool operator==(const OrderedStringMap &other) const { return entries_ == other.entries_; }

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

} // namespace selvor
