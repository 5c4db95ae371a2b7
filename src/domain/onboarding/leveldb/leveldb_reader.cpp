#include "base/read_file.h"
#include "domain/onboarding/discover.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t file_limit = 67'108'864;
constexpr std::size_t snappy_limit = 67'108'864;
constexpr std::size_t log_block = 32'768;
constexpr std::size_t log_header = 7;
constexpr std::size_t footer_size = 48;
constexpr std::uint64_t table_magic = 0xdb4775248b80fb57ULL;
constexpr std::size_t depth_limit = 64;
constexpr std::uint64_t array_limit = 1'048'576;
constexpr std::size_t reserve_limit = 1'024;

std::optional<std::uint64_t> read_varint(std::string_view bytes, std::size_t &position) {
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (position >= bytes.size())
      return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes[position++]);
    if (i == 9) {
      if (byte & 0x80)
        return std::nullopt;
      return value | (static_cast<std::uint64_t>(byte & 1) << 63);
    }
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if (!(byte & 0x80))
      return value;
  }
  return std::nullopt;
}

std::uint32_t little32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint64_t little64(std::string_view bytes, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

std::optional<std::string> read_block(std::string_view file, std::uint64_t offset,
                                      std::uint64_t size) {
  if (offset > std::numeric_limits<std::uint64_t>::max() - size || offset + size >= file.size())
    return std::nullopt;
  const auto data = file.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
  switch (file[static_cast<std::size_t>(offset + size)]) {
  case 0:
    return std::string(data);
  case 1:
    return snappy_decompress(data);
  default:
    return std::nullopt;
  }
}

std::string latin1_to_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes)
    append_utf8(out, c);
  return out;
}

