/*
 * Cuts the name to 15 bytes first, because pthread_setname_np refuses a longer one outright.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <string>

namespace selvor::platform {

void set_current_thread_name(std::string_view name) {
  const std::string text(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), text.c_str());
}

} // namespace selvor::platform
