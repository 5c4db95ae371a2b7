#pragma once

#include "base/error.h"
#include "domain/records/auth.h"
#include "script/postman/pm_object.h"

#include <expected>
#include <string>
#include <variant>
#include <vector>

namespace selvor::script::postman {

// The auth of a Postman request description ({type, basic: [...]} and the other kinds): the
// kinds the transport can sign, else a message naming the kind.
std::expected<AuthState, Error> auth_from_pm_spec(const Dynamic &auth);

// A method's value, or its failure text.
using PmOutcome = std::variant<Dynamic, std::string>;

// Hands an outcome to a script function callback, called on a later turn of the event loop
// with (failure) or (null, value), giving `with_callback`; an undefined callback gets a
// settled promise instead; any other callback drops the outcome.
NativeResult deliver_pm_outcome(const CallContext &ctx, const Dynamic &callback, PmOutcome outcome,
                                Dynamic with_callback);

// pm.sendRequest(request, callback): the callback runs on a later turn of the event loop with
// (failure) or (null, response) and `pm` is returned; without one, a settled promise.
NativeResult pm_send_request(const CallContext &ctx, const PmHandle &self,
                             std::vector<Dynamic> &args);

} // namespace selvor::script::postman
