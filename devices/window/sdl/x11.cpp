#include "x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <vector>

namespace {

// Xlib's functions, from the library SDL loaded (the module does not link it).
struct Xlib {
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&XSync) Sync = nullptr;
};

bool Resolve(Xlib& x) {
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  x.InternAtom = reinterpret_cast<decltype(x.InternAtom)>(dlsym(library, "XInternAtom"));
  x.GetWindowProperty =
      reinterpret_cast<decltype(x.GetWindowProperty)>(dlsym(library, "XGetWindowProperty"));
  x.Free = reinterpret_cast<decltype(x.Free)>(dlsym(library, "XFree"));
  x.SetErrorHandler =
      reinterpret_cast<decltype(x.SetErrorHandler)>(dlsym(library, "XSetErrorHandler"));
  x.Sync = reinterpret_cast<decltype(x.Sync)>(dlsym(library, "XSync"));
  dlclose(library);  // still loaded by SDL
  return x.InternAtom && x.GetWindowProperty && x.Free && x.SetErrorHandler && x.Sync;
}

// A window manager that went away leaves its check window's id behind: asking a window that no
// longer exists is an error, which must not reach the default handler (it ends the process).
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// The 32-bit items of a property (windows, atoms); empty when it is not set or not of that type.
std::vector<unsigned long> Property(const Xlib& x, Display* display, Window window, Atom name,
                                    Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (x.GetWindowProperty(display, window, name, 0, 4096, False, type, &actualType, &format, &count,
                          &after, &data) == Success &&
      data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) x.Free(data);
  return items;
}

// An EWMH window manager that lists full screen among what it supports: its check window names
// itself, so that one left by a manager gone away does not count.
bool ManagerOffersFullScreen(const Xlib& x, Display* display) {
  const Atom check = x.InternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = x.InternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullScreen = x.InternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullScreen == None) return false;
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> manager = Property(x, display, root, check, XA_WINDOW);
  if (manager.size() != 1) return false;
  const std::vector<unsigned long> itself = Property(x, display, manager[0], check, XA_WINDOW);
  if (itself.size() != 1 || itself[0] != manager[0]) return false;
  for (const unsigned long atom : Property(x, display, root, supported, XA_ATOM))
    if (atom == fullScreen) return true;
  return false;
}

}  // namespace

bool DisplayGrantsFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Xlib x;
  if (!Resolve(x)) return true;  // cannot tell: as before
  Display* display = info.info.x11.display;
  x.Sync(display, False);
  auto* previous = x.SetErrorHandler(IgnoreError);
  const bool offered = ManagerOffersFullScreen(x, display);
  x.Sync(display, False);
  x.SetErrorHandler(previous);
  return offered;
}
