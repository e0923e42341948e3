// The close request of the window end-to-end tests' helper, apart from the program's headers
// (Xlib has a type of its own named Screen).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
int CloseWindow(const char* windowId);
int CloseWindow(const char* windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::strtoul(windowId, nullptr, 0));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