std::string utf16_to_string(std::string_view bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                           (static_cast<char32_t>(unit(i + 1)) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

struct V8Reader {
  std::string_view bytes;
  std::size_t position;
  std::uint64_t &budget;
  std::size_t depth = 0;

  // A candidate that asks for more than is left fails alone; the scan goes on.
  bool spend(std::uint64_t units) {
    if (budget < units)
      return false;
    budget -= units;
    return true;
  }

  std::optional<std::string_view> take(std::uint64_t n) {
    if (n > bytes.size() - position)
      return std::nullopt;
    auto out = bytes.substr(position, static_cast<std::size_t>(n));
    position += static_cast<std::size_t>(n);
    return out;
  }

  std::optional<double> read_double() {
    auto raw = take(8);
    if (!raw)
      return std::nullopt;
    return std::bit_cast<double>(little64(*raw, 0));
  }

  bool at(char c) const { return position < bytes.size() && bytes[position] == c; }

  std::optional<std::string> key() {
    auto value = this->value();
    if (!value)
      return std::nullopt;
    if (value->is_string() || value->type() == JsonValue::Type::number)
      return value->text();
    return std::nullopt;
  }

  std::optional<JsonValue> value() {
    if (depth > depth_limit || !spend(1))
      return std::nullopt;
    char tag = 0;
    do {
      if (position >= bytes.size())
        return std::nullopt;
      tag = bytes[position++];
    } while (tag == 0);
    switch (tag) {
    case '"':
    case 'c': {
      auto length = read_varint(bytes, position);
      if (!length)
        return std::nullopt;
      auto raw = take(*length);
      if (!raw)
        return std::nullopt;
      return JsonValue::string(tag == '"' ? latin1_to_string(*raw) : utf16_to_string(*raw));
    }
    case '_':
    case '0':
    case '-':
      return JsonValue();
    case 'T':
    case 'F':
      return JsonValue::boolean(tag == 'T');
    case 'I': {
      auto v = read_varint(bytes, position);
      if (!v)
        return std::nullopt;
      const auto n = static_cast<std::int64_t>((*v >> 1) ^ (0 - (*v & 1)));
      return JsonValue::number(std::to_string(n));
    }
    case 'U': {
      auto v = read_varint(bytes, position);
      if (!v)
        return std::nullopt;
      return JsonValue::number(std::to_string(*v));
    }
    case 'N': {
      auto d = read_double();
      if (!d)
        return std::nullopt;
      if (!std::isfinite(*d))
        return JsonValue();
      return JsonValue::number(fmt::format("{}", *d));
    }
    case 'D': {
      auto d = read_double();
      if (!d)
        return std::nullopt;
      std::int64_t n = 0;
      if (std::isnan(*d))
        n = 0;
      else if (*d >= 9.2233720368547758e18)
        n = std::numeric_limits<std::int64_t>::max();
      else if (*d <= -9.2233720368547758e18)
        n = std::numeric_limits<std::int64_t>::min();
      else
        n = static_cast<std::int64_t>(std::trunc(*d));
      return JsonValue::number(std::to_string(n));
    }
    case '^': {
      if (!read_varint(bytes, position))
        return std::nullopt;
      return JsonValue();
    }
    case 'o':
      return object();
    case 'A':
      return dense_array();
    case 'a':
      return sparse_array();
    default:
      return std::nullopt;
    }
  }

  std::optional<JsonValue> object() {
    ++depth;
    std::vector<JsonMember> members;
    while (true) {
      if (position >= bytes.size())
        return std::nullopt;
      if (at('{')) {
        ++position;
        if (!read_varint(bytes, position))
          return std::nullopt;
        break;
      }
      auto name = key();
      if (!name)
        return std::nullopt;
      auto item = value();
      if (!item)
        return std::nullopt;
      auto same = std::find_if(members.begin(), members.end(),
                               [&](const JsonMember &m) { return m.name == *name; });
      if (same != members.end())
        same->value = std::move(*item);
      else
        members.push_back({std::move(*name), std::move(*item)});
    }
    --depth;
    return JsonValue::object(std::move(members));
  }

  bool skip_pairs_until(char end) {
    while (true) {
      if (position >= bytes.size())
        return false;
      if (at(end)) {
        ++position;
        return read_varint(bytes, position) && read_varint(bytes, position);
      }
      if (!key() || !value())
        return false;
    }
  }

  std::optional<JsonValue> dense_array() {
    auto n = read_varint(bytes, position);
    if (!n || *n > array_limit)
      return std::nullopt;
    ++depth;
    std::vector<JsonValue> items;
    items.reserve(std::min<std::uint64_t>(*n, reserve_limit));
    for (std::uint64_t i = 0; i < *n; ++i) {
      auto item = value();
      if (!item)
        return std::nullopt;
      items.push_back(std::move(*item));
    }
    if (!skip_pairs_until('$'))
      return std::nullopt;
    --depth;
    return JsonValue::array(std::move(items));
  }

  std::optional<JsonValue> sparse_array() {
    auto n = read_varint(bytes, position);
    // The holes are paid for: a short record cannot announce a million of them for free.
    if (!n || *n > array_limit || !spend(*n))
      return std::nullopt;
    ++depth;
    std::vector<JsonValue> items(static_cast<std::size_t>(*n));
    while (true) {
      if (position >= bytes.size())
        return std::nullopt;
      if (at('@')) {
        ++position;
        if (!read_varint(bytes, position) || !read_varint(bytes, position))
          return std::nullopt;
        break;
      }
      auto name = key();
      if (!name)
        return std::nullopt;
      auto item = value();
      if (!item)
        return std::nullopt;
      std::string_view digits = *name;
      if (digits.starts_with('+'))
        digits.remove_prefix(1);
      std::uint64_t index = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
          index < *n)
        items[static_cast<std::size_t>(index)] = std::move(*item);
    }
    --depth;
    return JsonValue::array(std::move(items));
  }
};

void harvest(std::string_view data, std::uint64_t &budget, std::vector<JsonValue> &out) {
  std::size_t i = 0;
  while (i + 2 < data.size()) {
    const auto version = static_cast<unsigned char>(data[i + 1]);
    if (static_cast<unsigned char>(data[i]) == 0xFF && version >= 9 && version <= 20 &&
        data[i + 2] == 'o') {
      V8Reader reader{data, i + 2, budget};
      if (auto value = reader.value(); value && value->is_object()) {
        out.push_back(std::move(*value));
        i = reader.position;
        continue;
      }
    }
    ++i;
  }
}

} // namespace

std::optional<std::string> snappy_decompress(std::string_view input) {
  std::size_t position = 0;
  auto length = read_varint(input, position);
  if (!length || *length > snappy_limit)
    return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(*length));
  while (position < input.size()) {
    const auto tag = static_cast<unsigned char>(input[position++]);
    if ((tag & 3) == 0) {
      std::size_t literal = (tag >> 2) + 1u;
      if (literal > 60) {
        const std::size_t extra = literal - 60;
        if (input.size() - position < extra)
          return std::nullopt;
        literal = 0;
        for (std::size_t k = 0; k < extra; ++k)
          literal |= static_cast<std::size_t>(static_cast<unsigned char>(input[position + k]))
                     << (8 * k);
        literal += 1;
        position += extra;
      }
      if (input.size() - position < literal || out.size() + literal > *length)
        return std::nullopt;
      out.append(input.substr(position, literal));
      position += literal;
      continue;
    }
    std::size_t copy = 0;
    std::size_t offset = 0;
    if ((tag & 3) == 1) {
      if (position >= input.size())
        return std::nullopt;
      copy = ((tag >> 2) & 7) + 4u;
      offset =
          (static_cast<std::size_t>(tag >> 5) << 8) | static_cast<unsigned char>(input[position++]);
    } else {
      const std::size_t width = (tag & 3) == 2 ? 2 : 4;
      if (input.size() - position < width)
        return std::nullopt;
      copy = (tag >> 2) + 1u;
      offset =
          width == 2
              ? (static_cast<unsigned char>(input[position]) |
                 (static_cast<std::size_t>(static_cast<unsigned char>(input[position + 1])) << 8))
              : little32(input, position);
      position += width;
    }
    if (offset == 0 || offset > out.size() || out.size() + copy > *length)
      return std::nullopt;
    const std::size_t from = out.size() - offset;
    for (std::size_t k = 0; k < copy; ++k)
      out.push_back(out[from + k]);
  }
  if (out.size() != *length)
    return std::nullopt;
  return out;
}

