// The terminal device: the program in the terminal it was started from (over SSH too). Text mode is
// the terminal itself; the graphics frame is shown in braille on the alternate screen. Keys are
// read in raw mode from the terminal it is handed (/dev/tty, or a pseudo-terminal in the tests);
// the process's standard output is never touched.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "process/signals.h"
#include "terminal/braille_frame.h"
#include "terminal/key_decoder.h"
#include "terminal/text_output.h"

namespace {

// What the signal handlers and the exit paths need, at file scope because a handler can reach
// nothing else. Everything a handler touches is written only with async-signal-safe calls.
int TtyFd = -1;
termios SavedModes;
termios RawModes;
volatile sig_atomic_t RawActive = 0;        // the saved modes still have to be put back
volatile sig_atomic_t AlternateActive = 0;  // the alternate screen is showing
volatile sig_atomic_t PlainTerminal = 0;    // no escape sequences (TERM unset or dumb)
volatile sig_atomic_t BreakPending = 0;
volatile sig_atomic_t ResizePending = 0;
// The cursor is at the start of a fresh line on the normal screen (the last code sent was LF).
volatile sig_atomic_t AtLineStart = 1;
volatile sig_atomic_t ContinuePending = 0;  // resumed after a stop: take the terminal back
volatile sig_atomic_t Stops = 0;            // bumped by every stop
sigset_t HandlerMask;  // blocked while one of the handlers runs, so that none cuts into another
int SuspendCode = -1;  // the key that stops the program as the terminal's own would (Ctrl-Z)
int WakeRead = -1, WakeWrite = -1;  // the self-pipe that ends a poll when a signal came

constexpr int64_t EscapeWaitMs = 30;  // how long a lone ESC waits for the rest of a sequence
constexpr std::size_t HeldTextLimit = 1024;

// All of data, unless the terminal is gone or, with untilStop, the program was stopped on the way
// (Stops moved).
void WriteRaw(int fd, const char* data, std::size_t length, bool untilStop = false) {
  const sig_atomic_t stops = Stops;
  while (length > 0 && !(untilStop && Stops != stops)) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to do
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

template <std::size_t N>
void WriteLiteral(int fd, const char (&text)[N]) {
  WriteRaw(fd, text, N - 1);
}

// Gives the terminal back as it was; safe to call twice and from a signal handler. CAN first ends
// any escape sequence a frame was cut off in.
void RestoreTerminal() {
  if (!RawActive) return;
  RawActive = 0;
  if (!PlainTerminal) {
    if (AlternateActive) WriteLiteral(TtyFd, "\x18\x1b[?7h\x1b[?1049l");
    WriteLiteral(TtyFd, "\x18\x1b[?25h");
  }
  AlternateActive = 0;
  tcsetattr(TtyFd, TCSADRAIN, &SavedModes);
}

// However the program ends, the shell's prompt then starts on a line of its own.
void EndLine() {
  if (AtLineStart || TtyFd < 0) return;
  AtLineStart = 1;
  WriteLiteral(TtyFd, "\r\n");
}

void RestoreAtExit() {
  RestoreTerminal();
  EndLine();
}

void Wake() {
  int saved = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(WakeWrite, &byte, 1);
  errno = saved;
}

void OnInterrupt(int) {
  BreakPending = 1;
  Wake();
}

void OnResize(int) {
  ResizePending = 1;
  Wake();
}

void OnContinue(int) {
  ContinuePending = 1;
  Wake();
}

// Signals that end the process: the terminal first, then the signal's own action (the handler is
// installed with SA_RESETHAND, so the re-raised signal is delivered as default on return).
void OnFatal(int signal) {
  RestoreTerminal();
  EndLine();
  raise(signal);
}

bool InForeground() {
  const pid_t group = tcgetpgrp(TtyFd);
  return group != -1 && group == getpgrp();
}

// Job control: the terminal given back as it was, then the stop the signal means. After the
// continue the device takes the terminal back at its next operation.
void OnStop(int signal) {
  const int saved = errno;
  // In the background the terminal is the shell's: nothing to give back.
  if (InForeground()) RestoreTerminal();
  Stops = Stops + 1;
  struct sigaction own {};
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, &own);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);  // stopped here until continued
  sigprocmask(SIG_BLOCK, &just, nullptr);
  sigaction(signal, &own, nullptr);
  ContinuePending = 1;
  Wake();
  errno = saved;
}

struct SavedAction {
  int Signal;
  struct sigaction Action;
};
std::vector<SavedAction> SavedActions;

