#pragma once

#include "script/postman/pm_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The SDK's property lists: headers, query and form parameters, cookies and plain items, as
// one list class whose kind decides the key field, the key comparison and the item shape.
namespace selvor::script::postman {

enum class PmListKind : std::uint8_t {
  header = 0,
  param = 1,
  cookie = 2,
  form_param = 3,
  plain = 4
};

class PmList final : public PmClass {
public:
  explicit PmList(PmListKind kind, scrivel::Array items = {})
      : kind_(kind), items_(std::move(items)) {}
  std::string_view class_name() const override;
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override;
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name,
                                          std::vector<Dynamic> &args) override;
  std::vector<std::string> own_keys() const override { return {"members", "reference", "Type"}; }
  Dynamic plain_map() const override;
  std::string text_form() const override;

  PmListKind kind() const noexcept { return kind_; }
  const scrivel::Array &items() const noexcept { return items_; }
  // Copies of the items.
  scrivel::Array copies() const;
  // Appends the value as an item; undefined, null and NaN add nothing.
  void add(const Dynamic &value, const Dynamic *second = nullptr);
  // The value of the last item with that key, or undefined.
  Dynamic get(const Dynamic &key) const;
  // Replaces the last item with the value's key (false) or appends it (true); null for nothing.
  Dynamic upsert(const Dynamic &value);
  // A text of lines, a query text, an array or a header map, by the list's kind.
  void populate(const Dynamic &value);
  void clear() { items_.clear(); }
  // Appends an item as it is, unconverted.
  void append_item(Dynamic item) { items_.push_back(std::move(item)); }
  // The value an item gives to get.
  Dynamic item_value(const Dynamic &item) const;
  // The key text of an item, none when its key is missing or falsy.
  std::optional<std::string> item_key(const Dynamic &item) const;
  Dynamic to_object(const std::vector<Dynamic> &args) const;
  // The item a value becomes in a list of this kind, as add makes it (undefined and null too).
  Dynamic to_item(const Dynamic &value, const Dynamic *second) const;

private:
  std::optional<std::size_t> find_key(const Dynamic &key) const;
  std::string key_field() const;
  bool folds_case() const { return kind_ == PmListKind::header || kind_ == PmListKind::cookie; }

  PmListKind kind_;
  scrivel::Array items_;
};

// The list behind a value, or none.
std::shared_ptr<PmList> as_pm_list(const Dynamic &value);

// {key, value} as texts, then disabled: true when asked.
Dynamic make_key_value_item(std::string_view key, std::string_view value, bool disabled = false);
// "a=1&b" as {key: a, value: 1}, {key: b, value: null}; an empty piece but the last is all null.
scrivel::Array parse_query_text(std::string_view text);
// The enabled items as a query text, "&" and "#" (and "=" in keys) escaped outside {{...}}.
std::string query_text(const scrivel::Array &items);
// Whether an item's "disabled" is the boolean true.
bool item_disabled(const Dynamic &item);
// An entry of an object map, none when absent or undefined.
const Dynamic *item_field(const Dynamic &item, std::string_view name);

// A script function or a callable pm object.
bool list_callable(const Dynamic &value);
// Calls a list callback; anything else fails with "TypeError: callback is not a function".
NativeResult call_list_callback(const CallContext &ctx, const Dynamic &callback,
                                std::vector<Dynamic> args, std::string_view owner = {});

} // namespace selvor::script::postman
