// selvor-probe app keys DIR KEY...: what each key press reached in the started window.
#include "app_session.h"
#include "probe.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace {

// Keys are pressed in order in one session, so a key acts on whatever state the earlier ones left.
// Each press gives one JSON line.
int run_app_keys(probe::Args args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: selvor-probe app keys DIR KEY...\n");
    return 2;
  }
  probe::AppSession session;
  if (!session.start(std::string(args[0])))
    return 1;
  auto window = session.window();
  for (size_t i = 1; i < args.size(); ++i) {
    std::string key(args[i]);
    // Cleared before each press, or a key that nothing took would show the record of the key
    // before it.
    session.app().last_input = {};
    auto typed = window.keystrokes(key);
    window.run_until_parked();
    const auto &last = session.app().last_input;
    nlohmann::ordered_json line{{"key", key}};
    // A key that couldn't be typed shows its error; otherwise an app action wins over the stage.
    if (!typed)
      line["error"] = typed.error().message;
    else if (last.action != selvor::no_app_action)
      line.update({{"action", last.action}, {"operation", last.operation}});
    else
      line.update({{"stage", last.stage}, {"operation", last.stage_operation}});
    std::cout << line.dump() << "\n";
  }
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("app keys",
                     "app keys DIR KEY...     start on DIR, press each key, print who took it",
                     run_app_keys);