std::vector<std::string> read_leveldb_log_records(std::string_view bytes) {
  std::vector<std::string> out;
  std::optional<std::string> pending;
  for (std::size_t start = 0; start < bytes.size(); start += log_block) {
    const auto block = bytes.substr(start, log_block);
    std::size_t offset = 0;
    while (offset + log_header <= block.size()) {
      const std::size_t length =
          static_cast<unsigned char>(block[offset + 4]) |
          (static_cast<std::size_t>(static_cast<unsigned char>(block[offset + 5])) << 8);
      const auto type = static_cast<unsigned char>(block[offset + 6]);
      if (length == 0 && type == 0)
        break;
      const auto data = block.substr(offset + log_header, length);
      offset += log_header + length;
      if (type == 1) {
        out.emplace_back(data);
      } else if (type == 2) {
        pending = std::string(data);
      } else if (type == 3) {
        if (pending)
          pending->append(data);
      } else if (type == 4) {
        if (pending) {
          pending->append(data);
          out.push_back(std::move(*pending));
          pending.reset();
        }
      } else {
        break;
      }
    }
  }
  return out;
}

std::vector<std::string> read_leveldb_table_blocks(std::string_view bytes) {
  std::vector<std::string> out;
  if (bytes.size() < footer_size || little64(bytes, bytes.size() - 8) != table_magic)
    return out;
  std::size_t position = bytes.size() - footer_size;
  const auto meta_offset = read_varint(bytes, position);
  const auto meta_size = read_varint(bytes, position);
  const auto index_offset = read_varint(bytes, position);
  const auto index_size = read_varint(bytes, position);
  if (!meta_offset || !meta_size || !index_offset || !index_size)
    return out;
  const auto index = read_block(bytes, *index_offset, *index_size);
  if (!index || index->size() < 4)
    return out;
  const std::uint64_t restarts = little32(*index, index->size() - 4);
  if (restarts > (index->size() - 4) / 4)
    return out;
  const std::size_t end = index->size() - static_cast<std::size_t>(4 * restarts + 4);
  std::size_t at = 0;
  while (at < end) {
    const auto shared = read_varint(*index, at);
    const auto unshared = read_varint(*index, at);
    const auto value_length = read_varint(*index, at);
    if (!shared || !unshared || !value_length || *unshared > index->size() - at)
      break;
    at += static_cast<std::size_t>(*unshared);
    if (*value_length > index->size() - at)
      break;
    const auto value =
        std::string_view(*index).substr(0, at + static_cast<std::size_t>(*value_length));
    std::size_t inside = at;
    const auto block_offset = read_varint(value, inside);
    const auto block_size = read_varint(value, inside);
    if (!block_offset || !block_size)
      break;
    if (auto block = read_block(bytes, *block_offset, *block_size))
      out.push_back(std::move(*block));
    at += static_cast<std::size_t>(*value_length);
  }
  return out;
}

std::vector<JsonValue> read_leveldb_objects(const fs::path &folder) {
  std::vector<JsonValue> out;
  const auto files = sorted_folder_entries(folder);
  for (const auto &path : files) {
    const std::string name = path.filename().string();
    const bool log = name.ends_with(".log");
    if (!url::is_valid_utf8(name) || name.size() < 4 || !(log || name.ends_with(".ldb")))
      continue;
    std::error_code size_ec;
    const auto size = fs::file_size(path, size_ec);
    if (size_ec || size > file_limit)
      continue;
    auto bytes = whole_file_if_readable(path);
    if (!bytes)
      continue;
    // Work in proportion to the file: a hostile file cannot make one read run for long.
    std::uint64_t budget = 16 * bytes->size() + 1'000'000;
    for (const auto &piece :
         log ? read_leveldb_log_records(*bytes) : read_leveldb_table_blocks(*bytes))
      harvest(piece, budget, out);
  }
  return out;
}

} // namespace selvor::onboarding
