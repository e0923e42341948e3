// The C++ ends of the calls between the canvas device and canvas.js: the JavaScript functions the
// device's host is made of, and the functions the page's events call, which canvas.js is handed
// when it starts (an exported function would cost the page a JavaScript wrapper of its own).
#include "canvas/browser.h"

#include <emscripten.h>

#include <cstdint>

#include "canvas/page_keys.h"

extern "C" {
void CanvasStart(char* keyFields, int fieldSize, int (*keyDown)(int, int, int, int, int, int, int),
                 int (*pasted)(int, int), int (*stop)(), void (*savePicture)(),
                 void (*copyPicture)());
void CanvasTouchStart(char* fieldText, int fieldSize, int (*fieldInput)(), int (*keyRow)(int),
                      int (*tapped)());
void CanvasCaret(int x, int y);
void CanvasWait(int timeoutMs);
void CanvasSize(int width, int height);
void CanvasDraw(int x, int y, int width, int height, const uint8_t* rgba);
void CanvasMirror(const char* text);
void CanvasOffer(const char* name, const uint8_t* bytes, int size);
void CanvasRunBegins();
void CanvasRunEnds(int status, const char* message, const char* output);
void CanvasWaitRunAgain();
void CanvasDescribe(const char* name, const char* description);
void CanvasAnnounce(const char* text);
void CanvasNote(const char* text);
void CanvasPost(const char* event, int status);
int CanvasFragment(char* buffer, int size);
void CanvasCopy(const uint8_t* bytes, int size);
}

namespace {

// Where the page writes a keydown event's KeyboardEvent.key and .code (UTF-8, NUL-terminated,
// cut to fit) before it calls KeyDown.
constexpr int KeyFieldSize = 64;
char KeyFields[2 * KeyFieldSize];

// The page's events; each returns true when the page should keep the browser from acting on the
// event and end the program's wait.
int KeyDown(int shift, int ctrl, int alt, int meta, int altGraph, int composing, int inField) {
  CanvasDevice* canvas = CanvasInUse();
  if (canvas == nullptr) return 0;
  KeyFields[KeyFieldSize - 1] = KeyFields[2 * KeyFieldSize - 1] = 0;
  const unsigned modifiers = (shift ? KeyShift : 0) | (ctrl ? KeyCtrl : 0) | (alt ? KeyAlt : 0) |
                             (meta ? PageMeta : 0) | (altGraph ? PageAltGraph : 0) |
                             (composing ? PageComposing : 0) | (inField ? PageInField : 0);
  return canvas->KeyDown({KeyFields, KeyFields + KeyFieldSize, modifiers});
}

int Pasted(int codePoint, int first) {
  CanvasDevice* canvas = CanvasInUse();
  return canvas != nullptr && canvas->Pasted(static_cast<char32_t>(codePoint), first != 0);
}

int Stop() {
  CanvasDevice* canvas = CanvasInUse();
  return canvas != nullptr && canvas->Stop();
}

void SavePicture() {
  if (CanvasDevice* canvas = CanvasInUse()) canvas->SavePicture();
}

void CopyPicture() {
  if (CanvasDevice* canvas = CanvasInUse()) canvas->CopyPicture();
}

// The on-screen keyboard's field's text (UTF-8, NUL-terminated; the field holds at most 500 UTF-16
// units, each at most 3 bytes).
constexpr int FieldSize = 1504;
char FieldText[FieldSize];

int FieldInput() {
  CanvasDevice* canvas = CanvasInUse();
  return canvas != nullptr ? canvas->FieldInput(FieldText) : 0;
}

int KeyRow(int index) {
  CanvasDevice* canvas = CanvasInUse();
  return canvas != nullptr && canvas->KeyRowPressed(index);
}

int Tapped() {
  CanvasDevice* canvas = CanvasInUse();
  return canvas != nullptr && canvas->PictureTapped();
}

void Start() {
  CanvasStart(KeyFields, KeyFieldSize, KeyDown, Pasted, Stop, SavePicture, CopyPicture);
  CanvasTouchStart(FieldText, FieldSize, FieldInput, KeyRow, Tapped);
}

// Wait and WaitRunAgain are the JavaScript functions themselves (see CanvasHost).
const CanvasHost Host{Start,          CanvasWait,         emscripten_get_now, CanvasSize,
                      CanvasDraw,     CanvasMirror,       CanvasOffer,        CanvasRunBegins,
                      CanvasRunEnds,  CanvasWaitRunAgain, CanvasCaret,        CanvasDescribe,
                      CanvasAnnounce, CanvasNote,         CanvasPost,         CanvasFragment,
                      CanvasCopy};

}  // namespace

const CanvasHost& BrowserCanvasHost() {
  return Host;
}
