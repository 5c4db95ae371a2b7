#pragma once

// The field rules of record reading, shared by the readers of collection files. Two ways of
// reading: from a file's text ("stream": scalars as written, errors with path and position)
// and from a parsed node ("node": scalars by their YAML kind, no position).

#include "base/try.h"
#include "domain/opencollection/oc_records.h"
#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_parse.h"

#include <array>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::opencollection::reading {

using yaml::YamlKind;
// A value read, or why it could not be read.
template <class T> using ReadResult = std::expected<T, Error>;

enum class Way : std::uint8_t { stream, node };

struct PathSegment {
  std::string_view key; // empty for a list index
  std::size_t index = 0;
};

// Where a reader stands: which way it reads, and the path to the value being read.
struct ReadContext {
  Way way = Way::stream;
  // Keys point into the tree being read, which outlives the reading.
  std::vector<PathSegment> path;

  std::string path_text() const {
    std::string out;
    for (const auto &segment : path) {
      if (segment.key.empty()) {
        out += '[';
        out += std::to_string(segment.index);
        out += ']';
        continue;
      }
      if (!out.empty()) {
        out += '.';
      }
      out += segment.key;
    }
    return out;
  }

  // Errors of stream reading get the path to the value and its position, once.
  std::unexpected<Error> fail(const YamlNode &at, Error error) const {
    if (way == Way::stream && error.place.empty() && !error.position) {
      error.place = path_text();
      error.position = yaml::position_of(at.mark);
    }
    return std::unexpected(std::move(error));
  }
};

struct Key {
  std::array<std::string_view, 3> names;
};

constexpr Key k(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  return Key{{a, b, c}};
}

// Visits the entries of a mapping by field, `key_at(i)` naming field i: unknown keys are
// skipped, a field seen twice fails.
template <std::size_t N, class KeyAt, class F>
ReadResult<std::array<bool, N>> visit_fields(const YamlNode &map, ReadContext &ctx, KeyAt &&key_at,
                                             F &&on_field) {
  std::array<bool, N> seen{};
  for (const auto &entry : map.entries) {
    if (ctx.way == Way::node ? !entry.key.is_string() : !entry.key.is_scalar()) {
      return ctx.fail(entry.key, yaml::invalid_type(entry.key, "field identifier"));
    }
    const std::string_view name = entry.key.text;
    std::size_t index = N;
    for (std::size_t i = 0; i < N && index == N; ++i) {
      for (auto candidate : key_at(i).names) {
        if (!candidate.empty() && candidate == name) {
          index = i;
          break;
        }
      }
    }
    if (index == N) {
      continue;
    }
    if (seen[index]) {
      return ctx.fail(entry.key, yaml::duplicate_field(key_at(index).names[0]));
    }
    seen[index] = true;
    ctx.path.push_back({name, 0});
    auto ok = on_field(index, entry.value);
    ctx.path.pop_back();
    SELVOR_TRY(std::move(ok));
  }
  return seen;
}

// The entries of a mapping whose fields are numbered by `keys`.
template <std::size_t N, class F>
ReadResult<std::array<bool, N>> read_entries(const YamlNode &map, ReadContext &ctx,
                                             const std::array<Key, N> &keys, F &&on_field) {
  return visit_fields<N>(
      map, ctx, [&](std::size_t i) -> const Key & { return keys[i]; }, on_field);
}

// One field of a record: the names it may be written under, whether it must be there, and how
// its value is read into the record.
template <class T> struct Field {
  Key key;
  bool required = false;
  ReadResult<void> (*read)(T &record, const YamlNode &value, ReadContext &ctx) = nullptr;
};

inline constexpr bool required = true;

// A record as errors name it, and its fields.
template <class T, std::size_t N> struct Fields {
  std::string_view name;
  std::array<Field<T>, N> fields;
};

template <class M> struct MemberOf;
template <class T, class V> struct MemberOf<V T::*> { using Record = T; };

