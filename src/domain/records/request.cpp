#include "domain/records/request.h"

#include <fmt/format.h>

namespace selvor {

void for_each_request_secret(RequestState &request,
                             const std::function<void(std::string_view, std::string &)> &visit) {
  for (const AuthSecretField &secret : auth_secret_fields())
    visit(fmt::format("auth.{}", secret.path), secret.field(request.auth));
  for (std::size_t i = 0; i < request.vars.pre_request.size(); ++i)
    if (request.vars.pre_request[i].secret)
      visit(fmt::format("vars.pre_request[{}].value", i), request.vars.pre_request[i].value);
}

void for_each_request_local_path(
    RequestState &request, const std::function<void(std::string_view, std::string &)> &visit) {
  visit("binary_file", request.binary_file);
  visit("settings.proxy_url", request.settings.proxy_url);
  for (std::size_t i = 0; i < request.multipart_params.size(); ++i)
    if (request.multipart_params[i].kind == MultipartKind::file)
      visit(fmt::format("multipart_params[{}].value", i), request.multipart_params[i].value);
}

} // namespace selvor
