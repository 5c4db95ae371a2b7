#pragma once

#include "domain/records/request.h"
#include "script/run/request_sender.h"
#include "script/run/run_setup.h"
#include "scrivel/types/dynamic.h"

namespace selvor::script {

// The plain script maps a Scrivel script sees as req, res, info and data.
// How req.url holds the query rows: as the send encodes them; as written (a Postman script
// before the send: newman's Url holds the collection's text); or as newman encodes the query it
// sent (a Postman script after the response).
enum class ReqQuery { sent, written, postman_sent };
scrivel::Dynamic build_req_object(const RequestState &request, ReqQuery query = ReqQuery::sent);
scrivel::Dynamic build_res_object(const ExchangeResponse &response);
// The bytes of the response's status line and headers as res.headerSize counts them.
std::uint64_t response_header_size(const ExchangeResponse &response);
scrivel::Dynamic build_info_object(const ScriptRunInfo &info);
scrivel::Dynamic pairs_to_script_map(const NamePairs &rows);
// A data row's value as scripts read it: its text, or the number, boolean or JSON value a
// JSON data file held.
scrivel::Dynamic data_row_value(const ScriptRunSetup &setup, std::string_view name,
                                std::string_view text);
// The whole data row as a script map of those values.
scrivel::Dynamic data_row_map(const ScriptRunSetup &setup);

} // namespace selvor::script
