/*
 * Makes sure descriptors 0 to 2 are open at the start, and reports at the end whether standard
 * output was really written.
 */
#include "process/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void OpenClosedStandardStreams() {
  // Going upwards matters: the lower descriptors are open by then, so open returns fd.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is fd itself since it is closed.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool CloseStandardOutput(std::string_view name) {
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int error = flushed ? 0 : errno;
  // Closing can fail after a good flush; the first error is kept.
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (flushed && error == 0) return true;
  const std::string line =
      std::string(name) + ": write error: " + std::strerror(error != 0 ? error : EIO) + "\n";
  [[maybe_unused]] const ssize_t wrote = write(STDERR_FILENO, line.data(), line.size());
  return false;
}
