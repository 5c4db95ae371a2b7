#include "keymap/user_file.h"

#include "base/try.h"
#include "domain/text/ascii.h"

#include "gui/keymap/action.h"

#include <algorithm>

namespace selvor {
namespace {

using keymap_json::Member;
using keymap_json::Node;

constexpr std::string_view header_lines[] = {
    "// Selvor keymap. The key-binding format of Selvor's UI framework: an array of sections,",
    "// each with an optional \"context\" and \"bindings\" from keystrokes to actions.",
    "// Bindings here override the built-in keymap and the selected preset.",
};

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

bool single_keystroke(std::string_view keys) {
  const std::string_view t = trim_ascii(keys);
  return !t.empty() && t.find_first_of(" \t\r\n\f\v") == std::string_view::npos;
}

const Node *find_member(const Node &object, std::string_view name) {
  const Node *found = nullptr;
  for (const Member &m : object.members)
    if (m.name == name)
      found = &m.value;
  return found;
}

Node *find_member(Node &object, std::string_view name) {
  return const_cast<Node *>(find_member(static_cast<const Node &>(object), name));
}

bool workspace_level(const Node &section) {
  if (section.kind != Node::Kind::object)
    return false;
  const Node *context = find_member(section, "context");
  if (!context || context->is_null())
    return true;
  if (!context->is_string())
    return false;
  const std::string_view t = trim_ascii(context->text);
  return t.empty() || t == "Workspace";
}

// The application action a binding re-binds or unbinds, judged by its value.
std::optional<AppActionIndex> managed_action(const Node &value) {
  if (value.kind == Node::Kind::array && value.items.size() == 2 && value.items[0].is_string() &&
      value.items[0].text == gui::Unbind.name) {
    if (!value.items[1].is_string())
      return std::nullopt;
    return app_action_from_name(value.items[1].text);
  }
  auto name = binding_action_name(value);
  if (!name)
    return std::nullopt;
  return app_action_from_name(*name);
}

void set_member(Node &object, const std::string &name, Node value) {
  for (Member &m : object.members)
    if (m.name == name) {
      value.comments_before = std::move(m.value.comments_before);
      value.comment_after = std::move(m.value.comment_after);
      m.value = std::move(value);
      return;
    }
  object.members.push_back({name, std::move(value)});
}

Node unbind_entry(AppActionIndex index) {
  return Node::array_value({Node::string_value(std::string(gui::Unbind.name)),
                            Node::string_value(std::string(app_action_full_name(index)))});
}

// Leading comments without an old copy of the header.
std::vector<std::string> without_header(std::vector<std::string> comments) {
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

std::expected<std::map<AppActionIndex, KeyShortcut>, std::string>
read_shortcut_overrides(std::string_view text) {
  auto sections = SELVOR_TRY(parse_keymap_sections(text));
  std::map<AppActionIndex, KeyShortcut> overrides;
  for (const KeymapFileSection &section : sections) {
    if (!is_blank_context(section.context) && trim_ascii(*section.context) != "Workspace")
      continue;
    for (const auto &[keys, value] : section.bindings) {
      if (!single_keystroke(keys))
        continue;
      auto name = binding_action_name(value);
      if (!name)
        continue;
      auto index = app_action_from_name(*name);
      if (!index)
        continue;
      auto shortcut = parse_keystroke(keys, false);
      if (!shortcut)
        continue;
      overrides[*index] = std::move(*shortcut);
    }
  }
  return overrides;
}

std::expected<std::string, std::string> sync_user_keymap_text(std::optional<std::string_view> text,
                                                              const ShortcutOverrides &overrides) {
  keymap_json::Document doc;
  doc.value = Node::array_value({});
  if (text && !blank(*text)) {
    auto parsed = keymap_json::parse(*text);
    if (!parsed)
      return std::unexpected("Failed to parse keymap JSON: " + parsed.error());
    if (parsed->value.kind != Node::Kind::array)
      return std::unexpected(std::string("keymap.json must be an array of sections"));
    doc = std::move(*parsed);
  }
  std::vector<Node> &sections = doc.value.items;

  if (!sections.empty()) {
    for (Node &section : sections) {
      if (!workspace_level(section))
        continue;
      for (Member &m : section.members) {
        if (m.name != "bindings" || m.value.kind != Node::Kind::object)
          continue;
        auto &bindings = m.value.members;
        std::erase_if(bindings, [](const Member &b) {
          return single_keystroke(b.name) && managed_action(b.value).has_value();
        });
      }
    }
    std::erase_if(sections, [](const Node &section) {
      if (section.kind != Node::Kind::object)
        return true;
      if (!workspace_level(section))
        return false;
      const Node *bindings = find_member(section, "bindings");
      return !bindings || bindings->kind != Node::Kind::object || bindings->members.empty();
    });
  }

  Node added = Node::object_value({});
  for (const auto &[index, shortcut] : overrides.overrides) {
    if (shortcut == preset_default_shortcut(index, overrides.preset, false))
      continue;
    for (const std::string &keys : base_keystrokes_for_action(index, overrides.preset, false))
      set_member(added, keys, unbind_entry(index));
    set_member(added, keystroke_to_text(shortcut),
               Node::string_value(std::string(app_action_full_name(index))));
  }

  if (!added.members.empty()) {
    Node *target = nullptr;
    for (Node &section : sections) {
      if (section.kind != Node::Kind::object)
        break;
      if (workspace_level(section)) {
        target = find_member(section, "bindings");
        if (target && target->kind != Node::Kind::object)
          target = nullptr;
        break;
      }
    }
    if (target) {
      for (Member &m : added.members)
        set_member(*target, m.name, std::move(m.value));
    } else {
      sections.push_back(Node::object_value(
          {{"context", Node::string_value("Workspace")}, {"bindings", std::move(added)}}));
    }
  }

  std::string out = user_keymap_header();
  for (const std::string &c : without_header(std::move(doc.comments_before)))
    out += c + "\n";
  out += keymap_json::to_pretty(doc.value);
  out += '\n';
  for (const std::string &c : doc.comments_after)
    out += c + "\n";
  return out;
}

} // namespace selvor
