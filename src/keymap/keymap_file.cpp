/*
 * Reads keymap documents into ordered sections of keystroke text and raw action values, and finds
 * the embedded documents by path. A path built by default_keymap_path or preset_keymap_path goes
 * to embedded_keymap_text, and the text it gives goes to parse_keymap_sections, which hands each
 * array element to read_section. Keystrokes, context expressions and action names are not judged
 * here: they stay as text or JsonValue for the code that builds the bindings. No state is kept
 * between calls.
 */
#include "keymap/keymap_file.h"

#include "assets/embedded_files.h"
#include "domain/json/reader.h"
#include "domain/url/percent_encoding.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace selvor {
namespace {

using Type = JsonValue::Type;

// The name of a value's kind for messages: "null", "a boolean", "a number", ...
std::string_view kind_name(Type type) {
  switch (type) {
  case Type::null:
    return "null";
  case Type::boolean:
    return "a boolean";
  case Type::number:
    return "a number";
  case Type::string:
    return "a string";
  case Type::array:
    return "an array";
  case Type::object:
    return "an object";
  }
  return "a value";
}

// embedded_keymap_text serves nothing outside this list, so a new preset needs its entries here as
// well as a file name in preset_keymap_path.
constexpr std::array<std::string_view, 9> embedded_keymap_paths{
    "keymaps/default-linux.json", "keymaps/default-macos.json", "keymaps/default-windows.json",
    "keymaps/linux/postman.json", "keymaps/macos/postman.json", "keymaps/linux/yaak.json",
    "keymaps/macos/yaak.json",    "keymaps/linux/bruno.json",   "keymaps/macos/bruno.json",
};

std::string at(const JsonValue &v) {
  const TextPosition p = v.notes() ? v.notes()->position : TextPosition{};
  return fmt::format(" at line {} column {}", p.line, p.column);
}

std::expected<KeymapFileSection, Error> read_section(const JsonValue &node) {
  if (!node.is_object())
    return std::unexpected(fmt::format("invalid type: {}, expected a keymap section{}",
                                       kind_name(node.type()), at(node)));
  KeymapFileSection section;
  bool seen_context = false, seen_keq = false, seen_bindings = false;
  for (const JsonMember &m : node.members()) {
    // An unknown member name maps to nullptr and is skipped, so extra members do no harm, even
    // when repeated.
    bool *seen = m.name == "context"               ? &seen_context
                 : m.name == "use_key_equivalents" ? &seen_keq
                 : m.name == "bindings"            ? &seen_bindings
                                                   : nullptr;
    if (!seen)
      continue;
    // The flag is tested before the value is looked at, so a null `context` followed by a second
    // `context` is still a duplicate.
    if (*seen)
      return std::unexpected(fmt::format("duplicate field `{}`{}", m.name, at(m.value)));
    *seen = true;
    const JsonValue &v = m.value;
    // All three members are optional: null reads as an absent member, so a section that a
    // user wrote `"use_key_equivalents": null` in still loads.
    auto wrong = [&](std::string_view expected) {
      return std::unexpected(
          fmt::format("invalid type: {}, expected {}{}", kind_name(v.type()), expected, at(v)));
    };
    if (m.name == "context") {
      if (v.is_string())
        section.context = v.text();
      else if (!v.is_null())
        return wrong("a string");
    } else if (m.name == "use_key_equivalents") {
      if (v.type() == Type::boolean)
        section.use_key_equivalents = v.as_bool();
      else if (!v.is_null())
        return wrong("a boolean");
    } else {
      if (!v.is_object()) {
        // Leaves this member only; the loop goes on with the section's other members.
        if (v.is_null())
          continue;
        return wrong("an object of bindings");
      }
      for (const JsonMember &b : v.members()) {
        // Members a: X, b: Y, a: Z become a: Z, b: Y. The order matters because bindings are later
        // created in the order of this vector.
        auto same = std::find_if(section.bindings.begin(), section.bindings.end(),
                                 [&](const auto &e) { return e.first == b.name; });
        if (same != section.bindings.end())
          same->second = b.value;
        else
          section.bindings.emplace_back(b.name, b.value);
      }
    }
  }
  return section;
}

} // namespace

std::string_view keymap_preset_name(KeymapPreset preset) {
  switch (preset) {
  case KeymapPreset::Bruno:
    return "Bruno";
  case KeymapPreset::Postman:
    return "Postman";
  case KeymapPreset::Yaak:
    return "Yaak";
  case KeymapPreset::Selvor:
    // Shares the return after the switch with any value outside the enum.
    break;
  }
  return "Selvor";
}

std::string_view default_keymap_path(KeymapPlatform platform) {
  switch (platform) {
  case KeymapPlatform::macos:
    return "keymaps/default-macos.json";
  case KeymapPlatform::windows:
    return "keymaps/default-windows.json";
  case KeymapPlatform::linux:
    break;
  }
  return "keymaps/default-linux.json";
}

std::optional<std::string> preset_keymap_path(KeymapPlatform platform, KeymapPreset preset) {
  const char *file = preset == KeymapPreset::Bruno     ? "bruno.json"
                     : preset == KeymapPreset::Postman ? "postman.json"
                     : preset == KeymapPreset::Yaak    ? "yaak.json"
                                                       : nullptr;
  if (!file)
    return std::nullopt;
  // Windows has a default document of its own but takes its presets from the Linux folder: windows
  // with Yaak gives "keymaps/linux/yaak.json".
  return fmt::format("keymaps/{}/{}", platform == KeymapPlatform::macos ? "macos" : "linux", file);
}

std::optional<std::string_view> embedded_keymap_text(std::string_view path) {
  for (std::string_view known : embedded_keymap_paths) {
    if (known != path)
      continue;
    const auto *file = assets::find_embedded_file(path);
    // A file that is not embedded and one that is not valid UTF-8 both give none, so the caller
    // cannot tell them apart. The result is a view of the embedded bytes, not a copy.
    if (!file || !url::is_valid_utf8(file->bytes))
      return std::nullopt;
    return file->bytes;
  }
  return std::nullopt;
}

std::expected<std::vector<KeymapFileSection>, Error> parse_keymap_sections(std::string_view text) {
  // Puts the common prefix on reader, top-level and section errors alike.
  auto fail = [](std::string message) {
    return std::unexpected("Failed to parse keymap JSON: " + std::move(message));
  };
  auto doc = read_json_with_comments(text);
  if (!doc)
    return fail(doc.error().text());
  if (!doc->value.is_array())
    return fail(fmt::format("invalid type: {}, expected an array of keymap sections{}",
                            kind_name(doc->value.type()), at(doc->value)));
  std::vector<KeymapFileSection> sections;
  for (const JsonValue &item : doc->value.items()) {
    auto section = read_section(item);
    // One bad section refuses the whole document, and the sections already read are dropped with
    // it.
    if (!section)
      return fail(std::move(section.error().message));
    sections.push_back(std::move(*section));
  }
  return sections;
}

bool is_blank_context(const std::optional<std::string> &context) {
  // An empty string counts as blank too, since the search finds nothing in it.
  return !context || context->find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

std::optional<std::string_view> binding_action_name(const JsonValue &value) {
  if (value.is_string())
    return value.text();
  // Emptiness is tested before front() is touched. Elements after the first are not looked at, so
  // a name can come back for an array that is later refused as an action. The view points into the
  // value and must not outlive it.
  if (value.is_array() && !value.items().empty() && value.items().front().is_string())
    return value.items().front().text();
  return std::nullopt;
}

} // namespace selvor
