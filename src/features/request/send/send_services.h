#pragma once

#include "app/services/request_execution_services.h"

#include <cstddef>
#include <optional>

namespace selvor::send {

// Request execution and the response body's search, selection and copy as the application
// core and the shell call them.
class SendServices final : public RequestExecutionServices {
public:
  void send_request(SelvorApp &app) override;
  void cancel_active_request(SelvorApp &app) override;
  bool is_active_tab_sending(const SelvorApp &app) override;
  void cancel_tab_request(SelvorApp &app, const std::string &tab_id) override;
  void prepare_last_response(SelvorApp &app, const std::string &tab_id) override;
  void save_cookie_jar(SelvorApp &app) override;
  void focus_response_search(SelvorApp &app) override;
  bool search_response_body(SelvorApp &app, bool backwards) override;
  void scroll_response_to_match(SelvorApp &app) override;
  bool response_has_selection(const SelvorApp &app) override;
  void clear_response_search(SelvorApp &app) override;
  bool copy_response_selection(SelvorApp &app, gui::App &cx) override;
  void select_all_response_body(SelvorApp &app) override;

private:
  // The line of the match the last search step selected.
  std::optional<std::size_t> match_line_;
};

} // namespace selvor::send
