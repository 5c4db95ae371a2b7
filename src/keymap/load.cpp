/*
 * Turns keymap documents into framework key bindings, installs them in the app and finds the label
 * to show for an action. load_keymap_bindings converts one document; build_key_bindings stacks the
 * default document, the preset and the user's text in that order, since a later binding wins its
 * keys. Problems are collected as messages while the usable bindings are kept. Actions are built
 * through the framework's registry, so both functions register the app's actions before anything
 * else.
 */
#include "keymap/load.h"

#include "base/error.h"
#include "domain/json/writer.h"
#include "gui/core/app.h"
#include "gui/keymap/keymap.h"
#include "keymap/framework_error.h"
#include "keymap/key_shortcut.h"

namespace selvor {
namespace {

void ensure_registered() {
  // A static local is initialised once, even with several threads, so repeated calls register
  // nothing twice. The comma expression gives the flag its value after the call.
  static const bool registered = (register_selvor_actions(), true);
  (void)registered;
}

std::expected<gui::Action, Error> action_of(const JsonValue &value) {
  std::string_view name;
  std::optional<std::string> argument;
  // A null value still makes a binding, to NoAction; the entry is not dropped.
  if (value.is_null())
    return gui::Action(gui::NoAction);
  if (value.is_string()) {
    name = value.text();
  } else if (value.is_array()) {
    const auto &items = value.items();
    // One or two elements: `["name"]` means the same as `"name"`.
    if (items.empty() || items.size() > 2 || !items.front().is_string())
      return std::unexpected(std::string(R"(expected ["namespace::Action", arguments])"));
    name = items.front().text();
    if (items.size() == 2) {
      // The registry takes arguments as JSON text, so `["name", {"n": 1}]` passes on `{"n":1}`. A
      // null second element is passed as an argument too, not treated as absent.
      JsonWriter compact(JsonLayout::compact);
      compact.value(items[1]);
      argument = compact.take();
    }
  } else {
    return std::unexpected(std::string("expected an action name, [name, arguments], or null"));
  }
  std::string full(name);
  // A short name must be one of the app's own actions and is widened to its full name. A name with
  // "::" goes to the registry as it stands.
  if (name.find("::") == std::string_view::npos) {
    auto index = app_action_from_name(name);
    if (!index)
      return std::unexpected("unknown action " + full);
    full = app_action_full_name(*index);
  }
  if (argument)
    return with_selvor_error(gui::action_registry().build(full, *argument));
  return with_selvor_error(gui::action_registry().build(full));
}

std::optional<gui::ContextPredicate> section_predicate(const KeymapFileSection &section,
                                                       std::string *error) {
  // None means either no context or one that failed to parse. The two differ only in whether error
  // was filled, so callers pass an empty string and test it afterwards.
  if (is_blank_context(section.context))
    return std::nullopt;
  auto predicate = gui::ContextPredicate::parse(*section.context);
  if (!predicate) {
    if (error)
      *error = "Invalid context " + *section.context + ": " + predicate.error().message;
    return std::nullopt;
  }
  return *predicate;
}

void append_prefixed(std::vector<std::string> &out, std::vector<std::string> lines,
                     std::string_view prefix) {
  for (std::string &line : lines)
    out.push_back(std::string(prefix) + std::move(line));
}

bool names_action(const JsonValue &value, AppActionIndex index) {
  // Null and malformed values give no name, and an unknown name gives no index, so neither
  // matches.
  auto name = binding_action_name(value);
  return name && app_action_from_name(*name) == index;
}

} // namespace

LoadedBindings load_keymap_bindings(std::string_view text, gui::KeyBindingSource source) {
  ensure_registered();
  LoadedBindings out;
  auto sections = parse_keymap_sections(text);
  if (!sections) {
    out.errors.push_back(std::move(sections.error().message));
    return out;
  }
  for (const KeymapFileSection &section : *sections) {
    std::string error;
    auto predicate = section_predicate(section, &error);
    // The whole section is skipped: without its predicate, its bindings would apply everywhere.
    if (!error.empty()) {
      out.errors.push_back(std::move(error));
      continue;
    }
    for (const auto &[keys, value] : section.bindings) {
      auto action = action_of(value);
      // A bad entry costs only itself; its keystroke text opens the message so that the user can
      // find it.
      if (!action) {
        out.errors.push_back(keys + ": " + action.error().message);
        continue;
      }
      auto binding = gui::KeyBinding::create(keys, std::move(*action), predicate, source);
      if (!binding) {
        out.errors.push_back(keys + ": " + binding.error().message);
        continue;
      }
      out.bindings.push_back(std::move(*binding));
    }
  }
  return out;
}

LoadedBindings build_key_bindings(KeymapPlatform platform, KeymapPreset preset,
                                  std::optional<std::string_view> user_text) {
  ensure_registered();
  LoadedBindings out;
  const std::string default_path(default_keymap_path(platform));
  const auto default_text = embedded_keymap_text(default_path);
  std::optional<std::vector<KeymapFileSection>> default_sections;
  if (!default_text) {
    out.errors.push_back("Keymap asset not found: " + default_path);
  } else {
    // Parsed a second time because the unbinding below needs the keystroke text and action names
    // as written. A failure is not reported here, since load_keymap_bindings parses the same text
    // and reports it.
    if (auto parsed = parse_keymap_sections(*default_text))
      default_sections = std::move(*parsed);
    auto loaded = load_keymap_bindings(*default_text, default_binding_source);
    out.bindings = std::move(loaded.bindings);
    append_prefixed(out.errors, std::move(loaded.errors), default_path + ": ");
  }

  if (auto preset_path = preset_keymap_path(platform, preset)) {
    const auto preset_text = embedded_keymap_text(*preset_path);
    if (!preset_text) {
      out.errors.push_back("Keymap asset not found: " + *preset_path);
    } else {
      auto loaded = load_keymap_bindings(*preset_text, preset_binding_source);
      auto preset_sections = parse_keymap_sections(*preset_text);
      if (default_sections && preset_sections) {
        // For each action the preset binds, the action's default keys are unbound, so that the
        // preset's keys replace them. If the defaults give an action two keys and the preset gives
        // it a third, two Unbind entries are added before the preset's own binding.
        for (AppActionIndex index = 0; index < app_action_count; ++index) {
          bool rebinds = false;
          for (const KeymapFileSection &s : *preset_sections)
            for (const auto &binding : s.bindings)
              rebinds = rebinds || names_action(binding.second, index);
          if (!rebinds)
            continue;
          const std::string name(app_action_full_name(index));
          for (const KeymapFileSection &s : *default_sections) {
            std::string error;
            auto predicate = section_predicate(s, &error);
            if (!error.empty())
              continue;
            for (const auto &[keys, value] : s.bindings) {
              if (!names_action(value, index))
                continue;
              // Uses the default section's own context and the action's full name, so that other
              // actions on the same keys are left alone.
              auto unbind = gui::KeyBinding::create(keys, gui::Action(gui::Unbind, name), predicate,
                                                    preset_binding_source);
              if (unbind)
                out.bindings.push_back(std::move(*unbind));
            }
          }
        }
      }
      // Added after the Unbind entries: a preset that repeats a default key for the same action
      // would otherwise lose it again.
      for (auto &b : loaded.bindings)
        out.bindings.push_back(std::move(b));
      append_prefixed(out.errors, std::move(loaded.errors), *preset_path + ": ");
    }
  }

  // No Unbind entries are made for the user's text, so giving an action a new key here leaves its
  // earlier keys in place.
  if (user_text) {
    auto loaded = load_keymap_bindings(*user_text, user_binding_source);
    for (auto &b : loaded.bindings)
      out.bindings.push_back(std::move(b));
    append_prefixed(out.errors, std::move(loaded.errors), "keymap.json: ");
  }
  return out;
}

std::vector<std::string>
apply_key_bindings(KeymapPreset preset, std::optional<std::string_view> user_text, gui::App &app) {
  LoadedBindings built = build_key_bindings(current_keymap_platform, preset, user_text);
  // Replaces the keymap even when there were errors; the returned messages tell what was left out.
  app.replace_keymap(std::move(built.bindings));
  return std::move(built.errors);
}

std::string live_shortcut_label(AppActionIndex index, const gui::Keymap &keymap) {
  // This action has a fixed label, and the keymap is not consulted for it.
  if (index == switch_to_tab_group)
    return std::string(tab_group_label);
  const auto bindings = keymap.bindings();
  const gui::ActionType &type = app_action_type(index);
  // From the last binding: a later binding wins its keys, so the user's own comes before the
  // preset's, and a chord is named whole.
  for (size_t i = bindings.size(); i-- > 0;) {
    // A disabled binding is passed over, so that an earlier one that still works can supply the
    // label.
    if (!bindings[i].action().is(type) || keymap.is_disabled(i))
      continue;
    std::string label;
    for (const gui::Keystroke &k : bindings[i].keystrokes()) {
      // A keystroke that gives no shortcut is left out of the label; the others are joined with a
      // space.
      auto shortcut = keystroke_from_binding(k);
      if (!shortcut)
        continue;
      if (!label.empty())
        label += ' ';
      label += keystroke_label(*shortcut);
    }
    return label;
  }
  // Empty when no enabled binding leads to the action.
  return {};
}

} // namespace selvor
