/* Launches a program and times its start from outside: the X server reports when a window of
 * the program's size (not the one-pixel helper windows) is mapped and first drawn into (its
 * damage extension, the same event the start benchmark times); start_shim.c, preloaded, adds
 * the moment the loader hands over to the program. Each round runs the program on a fresh
 * XDG_DATA_HOME with SELVOR_STARTUP_TRACE in it, prints one line, the trace after it, and ends
 * the program (and what it started) once the frame is drawn. Needs an X server.
 *   start_watch ROUNDS PROGRAM [ARGS...]   (bench/window_start/start_phases.py runs it) */
#define _GNU_SOURCE
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static xcb_connection_t *conn;
static uint8_t opcode, first_event;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static unsigned send_damage(void *request, size_t size, int is_void) {
  ((uint8_t *)request)[0] = opcode;
  xcb_protocol_request_t info = {1, NULL, opcode, (uint8_t)is_void};
  struct iovec parts[3] = {{0}, {0}, {request, size}};
  return xcb_send_request(conn, is_void ? 0 : XCB_REQUEST_CHECKED, parts + 2, &info);
}

/* The children of pid, from /proc; at most max. */
static int children(int pid, int *out, int max) {
  int n = 0;
  DIR *d = opendir("/proc");
  struct dirent *e;
  while (d && (e = readdir(d)) && n < max) {
    int p = atoi(e->d_name), ppid = 0;
    char path[64], buf[512], state;
    if (p <= 0)
      continue;
    snprintf(path, sizeof path, "/proc/%d/stat", p);
    FILE *f = fopen(path, "r");
    if (!f)
      continue;
    size_t len = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[len] = 0;
    char *close_paren = strrchr(buf, ')');
    if (close_paren && sscanf(close_paren + 2, "%c %d", &state, &ppid) == 2 && ppid == pid)
      out[n++] = p;
  }
  if (d)
    closedir(d);
  return n;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: start_watch ROUNDS PROGRAM [ARGS...]\n");
    return 2;
  }
  /* A connection made while Xvfb resets after the last run's client left is refused or
   * answers no extension: it is made again until the server is back. */
  xcb_query_extension_reply_t *ext = NULL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (attempt > 0) {
      xcb_disconnect(conn);
      nanosleep(&(struct timespec){0, 20 * 1000 * 1000}, NULL);
    }
    conn = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(conn))
      continue;
    ext = xcb_query_extension_reply(conn, xcb_query_extension(conn, 6, "DAMAGE"), NULL);
    if (ext && ext->present)
      break;
    free(ext);
    ext = NULL;
  }
  if (xcb_connection_has_error(conn)) {
    fprintf(stderr, "start_watch: no X server\n");
    return 1;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
  if (!ext || !ext->present) {
    fprintf(stderr, "start_watch: the X server has no damage extension\n");
    return 1;
  }
  opcode = ext->major_opcode;
  first_event = ext->first_event;
  free(ext);
  struct {
    uint8_t major, minor;
    uint16_t length;
    uint32_t client_major, client_minor;
  } version = {0, 0, 0, 1, 1};
  free(xcb_wait_for_reply(conn, send_damage(&version, sizeof version, 0), NULL));
  uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(conn);

  const int rounds = atoi(argv[1]);
  for (int r = 0; r < rounds; ++r) {
    char dir[] = "/tmp/start_watch.XXXXXX";
    if (!mkdtemp(dir))
      return 1;
    char trace[128], shim[128];
    snprintf(trace, sizeof trace, "%s/trace.txt", dir);
    snprintf(shim, sizeof shim, "%s/shim.txt", dir);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("SELVOR_STARTUP_TRACE", trace, 1);
    setenv("START_SHIM_FILE", shim, 1);
    xcb_window_t watched[64];
    int nwatched = 0;
    const double start = now_ms();
    const int pid = fork();
    if (pid == 0) {
      execvp(argv[2], argv + 2);
      _exit(127);
    }
    double mapped = -1, drawn = -1;
    while (drawn < 0 && now_ms() - start < 20000) {
      xcb_generic_event_t *e;
      while ((e = xcb_poll_for_event(conn))) {
        const double at = now_ms() - start;
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
          xcb_create_notify_event_t *c = (xcb_create_notify_event_t *)e;
          if (c->width >= 100 && c->height >= 100 && nwatched < 64) {
            struct {
              uint8_t major, minor;
              uint16_t length;
              uint32_t damage, drawable;
              uint8_t level, pad[3];
            } create = {0, 1, 0, xcb_generate_id(conn), c->window, 3, {0}};
            send_damage(&create, sizeof create, 1);
            xcb_flush(conn);
            watched[nwatched++] = c->window;
          }
        } else if (type == XCB_MAP_NOTIFY || type == first_event) {
          uint32_t window = type == XCB_MAP_NOTIFY ? ((xcb_map_notify_event_t *)e)->window : 0;
          if (type == first_event)
            memcpy(&window, (char *)e + 4, sizeof window);
          for (int i = 0; i < nwatched; ++i)
            if (watched[i] == window) {
              if (type == XCB_MAP_NOTIFY && mapped < 0)
                mapped = at;
              if (type == first_event && drawn < 0)
                drawn = at;
            }
        }
        free(e);
      }
      struct pollfd p = {xcb_get_file_descriptor(conn), POLLIN, 0};
      poll(&p, 1, 1);
    }
    /* The program and everything it started, breadth first. */
    int all[256] = {pid}, n = 1;
    for (int i = 0; i < n && n < 256; ++i)
      n += children(all[i], all + n, 256 - n);
    for (int i = 0; i < n; ++i)
      kill(all[i], SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    printf("round %d mapped %.2f drawn %.2f\n", r, mapped, drawn);
    /* The shim's lines: "main PROGRAM CLOCK_MONOTONIC_NS", as milliseconds since the launch. */
    FILE *f = fopen(shim, "r");
    char what[16], program[512];
    long long ns;
    while (f && fscanf(f, "%15s %511s %lld", what, program, &ns) == 3)
      printf("[shim] %s %s %.2f\n", what, program, ns / 1e6 - start);
    if (f)
      fclose(f);
    f = fopen(trace, "r");
    char line[512];
    while (f && fgets(line, sizeof line, f))
      fputs(line, stdout);
    if (f)
      fclose(f);
    fflush(stdout);
    char rm[160];
    snprintf(rm, sizeof rm, "rm -rf '%s'", dir);
    if (system(rm) != 0)
      fprintf(stderr, "start_watch: could not remove %s\n", dir);
  }
  return 0;
}
