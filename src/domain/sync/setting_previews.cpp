/*
 * Compares chosen settings of two sides and gives each difference short texts fit to display. Both
 * lists are searched for each requested key, keys that are equal or absent on both sides are
 * dropped, and the remaining values pass through preview rules on key name, type and length. A
 * value those rules hide loses its preview, but its setting is still reported as different.
 */
#include "domain/sync/setting_previews.h"

#include "domain/text/ascii.h"

namespace selvor {
namespace {

const SettingEntry *find_entry(const std::vector<SettingEntry> &entries, std::string_view key) {
  for (const auto &e : entries)
    if (e.key == key)
      return &e;
  return nullptr;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the two bytes C3 A9
// and counts as 1.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

} // namespace

std::optional<std::string> sync_value_preview(const JsonValue &value, std::string_view key,
                                              bool reveal) {
  if (!reveal) {
    // The words match anywhere in the key, whatever its case, so "keyboardLayout" is hidden as
    // well because it contains "key".
    const std::string lower = ascii_lower(key);
    for (const char *word : {"token", "secret", "password", "key", "auth"})
      if (lower.find(word) != std::string::npos)
        return std::nullopt;
  }
  std::string text;
  switch (value.type()) {
  case JsonValue::Type::string:
  case JsonValue::Type::number:
    text = value.text();
    break;
  case JsonValue::Type::boolean:
    text = value.as_bool() ? "true" : "false";
    break;
  default:
    return std::nullopt;
  }
  if (code_points(text) > 40)
    return std::nullopt;
  return text;
}

std::vector<SettingDifference> changed_setting_previews(const std::vector<std::string> &keys,
                                                        const std::vector<SettingEntry> &local,
                                                        const std::vector<SettingEntry> &remote,
                                                        bool reveal) {
  std::vector<SettingDifference> out;
  for (const auto &key : keys) {
    const SettingEntry *l = find_entry(local, key), *r = find_entry(remote, key);
    // A key that one side alone holds counts as a difference; its other preview stays empty.
    if ((!l && !r) || (l && r && json_same_value(l->value, r->value)))
      continue;
    SettingDifference d{key, std::nullopt, std::nullopt};
    if (l)
      d.local_preview = sync_value_preview(l->value, key, reveal);
    if (r)
      d.remote_preview = sync_value_preview(r->value, key, reveal);
    out.push_back(std::move(d));
  }
  return out;
}

} // namespace selvor
