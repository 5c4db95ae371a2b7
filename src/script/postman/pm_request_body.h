#pragma once

#include "script/postman/pm_object.h"

#include "scrivel/types/script_map.h"

#include <memory>
#include <optional>
#include <string>

namespace selvor::script::postman {

// A request's body as the SDK's RequestBody: named entries (mode, raw, urlencoded, formdata,
// file, graphql, options, disabled) read and written as properties.
class RequestBody final : public PmClass {
public:
  std::string_view class_name() const override { return "RequestBody"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override;
  NativeResult set_property(const CallContext &ctx, const PmHandle &self, std::string_view name,
                            Dynamic value) override;
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name,
                                          std::vector<Dynamic> &args) override;
  std::vector<std::string> own_keys() const override;
  Dynamic plain_map() const override;
  std::string text_form() const override;

  // Fills the body from a text (a raw body) or an options object {mode, raw, urlencoded, ...};
  // options without a truthy mode change nothing.
  void fill(const CallContext *ctx, const Dynamic &spec);
  bool is_empty() const;
  // The "mode" entry's text, empty without one.
  std::string mode() const;
  const scrivel::ScriptMap &entries() const noexcept { return entries_; }

private:
  scrivel::ScriptMap entries_;
};

// A new body filled from a text or an options object.
std::shared_ptr<RequestBody> new_request_body(const CallContext *ctx, const Dynamic &spec);
std::shared_ptr<RequestBody> as_request_body(const Dynamic &value);
// A key of an options object: an object map's entry or a pm object's property; none when
// absent.
std::optional<Dynamic> spec_field(const CallContext *ctx, const Dynamic &spec,
                                  std::string_view name);

} // namespace selvor::script::postman
