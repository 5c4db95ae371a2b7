#pragma once

#include "base/error.h"
#include "domain/records/request.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::curl {

// What a pasted curl command gives, from one parse: the request it sends and the status line
// after the paste, which names the files whose "@name" the command reads and the request keeps
// as text.
struct CurlPaste {
  RequestState request;
  std::string status;
};
std::expected<CurlPaste, Error> paste_from_curl(std::string_view text);

// The request a pasted curl command sends, or the parser's message.
std::expected<RequestState, Error> request_from_curl(std::string_view text);

// Enabled rows of a text such as "a=1&b=2", decoded as a form; pairs with no name are left out.
std::vector<KeyValue> form_rows_from_text(std::string_view text);

} // namespace selvor::curl
