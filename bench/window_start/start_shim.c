/* Preloaded by bench/window_start/start_phases.py: appends "main PROGRAM NS" to
 * $START_SHIM_FILE (CLOCK_MONOTONIC) when the C library is about to run the program's static
 * constructors and main, which is when the loader has mapped and relocated every library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef int (*main_fn)(int, char **, char **);
typedef int (*start_fn)(main_fn, int, char **, void (*)(void), void (*)(void), void (*)(void),
                        void *);

int __libc_start_main(main_fn main, int argc, char **argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void *stack_end) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const char *path = getenv("START_SHIM_FILE");
  FILE *out = path ? fopen(path, "a") : NULL;
  if (out) {
    fprintf(out, "main %s %lld\n", argv[0], (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    fclose(out);
  }
  start_fn real = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
  return real(main, argc, argv, init, fini, rtld_fini, stack_end);
}
