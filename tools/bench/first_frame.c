/* SPDX-License-Identifier: GPL-3.0-or-later */
// Usage: bench_first_frame PROGRAM [ARGUMENT...]
//
// Starts PROGRAM on the X display in $DISPLAY and prints, in milliseconds,
// how long it took until the X server saw the first drawing into one of
// its top-level windows: the first frame a user would see. The DAMAGE
// extension reports that drawing; drawing into an unmapped window has no
// effect, so the report also means the window was shown. PROGRAM is then
// ended with SIGTERM. Exits 1 if no frame came within 30 seconds.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
  kDamageQueryVersion = 0,
  kDamageCreate = 1,
  kReportNonEmpty = 3,
  kTimeoutSeconds = 30,
};

typedef struct {
  CARD8 reqType;
  CARD8 damageReqType;
  CARD16 length;
  CARD32 majorVersion;
  CARD32 minorVersion;
} QueryVersionRequest;

typedef struct {
  CARD8 reqType;
  CARD8 damageReqType;
  CARD16 length;
  CARD32 damage;
  CARD32 drawable;
  CARD8 level;
  CARD8 pad[3];
} CreateRequest;

static int damage_opcode;
static int damage_event;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Xlib drops events of extensions it does not know; this keeps a
// DamageNotify, with the damaged drawable as its window.
static Bool DamageToEvent(Display* display, XEvent* event, xEvent* wire) {
  CARD32 drawable;
  memcpy(&drawable, (const char*)wire + 4, sizeof drawable);
  event->xany.type = wire->u.u.type & 0x7f;
  event->xany.serial = _XSetLastRequestRead(display, (xGenericReply*)wire);
  event->xany.send_event = (wire->u.u.type & 0x80) != 0;
  event->xany.display = display;
  event->xany.window = drawable;
  return True;
}

// The server accepts DAMAGE requests only after the version is agreed.
static Bool QueryDamageVersion(Display* display) {
  LockDisplay(display);
  QueryVersionRequest* request =
      _XGetRequest(display, (CARD8)damage_opcode, sizeof *request);
  request->damageReqType = kDamageQueryVersion;
  request->majorVersion = 1;
  request->minorVersion = 1;
  xReply reply;
  Status status = _XReply(display, &reply, 0, xTrue);
  UnlockDisplay(display);
  return status != 0;
}

static void WatchDrawing(Display* display, Window window) {
  LockDisplay(display);
  CreateRequest* request =
      _XGetRequest(display, (CARD8)damage_opcode, sizeof *request);
  request->damageReqType = kDamageCreate;
  request->damage = (CARD32)XAllocID(display);
  request->drawable = (CARD32)window;
  request->level = kReportNonEmpty;
  UnlockDisplay(display);
  XFlush(display);
}

// A window may be gone before its watch is set up; that is no error here.
static int IgnoreError(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: bench_first_frame PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("bench_first_frame: cannot open the display\n", stderr);
    return 1;
  }
  int first_error;
  if (!XQueryExtension(display, "DAMAGE", &damage_opcode, &damage_event,
                       &first_error)) {
    fputs("bench_first_frame: the X server has no DAMAGE extension\n", stderr);
    return 1;
  }
  XESetWireToEvent(display, damage_event, DamageToEvent);
  XSetErrorHandler(IgnoreError);
  if (!QueryDamageVersion(display)) return 1;
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = Now();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  if (child < 0) return 1;

  double frame = -1;
  while (frame < 0 && Now() - start < kTimeoutSeconds * 1e3) {
    if (XPending(display) == 0) {
      int status;
      if (waitpid(child, &status, WNOHANG) == child) {
        fprintf(stderr, "bench_first_frame: %s ended before a frame\n",
                argv[1]);
        return 1;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(ConnectionNumber(display), &readable);
      struct timeval tick = {0, 100000};
      select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &tick);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
      WatchDrawing(display, event.xcreatewindow.window);
    } else if (event.type == damage_event) {
      frame = Now() - start;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  if (frame < 0) {
    fprintf(stderr, "bench_first_frame: no frame from %s\n", argv[1]);
    return 1;
  }
  printf("%.3f\n", frame);
  return 0;
}
