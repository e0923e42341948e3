#include "process/signals.h"

#include <csignal>
#include <vector>

namespace {

// Every signal whose default action ends the process is here, with those the terminal needs for
// job control and resizing; SIGKILL and SIGSTOP cannot be caught.
constexpr HandledSignal Fixed[] = {
    {SIGINT, SignalRole::Break},  {SIGWINCH, SignalRole::Resize}, {SIGTSTP, SignalRole::Stop},
    {SIGTTIN, SignalRole::Stop},  {SIGTTOU, SignalRole::Stop},    {SIGCONT, SignalRole::Continue},
    {SIGHUP, SignalRole::End},    {SIGTERM, SignalRole::End},     {SIGQUIT, SignalRole::End},
    {SIGUSR1, SignalRole::End},   {SIGUSR2, SignalRole::End},     {SIGPIPE, SignalRole::End},
    {SIGALRM, SignalRole::End},   {SIGVTALRM, SignalRole::End},   {SIGPROF, SignalRole::End},
    {SIGIO, SignalRole::End},     {SIGXCPU, SignalRole::End},     {SIGXFSZ, SignalRole::End},
#ifdef SIGPWR
    {SIGPWR, SignalRole::End},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalRole::End},
#endif
    {SIGSEGV, SignalRole::Fault}, {SIGBUS, SignalRole::Fault},    {SIGFPE, SignalRole::Fault},
    {SIGILL, SignalRole::Fault},  {SIGTRAP, SignalRole::Fault},   {SIGSYS, SignalRole::Fault},
    {SIGABRT, SignalRole::Fault},
};

std::vector<HandledSignal> MakeTable() {
  std::vector<HandledSignal> table(std::begin(Fixed), std::end(Fixed));
  // The real-time signals end the process too; their range is known only at run time.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    table.push_back({signal, SignalRole::End});
  return table;
}

}  // namespace

std::span<const HandledSignal> HandledSignals() {
  static const std::vector<HandledSignal> Table = MakeTable();
  return Table;
}

void HoldSignalsUntilExit() {
  sigset_t held;
  sigemptyset(&held);
  for (const HandledSignal& entry : HandledSignals())
    if (entry.Role != SignalRole::Fault) sigaddset(&held, entry.Number);
  sigprocmask(SIG_BLOCK, &held, nullptr);
}
