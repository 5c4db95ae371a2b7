#include "gui/keymap/action.h"

#include <algorithm>
#include <cstdint>

namespace gui {
namespace {

void append_utf8(std::string &out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<uint32_t> hex4(std::string_view s) {
  if (s.size() < 4)
    return std::nullopt;
  uint32_t v = 0;
  for (char c : s.substr(0, 4)) {
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v |= static_cast<uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
  }
  return v;
}

// The value of a JSON string literal (blanks around it allowed), or none for any other text.
std::optional<std::string> json_string(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos || last == first || text[first] != '"' || text[last] != '"')
    return std::nullopt;
  const std::string_view body = text.substr(first + 1, last - first - 1);
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20)
      return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == body.size())
      return std::nullopt;
    switch (body[i]) {
    case '"':
      out += '"';
      break;
    case '\\':
      out += '\\';
      break;
    case '/':
      out += '/';
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'u': {
      auto cp = hex4(body.substr(i + 1));
      if (!cp)
        return std::nullopt;
      i += 4;
      if (*cp >= 0xD800 && *cp < 0xDC00) {
        if (body.substr(i + 1, 2) != "\\u")
          return std::nullopt;
        auto low = hex4(body.substr(i + 3));
        if (!low || *low < 0xDC00 || *low > 0xDFFF)
          return std::nullopt;
        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
        return std::nullopt;
      }
      append_utf8(out, *cp);
      break;
    }
    default:
      return std::nullopt;
    }
  }
  return out;
}

std::expected<Action, std::string> build_unbind(std::optional<std::string_view> argument) {
  auto name = argument ? json_string(*argument) : std::nullopt;
  if (!name || name->empty())
    return std::unexpected(std::string("gui::Unbind needs the name of the action to unbind"));
  return Action(Unbind, std::move(*name));
}

} // namespace

const ActionType NoAction{"gui::NoAction"};
const ActionType Unbind{"gui::Unbind", &build_unbind};

ActionRegistry::ActionRegistry() {
  add(NoAction);
  add(Unbind);
}

void ActionRegistry::add(std::span<const ActionType> types) {
  for (const ActionType &type : types)
    if (!find(type.name))
      types_.push_back(&type);
}

const ActionType *ActionRegistry::find(std::string_view name) const {
  auto it = std::find_if(types_.begin(), types_.end(),
                         [&](const ActionType *t) { return t->name == name; });
  return it == types_.end() ? nullptr : *it;
}

std::expected<Action, std::string>
ActionRegistry::build(std::string_view name, std::optional<std::string_view> argument) const {
  const ActionType *type = find(name);
  if (!type)
    return std::unexpected("Unknown action '" + std::string(name) + "'");
  if (!type->build)
    return Action(*type);
  return type->build(argument);
}

std::vector<std::string_view> ActionRegistry::names() const {
  std::vector<std::string_view> out;
  out.reserve(types_.size());
  for (const ActionType *t : types_)
    out.push_back(t->name);
  return out;
}

ActionRegistry &action_registry() {
  static ActionRegistry registry;
  return registry;
}

} // namespace gui
