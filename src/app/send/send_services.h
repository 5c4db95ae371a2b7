#pragma once

#include "app/services/unbuilt_services.h"

namespace selvor::send {

// Request execution as the application core and the shell call it. The response search and
// selection stay with the stand-in until the response body actions are built.
class SendServices final : public UnbuiltRequestExecution {
public:
  void send_request(SelvorApp &app) override;
  void cancel_active_request(SelvorApp &app) override;
  bool is_active_tab_sending(const SelvorApp &app) override;
  void cancel_tab_request(SelvorApp &app, const std::string &tab_id) override;
  void prepare_last_response(SelvorApp &app, const std::string &tab_id) override;
  void save_cookie_jar(SelvorApp &app) override;
};

} // namespace selvor::send