// The field kept in `Member`, as `Read` reads it.
template <auto Member, auto Read>
constexpr Field<typename MemberOf<decltype(Member)>::Record> field(Key key, bool must = false) {
  using T = typename MemberOf<decltype(Member)>::Record;
  return {key, must, [](T &record, const YamlNode &value, ReadContext &ctx) -> ReadResult<void> {
            record.*Member = SELVOR_TRY(Read(value, ctx));
            return {};
          }};
}

template <class T, class... More>
constexpr Fields<T, 1 + sizeof...(More)> record_fields(std::string_view name, Field<T> first,
                                                       More... more) {
  return {name, {first, more...}};
}

// Reads the fields of a mapping into `record`, then fails on the first required one missing.
template <class T, std::size_t N>
ReadResult<void> read_fields(const YamlNode &map, ReadContext &ctx, const Fields<T, N> &table,
                             T &record) {
  auto seen = SELVOR_TRY(visit_fields<N>(
      map, ctx, [&](std::size_t i) -> const Key & { return table.fields[i].key; },
      [&](std::size_t i, const YamlNode &value) {
        return table.fields[i].read(record, value, ctx);
      }));
  for (std::size_t i = 0; i < N; ++i) {
    if (table.fields[i].required && !seen[i]) {
      return std::unexpected(yaml::missing_field(table.fields[i].key.names[0]));
    }
  }
  return {};
}

inline bool is_null(const YamlNode &v) { return v.kind == YamlKind::null; }

// From a file's text any scalar is taken as its text (`value: 10` gives "10"): people and other
// clients leave numbers unquoted, and refusing them would refuse the whole file. A parsed node
// must be a string.
inline ReadResult<std::string> read_text(const YamlNode &v, ReadContext &ctx) {
  if (ctx.way == Way::node ? v.is_string() : v.is_scalar()) {
    return v.text;
  }
  return ctx.fail(v, yaml::invalid_type(v, "a string"));
}

inline ReadResult<std::optional<std::string>> read_opt_text(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_text(v, ctx));
}

inline ReadResult<bool> read_bool(const YamlNode &v, ReadContext &ctx) {
  if (v.kind == YamlKind::boolean) {
    return v.boolean;
  }
  return ctx.fail(v, yaml::invalid_type(v, "a boolean"));
}

inline ReadResult<std::optional<bool>> read_opt_bool(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_bool(v, ctx));
}

inline ReadResult<std::optional<std::int64_t>> read_opt_i64(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.kind != YamlKind::integer) {
    return ctx.fail(v, yaml::invalid_type(v, "i64"));
  }
  if (!v.fits_i64()) {
    return ctx.fail(v, yaml::invalid_value(v, "i64"));
  }
  return v.as_i64();
}

inline ReadResult<std::optional<std::uint32_t>> read_opt_u32(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.kind != YamlKind::integer) {
    return ctx.fail(v, yaml::invalid_type(v, "u32"));
  }
  if (v.negative || v.wide || v.magnitude > std::numeric_limits<std::uint32_t>::max()) {
    return ctx.fail(v, yaml::invalid_value(v, "u32"));
  }
  return static_cast<std::uint32_t>(v.magnitude);
}

inline std::optional<YamlNode> read_any(const YamlNode &v) {
  if (is_null(v) && !v.is_tagged()) {
    return std::nullopt;
  }
  return v;
}

// A list: a sequence; nothing written (stream) or null (node) is empty.
template <class F>
auto read_list(const YamlNode &v, ReadContext &ctx, F &&item)
    -> ReadResult<std::vector<typename std::remove_cvref_t<decltype(*item(v, ctx))>>> {
  using T = typename std::remove_cvref_t<decltype(*item(v, ctx))>;
  std::vector<T> out;
  if (ctx.way == Way::stream ? v.is_empty_plain() : is_null(v)) {
    return out;
  }
  if (!v.is_sequence()) {
    return ctx.fail(v, yaml::invalid_type(v, "a sequence"));
  }
  out.reserve(v.items.size());
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    ctx.path.push_back({{}, i});
    auto value = item(v.items[i], ctx);
    ctx.path.pop_back();
    out.push_back(SELVOR_TRY(std::move(value)));
  }
  return out;
}