// Returns whether the handler is in place.
bool Install(const HandledSignal& entry) {
  void (*handler)(int) = OnFatal;
  int flags = SA_RESTART;
  switch (entry.Role) {
    case SignalRole::Break:
      handler = OnInterrupt;
      break;
    case SignalRole::Resize:
      handler = OnResize;
      break;
    case SignalRole::Stop:
      handler = OnStop;
      break;
    case SignalRole::Continue:
      handler = OnContinue;
      break;
    case SignalRole::End:
    case SignalRole::Fault:
      flags |= static_cast<int>(SA_RESETHAND);
      break;
  }
  struct sigaction old {};
  sigaction(entry.Number, nullptr, &old);
  // A signal ignored at start (nohup, a shell without job control) stays ignored.
  if (old.sa_handler == SIG_IGN && entry.Role != SignalRole::Resize &&
      entry.Role != SignalRole::Continue)
    return false;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandlerMask;
  action.sa_flags = flags;
  sigaction(entry.Number, &action, nullptr);
  SavedActions.push_back({entry.Number, old});
  return true;
}

// codeset receives the character set of the user's locale.
bool LocaleIsUtf8(std::string& codeset) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current ? current : "C";
  codeset = "unknown";
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset == "UTF-8";
}

std::string NoGraphicsWhy;  // for the user, when the terminal shows no graphics

class TerminalDevice final : public Device {
 public:
  explicit TerminalDevice(bool graphics) : GraphicsPossible(graphics) { ReadSize(); }
  ~TerminalDevice() override;

  bool HasGraphics() override { return GraphicsPossible; }
  std::string NoGraphicsReason() override { return NoGraphicsWhy; }
  void TextWritten(std::string_view bytes) override;
  void TextCleared() override;
  void ModeChanged(bool graphics) override;
  void Present(const Screen& screen) override;
  int FrameIntervalMs() const override { return 33; }
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  // BEL goes out with the text that holds it.
  void Beep() override {}

 private:
  void Send(const std::string& bytes);
  void ReadSize();
  void Resume(bool redraw);
  void RedrawTextLine();
  void Suspend(InputSink& sink, bool& delivered);
  void DeliverEvents(InputSink& sink, bool& delivered);
  void Draw(const Screen& screen);
  void TakeSignals(InputSink& sink, bool& delivered);
  void ReadKeys(InputSink& sink, bool& delivered);

  const bool GraphicsPossible;
  bool InGraphics = false;
  bool TtyGone = false;
  uint8_t PreviousCode = '\n';  // the last text code sent; the terminal starts on a fresh line
  std::string HeldText;         // text written while graphics showed, for after the restore
  int Columns = 80, Rows = 24, CellWidth = 0, CellHeight = 0;
  const Screen* LastPresented = nullptr;  // for a redraw after a resize or a stop
  BrailleFrame Frame;
  KeyDecoder Decoder;
  int64_t EscapeDeadline = 0;
  std::string Out;
  std::vector<InputEvent> Events;  // decoded, not yet delivered
};

TerminalDevice::~TerminalDevice() {
  RestoreTerminal();
  // What was written on the graphics screen (the "^C" of a Ctrl-Break) stays readable.
  if (!HeldText.empty()) {
    Out.clear();
    AppendTextOutput(HeldText, PreviousCode, !PlainTerminal, Out);
    Send(Out);
    AtLineStart = PreviousCode == '\n';
  }
  EndLine();
  for (auto it = SavedActions.rbegin(); it != SavedActions.rend(); ++it)
    sigaction(it->Signal, &it->Action, nullptr);
  SavedActions.clear();
  close(WakeRead);
  close(WakeWrite);
  close(TtyFd);
  WakeRead = WakeWrite = TtyFd = -1;
}

