#include "process/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// What the system's default action for a signal does to a process that raises it.
enum class Default { Ends, Stops, Nothing };

Default DefaultAction(int signal) {
  const pid_t child = fork();
  if (child == 0) {
    // A group of its own, whose parent is outside it: never orphaned, where the stop signals'
    // default action would be discarded.
    setpgid(0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(signal, SIG_DFL);
    raise(signal);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Default::Stops;
  }
  return WIFSIGNALED(status) ? Default::Ends : Default::Nothing;
}

bool UnderValgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

std::map<int, SignalRole> Table() {
  std::map<int, SignalRole> roles;
  for (const HandledSignal& entry : HandledSignals())
    EXPECT_TRUE(roles.emplace(entry.Number, entry.Role).second) << "signal " << entry.Number;
  return roles;
}

// The table against the system itself: every signal that would end or stop the process is handled,
// with a role that gives the terminal back first.
TEST(Signals, EverySignalThatEndsOrStopsTheProcessIsHandled) {
  // Valgrind delivers some signals its own way (stops among them) and keeps one for itself.
  if (UnderValgrind()) GTEST_SKIP() << "the default actions are valgrind's under valgrind";
  const auto roles = Table();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    if (signal > 31 && signal < SIGRTMIN) continue;  // kept by the C library for itself
    SCOPED_TRACE(signal);
    const auto it = roles.find(signal);
    switch (DefaultAction(signal)) {
      case Default::Ends:
        ASSERT_NE(it, roles.end());
        EXPECT_TRUE(it->second == SignalRole::End || it->second == SignalRole::Fault ||
                    it->second == SignalRole::Break);
        break;
      case Default::Stops:
        ASSERT_NE(it, roles.end());
        EXPECT_EQ(it->second, SignalRole::Stop);
        break;
      case Default::Nothing:
        if (it != roles.end()) {
          EXPECT_TRUE(it->second == SignalRole::Resize || it->second == SignalRole::Continue);
        }
        break;
    }
  }
  EXPECT_EQ(roles.at(SIGINT), SignalRole::Break);
  EXPECT_EQ(roles.at(SIGCONT), SignalRole::Continue);
}

// Once held, signals from outside no longer end the process: it ends with the status it chose.
TEST(Signals, HeldSignalsCannotChangeTheExitStatus) {
  const pid_t child = fork();
  if (child == 0) {
    HoldSignalsUntilExit();
    for (int signal : {SIGINT, SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGPIPE, SIGTSTP, SIGRTMIN})
      kill(getpid(), signal);
    _exit(42);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

// A fault of the program's own still ends it by that fault.
TEST(Signals, FaultsAreNotHeld) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    HoldSignalsUntilExit();
    std::signal(SIGFPE, SIG_DFL);
    raise(SIGFPE);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGFPE);
}

}  // namespace
