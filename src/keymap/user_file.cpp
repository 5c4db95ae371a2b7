/*
 * Reads the user's application shortcuts out of keymap text and writes changed ones back into it,
 * working on strings without opening a file. Both directions manage the same part of the document:
 * single keystrokes bound to application actions in Workspace-level sections. Writing first takes
 * the managed bindings out, then adds an unbind for each built-in key of a re-bound action and the
 * new binding, and last renders the document with its comments under a fresh header.
 */
#include "keymap/user_file.h"

#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"

#include "gui/keymap/action.h"

#include <algorithm>

namespace selvor {
namespace {

// without_header compares these lines exactly. Once one is reworded, headers already in users'
// files no longer match and stay below the new one as ordinary comments.
constexpr std::string_view header_lines[] = {
    "// Selvor keymap. The key-binding format of Selvor's UI framework: an array of sections,",
    "// each with an optional \"context\" and \"bindings\" from keystrokes to actions.",
    "// Bindings here override the built-in keymap and the selected preset.",
};

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

bool user_file_single_keystroke(std::string_view keys) {
  const std::string_view t = trim_ascii(keys);
  return !t.empty() && t.find_first_of(" \t\r\n\f\v") == std::string_view::npos;
}

// A section with no context, a null or blank one, or exactly "Workspace" counts; a longer
// expression or a non-string does not. read_shortcut_overrides must draw the same line, or a
// binding read as an override would not be taken out when the file is rewritten.
bool workspace_level(const JsonValue &section) {
  if (!section.is_object())
    return false;
  const JsonValue *context = section.find("context");
  if (!context || context->is_null())
    return true;
  if (!context->is_string())
    return false;
  const std::string_view t = trim_ascii(context->text());
  return t.empty() || t == "Workspace";
}

// The application action a binding re-binds or unbinds, judged by its value.
std::optional<AppActionIndex> managed_action(const JsonValue &value) {
  // An unbind is a two-item array whose second item names the action concerned, so that item
  // decides, not the unbind itself.
  const auto &items = value.items();
  if (value.is_array() && items.size() == 2 && items[0].is_string() &&
      items[0].text() == gui::Unbind.name) {
    if (!items[1].is_string())
      return std::nullopt;
    return app_action_from_name(items[1].text());
  }
  auto name = binding_action_name(value);
  if (!name)
    return std::nullopt;
  return app_action_from_name(*name);
}

// Replaces the value in place, so the member keeps its position, and hands the old value's
// surrounding comments to the new one. A name not yet present goes to the end.
void set_member(JsonValue &object, const std::string &name, JsonValue value) {
  for (JsonMember &m : object.members())
    if (m.name == name) {
      if (m.value.notes()) {
        JsonNotes &old = m.value.edit_notes();
        JsonNotes &kept = value.edit_notes();
        kept.comments_before = std::move(old.comments_before);
        kept.comment_after = std::move(old.comment_after);
      }
      m.value = std::move(value);
      return;
    }
  object.members().push_back({name, std::move(value)});
}

JsonValue unbind_entry(AppActionIndex index) {
  return JsonValue::array({JsonValue::string(std::string(gui::Unbind.name)),
                           JsonValue::string(std::string(app_action_full_name(index)))});
}

// Leading comments without an old copy of the header.
std::vector<std::string> without_header(std::vector<std::string> comments) {
  // Steps over whole copies only: with three header lines and seven comments that start with two
  // copies, at ends at 6 and the seventh comment stays. A partial copy is kept as the user's text.
  size_t at = 0;
  while (at + std::size(header_lines) <= comments.size() &&
         std::equal(std::begin(header_lines), std::end(header_lines), comments.begin() + at))
    at += std::size(header_lines);
  comments.erase(comments.begin(), comments.begin() + static_cast<std::ptrdiff_t>(at));
  return comments;
}

} // namespace

std::string user_keymap_header() {
  std::string out;
  for (std::string_view line : header_lines) {
    out += line;
    out += '\n';
  }
  return out;
}

std::expected<std::map<AppActionIndex, KeyShortcut>, Error>
read_shortcut_overrides(std::string_view text) {
  auto sections = SELVOR_TRY(parse_keymap_sections(text));
  std::map<AppActionIndex, KeyShortcut> overrides;
  for (const KeymapFileSection &section : sections) {
    // The blank test comes first, so the context is dereferenced only when there is one.
    if (!is_blank_context(section.context) && trim_ascii(*section.context) != "Workspace")
      continue;
    for (const auto &[keys, value] : section.bindings) {
      if (!user_file_single_keystroke(keys))
        continue;
      auto name = binding_action_name(value);
      if (!name)
        continue;
      auto index = app_action_from_name(*name);
      if (!index)
        continue;
      // A keystroke that does not parse costs just its own binding; the rest of the user's file
      // still counts.
      auto shortcut = parse_keystroke(keys, false);
      if (!shortcut)
        continue;
      // When an action is bound more than once, the last binding read wins, across sections too.
      overrides[*index] = std::move(*shortcut);
    }
  }
  return overrides;
}

std::expected<std::string, Error> sync_user_keymap_text(std::optional<std::string_view> text,
                                                        const ShortcutOverrides &overrides) {
  // Missing or blank text is treated as an empty array, so a first save needs no file.
  JsonDocument doc;
  doc.value = JsonValue::array();
  if (text && !blank(*text)) {
    auto parsed = read_json_with_comments(*text);
    if (!parsed)
      return std::unexpected("Failed to parse keymap JSON: " + parsed.error().text());
    // An error is returned in place of new text, so the caller has nothing to overwrite the user's
    // document with.
    if (!parsed->value.is_array())
      return std::unexpected(std::string("keymap.json must be an array of sections"));
    doc = std::move(*parsed);
  }
  std::vector<JsonValue> &sections = doc.value.items();

  if (!sections.empty()) {
    for (JsonValue &section : sections) {
      if (!workspace_level(section))
        continue;
      // Walks the members instead of using find, so a repeated "bindings" key is cleaned as well.
      for (JsonMember &m : section.members()) {
        if (m.name != "bindings" || !m.value.is_object())
          continue;
        auto &bindings = m.value.members();
        // Unbinds of single keystrokes go along with the bindings, so those from an earlier sync
        // do not linger after the override is dropped. Chords stay, even for the same action.
        std::erase_if(bindings, [](const JsonMember &b) {
          return user_file_single_keystroke(b.name) && managed_action(b.value).has_value();
        });
      }
    }
    // Drops entries that are not objects and Workspace-level sections without bindings, including
    // ones that were empty beforehand. Sections with another context stay even when empty.
    std::erase_if(sections, [](const JsonValue &section) {
      if (!section.is_object())
        return true;
      if (!workspace_level(section))
        return false;
      const JsonValue *bindings = section.find("bindings");
      return !bindings || !bindings->is_object() || bindings->members().empty();
    });
  }

  JsonValue added = JsonValue::object();
  for (const auto &[index, shortcut] : overrides.overrides) {
    if (shortcut == preset_default_shortcut(index, overrides.preset, false))
      continue;
    // Without the unbinds the built-in keys would still trigger the action. Moving it from ctrl-k
    // to ctrl-j gives an unbind at ctrl-k and the action at ctrl-j.
    for (const std::string &keys : base_keystrokes_for_action(index, overrides.preset, false))
      set_member(added, keys, unbind_entry(index));
    // Comes after the action's own unbinds on purpose: with built-in keys ctrl-k and ctrl-p and
    // ctrl-k chosen, the unbind just put at ctrl-k is replaced by the binding, and ctrl-p stays
    // unbound.
    set_member(added, keystroke_to_text(shortcut),
               JsonValue::string(std::string(app_action_full_name(index))));
  }

  // The first Workspace-level section left after the clean-up takes the new entries; without one,
  // a new section goes to the end. The target pointer leads into sections, so nothing may be
  // inserted there before it is filled.
  if (!added.members().empty()) {
    JsonValue *target = nullptr;
    for (JsonValue &section : sections) {
      if (!section.is_object())
        break;
      if (workspace_level(section)) {
        target = section.find("bindings");
        if (target && !target->is_object())
          target = nullptr;
        break;
      }
    }
    if (target) {
      for (JsonMember &m : added.members())
        set_member(*target, m.name, std::move(m.value));
    } else {
      sections.push_back(JsonValue::object(
          {{"context", JsonValue::string("Workspace")}, {"bindings", std::move(added)}}));
    }
  }

  // The user's own comments are kept with the bindings they explain: the file is theirs, and a
  // re-bind from the settings page must not erase what they wrote by hand.
  std::string out = user_keymap_header();
  // Old header copies are cut because a fresh one was just written; otherwise each save would add
  // another.
  for (const std::string &c : without_header(std::move(doc.comments_before)))
    out += c + "\n";
  out += json_text_with_comments(doc.value);
  out += '\n';
  for (const std::string &c : doc.comments_after)
    out += c + "\n";
  return out;
}

} // namespace selvor