void TerminalDevice::ReadSize() {
  winsize size{};
  if (ioctl(TtyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    Columns = size.ws_col;
    Rows = size.ws_row;
    CellWidth = size.ws_xpixel / size.ws_col;
    CellHeight = size.ws_ypixel / size.ws_row;
  }
  Frame.Reset(FitFrame(Columns, Rows, CellWidth, CellHeight));
}

// The graphics frame is drawn again whole after a stop, so a write that a stop cut off is not
// finished on the shell's screen.
void TerminalDevice::Send(const std::string& bytes) {
  WriteRaw(TtyFd, bytes.data(), bytes.size(), InGraphics);
}

// After a continue: raw mode again, and the current view whole (the alternate screen with the
// frame, or the line being typed on a line of its own).
void TerminalDevice::Resume(bool redraw) {
  if (!ContinuePending) return;
  ContinuePending = 0;
  RawActive = 1;
  tcsetattr(TtyFd, TCSADRAIN, &RawModes);  // in the background this stops the program again
  ReadSize();
  if (InGraphics) {
    if (!PlainTerminal) {
      AlternateActive = 1;
      Send("\x1b[?1049h\x1b[?25l\x1b[?7l");
    }
    if (LastPresented != nullptr) Draw(*LastPresented);
  } else if (redraw) {
    RedrawTextLine();
  }
}

void TerminalDevice::RedrawTextLine() {
  if (LastPresented == nullptr) return;
  const Screen& screen = *LastPresented;
  const uint8_t* row = screen.Cells.data() + screen.CursorRow * TextColumns;
  int end = TextColumns;
  while (end > screen.CursorColumn && row[end - 1] == ' ') --end;
  std::string text(reinterpret_cast<const char*>(row), static_cast<std::size_t>(end));
  text.append(static_cast<std::size_t>(end - screen.CursorColumn), '\b');
  Out.assign(PlainTerminal ? "\r" : "\r\x1b[K");
  PreviousCode = '\r';
  AppendTextOutput(text, PreviousCode, !PlainTerminal, Out);
  Send(Out);
}

// The suspend key, read as a byte in raw mode: stop as the terminal would have stopped us.
void TerminalDevice::Suspend(InputSink& sink, bool& delivered) {
  DeliverEvents(sink, delivered);  // what came before the key, before the stop
  kill(0, SIGTSTP);
}

void TerminalDevice::DeliverEvents(InputSink& sink, bool& delivered) {
  for (const InputEvent& event : Events) sink.Deliver(event);
  if (!Events.empty()) delivered = true;
  Events.clear();
}

void TerminalDevice::TextWritten(std::string_view bytes) {
  Resume(false);
  if (InGraphics) {
    HeldText.append(bytes.substr(0, HeldTextLimit - std::min(HeldText.size(), HeldTextLimit)));
    return;
  }
  Out.clear();
  AppendTextOutput(bytes, PreviousCode, !PlainTerminal, Out);
  Send(Out);
  AtLineStart = PreviousCode == '\n';
}

void TerminalDevice::TextCleared() {
  Resume(false);
  if (InGraphics) return;
  if (PlainTerminal) {
    // Nothing can clear a dumb terminal; at least start afresh on a new line.
    if (PreviousCode != '\n') Send("\r\n");
  } else {
    Send("\x1b[H\x1b[2J");
  }
  PreviousCode = '\n';
  AtLineStart = 1;
}

void TerminalDevice::ModeChanged(bool graphics) {
  Resume(false);
  if (graphics == InGraphics) return;
  InGraphics = graphics;
  if (InGraphics) {
    // Alternate screen, cursor hidden, no autowrap: a cell in the last column never scrolls.
    AlternateActive = 1;
    Send("\x1b[?1049h\x1b[?25l\x1b[?7l");
    HeldText.clear();
    Frame.Reset(Frame.Layout());
  } else {
    Send("\x1b[?7h\x1b[?1049l\x1b[?25h");
    AlternateActive = 0;
    HeldText.clear();
    TextCleared();
  }
}

void TerminalDevice::Draw(const Screen& screen) {
  Frame.Render(screen);
  Out.clear();
  Frame.AppendChanges(Out);
  if (!Out.empty()) Send(Out);  // the whole frame in one write
}

void TerminalDevice::Present(const Screen& screen) {
  LastPresented = &screen;
  Resume(true);
  if (ResizePending) {
    ResizePending = 0;
    ReadSize();
  }
  if (InGraphics && screen.Graphics) Draw(screen);
}

void TerminalDevice::TakeSignals(InputSink& sink, bool& delivered) {
  Resume(true);
  if (BreakPending) {
    BreakPending = 0;
    sink.Deliver({InputKind::Break, 0, 0});
    delivered = true;
  }
  if (ResizePending) {
    ResizePending = 0;
    ReadSize();
    // The whole frame at the new size.
    if (InGraphics && LastPresented != nullptr) Draw(*LastPresented);
  }
  if (TtyGone) {
    // The terminal hung up: nobody can type any more, so end as Ctrl-Break would.
    sink.Deliver({InputKind::Break, 0, 0});
    delivered = true;
  }
}

void TerminalDevice::ReadKeys(InputSink& sink, bool& delivered) {
  uint8_t buffer[256];
  ssize_t n = read(TtyFd, buffer, sizeof buffer);
  if (n <= 0) {
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) TtyGone = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    // Only the terminal the program belongs to can stop it; elsewhere the key is Ctrl-Z, code 26.
    if (buffer[i] == SuspendCode && InForeground())
      Suspend(sink, delivered);
    else
      Decoder.Feed(buffer[i], Events);
  }
  EscapeDeadline = NowMs() + EscapeWaitMs;
  DeliverEvents(sink, delivered);
}