inline ReadResult<std::vector<std::string>> read_text_list(const YamlNode &v, ReadContext &ctx) {
  return read_list(v, ctx, [](const YamlNode &item, ReadContext &c) { return read_text(item, c); });
}

// A record that must be there or has a default: a mapping; nothing written (stream) or null
// (node) reads as an empty mapping; anything else fails naming the record.
template <class T, class F>
ReadResult<T> read_record(const YamlNode &v, ReadContext &ctx, std::string_view name, F &&body) {
  static const YamlNode empty = YamlNode::mapping_value();
  const YamlNode *map = &v;
  if (!v.is_mapping()) {
    if (ctx.way == Way::stream ? !v.is_empty_plain() : !is_null(v)) {
      return ctx.fail(v, yaml::invalid_type(v, name));
    }
    map = &empty;
  }
  T record{};
  if (auto ok = body(*map, record); !ok) {
    return ctx.fail(v, ok.error());
  }
  return record;
}

template <class T, class F>
ReadResult<std::optional<T>> read_opt_record(const YamlNode &v, ReadContext &ctx,
                                             std::string_view name, F &&body) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (!v.is_mapping()) {
    return ctx.fail(v, yaml::invalid_type(v, name));
  }
  return SELVOR_TRY(read_record<T>(v, ctx, name, body));
}

// A record read by its field table.
template <class T, std::size_t N>
ReadResult<T> read_record(const YamlNode &v, ReadContext &ctx, const Fields<T, N> &table) {
  return read_record<T>(v, ctx, table.name, [&](const YamlNode &map, T &record) {
    return read_fields(map, ctx, table, record);
  });
}

template <class T, std::size_t N>
ReadResult<std::optional<T>> read_opt_record(const YamlNode &v, ReadContext &ctx,
                                             const Fields<T, N> &table) {
  return read_opt_record<T>(v, ctx, table.name, [&](const YamlNode &map, T &record) {
    return read_fields(map, ctx, table, record);
  });
}

// Readers for field tables: a record or an absent record by its table, a list of items.
template <const auto &Table> auto record_of(const YamlNode &v, ReadContext &ctx) {
  return read_record(v, ctx, Table);
}
template <const auto &Table> auto opt_record_of(const YamlNode &v, ReadContext &ctx) {
  return read_opt_record(v, ctx, Table);
}
template <auto Item> auto list_of(const YamlNode &v, ReadContext &ctx) {
  return read_list(v, ctx, Item);
}

inline ReadResult<std::optional<YamlNode>> read_any_value(const YamlNode &v, ReadContext &) {
  return read_any(v);
}

// The fields of an assertion, shared by the request files and the stored records; `Value`
// reads its value, `must` says whether expression and operator must be written.
template <class A, auto Value>
constexpr Fields<A, 5> assertion_fields(std::string_view name, bool must) {
  return record_fields<A>(name, field<&A::expression, read_text>(k("expression"), must),
                          field<&A::comparison, read_text>(k("operator"), must),
                          field<&A::value, Value>(k("value")),
                          field<&A::description, read_text>(k("description")),
                          field<&A::disabled, read_bool>(k("disabled")));
}

// Stores a field read by `reader` into `field`.
template <class Field, class Reader>
ReadResult<void> store(Field &field, const YamlNode &v, ReadContext &ctx, Reader &&reader) {
  field = SELVOR_TRY(reader(v, ctx));
  return {};
}

// Reads a record from the one document of a text; with `empty_text_fails`, a text without
// any document fails as a request file must.
template <class T, class F>
ReadResult<T> from_text(std::string_view text, F &&read, bool empty_text_fails = false) {
  bool had_document = false;
  auto root = SELVOR_TRY(yaml::parse_yaml_text(text, &had_document));
  if (!had_document && empty_text_fails) {
    return std::unexpected(yaml::yaml_error_from_message("EOF while parsing a value"));
  }
  ReadContext ctx{Way::stream, {}};
  return read(root, ctx);
}

} // namespace selvor::opencollection::reading
