/*
 * Reads a theme family file into ThemeFamily, from the whole text down through nested read_into
 * overloads. Families, theme records and player colours go through read_record with a table of
 * their fields, while ThemeStyle is parsed key by key, since a key it does not name is taken as a
 * colour. Colours are kept as JsonValue, not interpreted here. The first failed read ends the
 * parse, and its error text goes to the caller.
 */
#include "domain/records/theme_json.h"

#include "base/try.h"
#include "domain/json/fields.h"

#include <fmt/format.h>

namespace selvor {

namespace {

// The entries stand in the order in which read_into passes the members to read_record, so a field
// added or moved here must be added or moved there too.
constexpr JsonField family_fields[] = {{"name", true}, {"themes", true}};
constexpr JsonStruct family_struct{"ThemeFamily", family_fields};

constexpr JsonField theme_fields[] = {{"name", true}, {"appearance", true}, {"style"}};
constexpr JsonStruct theme_struct{"ThemeRecord", theme_fields};

constexpr JsonField player_fields[] = {{"cursor"}, {"background"}, {"selection"}};
constexpr JsonStruct player_struct{"PlayerColors", player_fields};

// Any JSON value; null means not set.
struct AnyValue {
  std::optional<JsonValue> &value;
};

JsonResult<void> read_into(JsonReader &r, AnyValue &out) {
  JsonValue value = SELVOR_TRY(r.read_value());
  if (value.is_null())
    out.value.reset();
  else
    out.value = std::move(value);
  return {};
}

// A background this build does not know (another name, a number, a wrong object) is left
// unset, so the loader's opaque applies: a family file written for a newer editor must not
// lose all of its themes over one window effect.
std::optional<WindowBackground> window_background(const JsonValue &value) {
  if (value.is_string())
    return enum_from_text<WindowBackground>(value.text());
  // An object counts by its one member's name: {"x": null} is read as the string "x" would be,
  // while {"x": 1} or two members give none.
  if (value.is_object() && value.members().size() == 1 && value.members()[0].value.is_null())
    return enum_from_text<WindowBackground>(value.members()[0].name);
  return std::nullopt;
}

} // namespace

JsonResult<void> read_into(JsonReader &r, ThemeFamily &f) {
  return read_record(r, family_struct, f.name, f.themes);
}

JsonResult<void> read_into(JsonReader &r, ThemeRecord &t) {
  return read_record(r, theme_struct, t.name, t.appearance, t.style);
}

JsonResult<void> read_into(JsonReader &r, PlayerColors &p) {
  AnyValue cursor{p.cursor}, background{p.background}, selection{p.selection};
  return read_record(r, player_struct, cursor, background, selection);
}

JsonResult<void> read_into(JsonReader &r, ThemeStyle &s) {
  SELVOR_TRY(r.begin_object("struct ThemeStyle"));
  bool seen[4] = {false, false, false, false};
  constexpr std::string_view named[] = {"background.appearance", "accents", "players", "syntax"};
  while (auto key = SELVOR_TRY(r.next_key())) {
    std::size_t id = 0;
    // Ends at 4 for a key not in the list, which makes it a colour; "syntax" stops at 3 and takes
    // the default case below.
    while (id < 4 && named[id] != *key)
      ++id;
    if (id == 4) {
      // Theme files are hand-edited: a colour given twice takes its later value.
      JsonValue value = SELVOR_TRY(r.read_value());
      s.colors.insert_or_assign(std::move(*key), std::move(value));
      continue;
    }
    if (seen[id])
      return std::unexpected(r.error(fmt::format("duplicate field `{}`", *key)));
    seen[id] = true;
    switch (id) {
    case 0: {
      // Read whole before it is judged, so a form that is not known is still consumed and the
      // reader can go on to the next key.
      const JsonValue value = SELVOR_TRY(r.read_value());
      s.background_appearance = window_background(value);
    } break;
    case 1:
      SELVOR_TRY(r.begin_array());
      while (SELVOR_TRY(r.next_element())) {
        JsonValue value = SELVOR_TRY(r.read_value());
        s.accents.push_back(std::move(value));
      }
      break;
    case 2:
      SELVOR_TRY(read_into(r, s.players));
      break;
    default:
      SELVOR_TRY(r.begin_object());
      while (auto name = SELVOR_TRY(r.next_key())) {
        JsonValue value = SELVOR_TRY(r.read_value());
        // Appended in file order, so a name given twice keeps both entries, unlike a colour.
        s.syntax.push_back({std::move(*name), std::move(value)});
      }
      break;
    }
  }
  return {};
}

std::expected<ThemeFamily, Error> read_theme_family(std::string_view text) {
  auto family = read_whole<ThemeFamily>(
      text, [](JsonReader &r) { return read_as<ThemeFamily>(r); }, JsonSyntax::relaxed);
  if (!family)
    return std::unexpected(family.error().text());
  return std::move(*family);
}

} // namespace selvor