void TerminalDevice::WaitInput(int64_t timeoutMs, InputSink& sink) {
  const int64_t start = NowMs();
  bool delivered = false;
  for (;;) {
    TakeSignals(sink, delivered);
    int64_t now = NowMs();
    if (Decoder.Pending() && now >= EscapeDeadline) {
      Decoder.Flush(Events);
      DeliverEvents(sink, delivered);
    }
    if (delivered || TtyGone) return;
    int64_t wait = timeoutMs < 0 ? -1 : std::max<int64_t>(0, start + timeoutMs - now);
    if (Decoder.Pending() && (wait < 0 || EscapeDeadline - now < wait)) wait = EscapeDeadline - now;
    pollfd fds[2] = {{TtyFd, POLLIN, 0}, {WakeRead, POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(wait, INT_MAX)));
    if (ready > 0) {
      if (fds[1].revents & POLLIN) {
        char drain[64];
        while (read(WakeRead, drain, sizeof drain) > 0) {
        }
      }
      if (fds[0].revents & POLLIN)
        ReadKeys(sink, delivered);
      else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        TtyGone = true;
    } else if (ready < 0 && errno != EINTR) {
      return;
    }
    if (delivered) continue;  // once more round for a Break that came meanwhile
    if (timeoutMs >= 0 && NowMs() - start >= timeoutMs && !Decoder.Pending()) return;
    if (timeoutMs == 0) return;
  }
}

// Takes fd as the device's terminal, with the self-pipe for the signals; modes receives the
// terminal's modes as the user had them. On failure fd is closed.
bool TakeTerminal(int fd, termios& modes) {
  int pipeFds[2];
  if (tcgetattr(fd, &modes) != 0 || pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  TtyFd = fd;
  WakeRead = pipeFds[0];
  WakeWrite = pipeFds[1];
  return true;
}

// Whether the terminal can show the braille frame (escapes and a UTF-8 locale); sets
// PlainTerminal, and NoGraphicsWhy when it cannot.
bool CanShowGraphics() {
  const char* term = std::getenv("TERM");
  PlainTerminal = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
  std::string codeset;
  const bool graphics = !PlainTerminal && LocaleIsUtf8(codeset);
  if (PlainTerminal)
    NoGraphicsWhy = std::string("the terminal shows no graphics with TERM ") +
                    (term == nullptr || *term == '\0' ? "not set" : "dumb");
  else if (!graphics)
    NoGraphicsWhy = "the terminal shows no graphics without a UTF-8 locale (the character set is " +
                    codeset + "; LANG=C.UTF-8 would do)";
  return graphics;
}

// Raw input: no echo, no line discipline, no signals from keys (Ctrl-C arrives as code 3), no
// flow control (Ctrl-S is a line-editing key). Output processing stays as the user had it.
termios RawFrom(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The handlers of every signal the program handles, none cutting into another; and the key that
// stops the program, where the terminal's own would have stopped it (Ctrl-Z).
void InstallHandlers() {
  BreakPending = 0;
  ResizePending = 0;
  ContinuePending = 0;
  sigemptyset(&HandlerMask);
  for (const HandledSignal& entry : HandledSignals())
    if (entry.Role != SignalRole::Fault) sigaddset(&HandlerMask, entry.Number);
  bool stopsHandled = false;
  for (const HandledSignal& entry : HandledSignals())
    if (Install(entry) && entry.Number == SIGTSTP) stopsHandled = true;
  SuspendCode = -1;
  if (stopsHandled && (SavedModes.c_lflag & ISIG) && SavedModes.c_cc[VSUSP] != _POSIX_VDISABLE)
    SuspendCode = SavedModes.c_cc[VSUSP];
}

}  // namespace

std::unique_ptr<Device> OpenTerminalDevice(int fd) {
  if (fd < 0) return nullptr;
  termios modes{};
  if (!TakeTerminal(fd, modes)) return nullptr;
  const bool graphics = CanShowGraphics();
  // Saved once: a second device in the same run must not take the raw modes for the original.
  static bool saved = false;
  if (!saved) {
    SavedModes = modes;
    saved = true;
    std::atexit(RestoreAtExit);
  }
  RawModes = RawFrom(SavedModes);
  InstallHandlers();
  RawActive = 1;
  tcsetattr(fd, TCSADRAIN, &RawModes);
  return std::make_unique<TerminalDevice>(graphics);
}
