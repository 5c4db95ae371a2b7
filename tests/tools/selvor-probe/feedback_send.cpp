/*
 * Builds a feedback report from option and value pairs, sends it, and prints what the service
 * answered or the error. Only the title is required, and --screenshot may be repeated; for the
 * other options the last value counts.
 */
#include "probe.h"

#include "features/feedback/send_feedback.h"

#include <cstdio>
#include <string>

namespace {

int run_feedback_send(probe::Args args) {
  std::string title, description, email, endpoint;
  std::vector<std::filesystem::path> shots;
  // Takes two arguments a step. With three arguments only the pair at 0 is read, and the odd count
  // is refused below. An unknown option clears the title and ends the loop, which leads to the
  // same usage text.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    std::string value(args[i + 1]);
    if (args[i] == "--title")
      title = value;
    else if (args[i] == "--description")
      description = value;
    else if (args[i] == "--email")
      email = value;
    else if (args[i] == "--screenshot")
      shots.emplace_back(value);
    else if (args[i] == "--endpoint")
      endpoint = value;
    else
      title.clear(), i = args.size();
  }
  if (title.empty() || args.size() % 2 != 0) {
    std::fprintf(stderr, "usage: selvor-probe feedback send --title T [--description D] "
                         "[--email E] [--screenshot FILE]... [--endpoint URL]\n");
    return 2;
  }
  auto submission = selvor::feedback::stamped_submission(title, description, email, shots);
  // Without the option, the endpoint set by stamped_submission stays.
  if (!endpoint.empty())
    submission.endpoint = endpoint;
  auto sent = selvor::feedback::send_feedback_task(submission);
  if (!sent) {
    std::printf("error: %s\n", sent.error().message.c_str());
    return 1;
  }
  std::printf("sent %s\n", sent->c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("feedback send",
                     "feedback send --title T [--description D] [--email E] [--screenshot "
                     "FILE]... [--endpoint URL]   post a feedback report",
                     run_feedback_send);
