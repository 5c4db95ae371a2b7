/*
 * Hands the secret texts of a request to a visitor by reference, auth fields first, so that it can
 * change them in place.
 */
#include "domain/records/request.h"

#include <fmt/format.h>

namespace selvor {

void for_each_request_secret(RequestState &request,
                             const std::function<void(std::string_view, std::string &)> &visit) {
  for (const AuthSecretField &secret : auth_secret_fields())
    visit(fmt::format("auth.{}", secret.path), secret.field(request.auth));
  // The index counts all rows, not just secret ones: if only the third is secret, its path holds
  // [2].
  for (std::size_t i = 0; i < request.vars.pre_request.size(); ++i)
    if (request.vars.pre_request[i].secret)
      visit(fmt::format("vars.pre_request[{}].value", i), request.vars.pre_request[i].value);
}

} // namespace selvor
