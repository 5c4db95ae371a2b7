#pragma once

#include "script/postman/pm_object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::script::postman {

// A URL taken apart as the SDK's Url: {{placeholders}} are opaque, nothing is decoded or
// checked, and the query and path variables are live lists.
class Url final : public PmClass {
public:
  Url();
  std::string_view class_name() const override { return "Url"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override;
  NativeResult set_property(const CallContext &ctx, const PmHandle &self, std::string_view name,
                            Dynamic value) override;
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name,
                                          std::vector<Dynamic> &args) override;
  std::vector<std::string> own_keys() const override;
  Dynamic plain_map() const override;
  std::string text_form() const override { return text(false); }

  // From a URL text, or from an options object {protocol, host, path, query, ...}.
  void fill(const CallContext *ctx, const Dynamic &value);
  std::string text(bool force_protocol) const;
  std::string host_text() const;
  std::string path_text(bool unresolved) const;
  std::string query_string() const;
  void replace_variables(PmHandle list) { variables_ = std::move(list); }

private:
  Dynamic protocol_, auth_, host_, port_, path_, hash_;
  PmHandle query_, variables_;
};

// The parts of a URL text; an absent part is none.
struct ParsedUrlText {
  std::optional<std::string> protocol;
  std::optional<std::vector<std::string>> auth;
  std::optional<std::vector<std::string>> host;
  std::optional<std::string> port;
  std::optional<std::vector<std::string>> path;
  std::optional<std::vector<std::string>> query;
  std::optional<std::string> hash;
};
ParsedUrlText parse_url_text(std::string_view text);

std::shared_ptr<Url> new_url_from_text(std::string_view text);

} // namespace selvor::script::postman
