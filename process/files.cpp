#include "process/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Emscripten's umask is its own, starting at 0777, and not the process's: under Node the real one
// is Node's; in a web page (files in memory only) the usual 022.
EM_JS(int, NodeUmask, (), {
  return typeof process == 'object' && typeof process.umask == 'function' ? process.umask() : 18;
});
#endif

namespace {

// The permissions a new file gets taken away, as open() would apply them.
mode_t CreationMask() {
#ifdef __EMSCRIPTEN__
  return static_cast<mode_t>(NodeUmask());
#else
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
#endif
}

FileWriteResult Failure(int error) {
  return {FileWrite::Failed, std::strerror(error)};
}

}  // namespace

FileWriteResult WriteWholeFile(const std::string& path, std::string_view bytes, bool overwrite) {
  // The temporary file in the same folder, so that the final move is a rename, never a copy.
  const std::size_t slash = path.rfind('/');
  std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                        ".matrix-plane-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int file = mkstemp(name.data());
  if (file < 0) return Failure(errno);
  const std::string temporary(name.data());
  auto fail = [&](int error) {
    unlink(temporary.c_str());
    return Failure(error);
  };
  // mkstemp makes it 0600; a picture is for others to read too, as any new file would be.
  if (fchmod(file, 0666 & ~CreationMask()) != 0) {
    const int error = errno;
    close(file);
    return fail(error);
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = wrote < 0 ? errno : ENOSPC;
      close(file);
      return fail(error);
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (close(file) != 0) return fail(errno);
  if (overwrite) {
    if (rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    return {FileWrite::Written, ""};
  }
  // link fails when the name is taken, whoever took it: nothing is ever overwritten.
  if (link(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    if (error == EEXIST) return {FileWrite::Exists, ""};
    return Failure(error);
  }
  unlink(temporary.c_str());
  return {FileWrite::Written, ""};
}
