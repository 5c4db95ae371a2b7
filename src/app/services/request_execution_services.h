#pragma once

#include <string>

namespace gui {
class App;
}

namespace selvor {

struct SelvorApp;

// What the application core needs of request execution and the response view.
class RequestExecutionServices {
public:
  virtual ~RequestExecutionServices() = default;
  virtual void send_request(SelvorApp &app) = 0;
  virtual void cancel_active_request(SelvorApp &app) = 0;
  virtual bool is_active_tab_sending(const SelvorApp &app) = 0;
  virtual void focus_response_search(SelvorApp &app) = 0;
  // True when a new match was selected.
  virtual bool search_response_body(SelvorApp &app, bool backwards) = 0;
  virtual void scroll_response_to_match(SelvorApp &app) = 0;
  virtual bool response_has_selection(const SelvorApp &app) = 0;
  virtual void clear_response_search(SelvorApp &app) = 0;
  virtual bool copy_response_selection(SelvorApp &app, gui::App &cx) = 0;
  virtual void select_all_response_body(SelvorApp &app) = 0;
  // The tab is closing: its request in flight, if any, is cancelled.
  virtual void cancel_tab_request(SelvorApp &app, const std::string &tab_id) = 0;
  // Formats a tab's last response for display and queues its JSON pretty-printing.
  virtual void prepare_last_response(SelvorApp &app, const std::string &tab_id) = 0;
  // Writes `SelvorApp::cookie_jar` to the data folder.
  virtual void save_cookie_jar(SelvorApp &app) = 0;
};

} // namespace selvor
