#include "window/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "process/printable.h"

// The program's own ELF header, which the linker places at the start of its first segment: a
// module must have its class, byte order and machine.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

// Beyond these a header is not one a compiler wrote: refused before anything is allocated.
constexpr std::size_t MostProgramHeaders = 256;
constexpr std::size_t LargestNoteSegment = 64 * 1024;

bool ReadAt(int fd, void* into, std::size_t size, uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Whether [offset, offset + size) lies within a file of fileSize bytes.
bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// Why nobody but this user (or root) could have put this file or folder there; "" when so.
std::string Untrusted(const struct stat& status, const char* what) {
  if (status.st_uid != geteuid() && status.st_uid != 0)
    return std::string(what) + " belongs to another user";
  if (status.st_mode & (S_IWGRP | S_IWOTH)) return std::string("others can write to ") + what;
  return "";
}

std::size_t Aligned(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

// Whether the note segment's bytes hold the module note naming interface; unknown notes are
// skipped, and a note cut off by the segment's end ends the search.
bool NamesInterface(const std::vector<unsigned char>& notes, std::size_t alignment,
                    std::string_view interface) {
  const std::size_t owner = std::strlen(WindowModuleNoteOwner) + 1;
  for (std::size_t at = 0; notes.size() - at >= sizeof(ElfW(Nhdr));) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes.data() + at, sizeof header);
    at += sizeof header;
    const std::size_t nameSize = Aligned(header.n_namesz, alignment);
    const std::size_t descSize = Aligned(header.n_descsz, alignment);
    if (nameSize > notes.size() - at || descSize > notes.size() - at - nameSize) return false;
    const unsigned char* name = notes.data() + at;
    const unsigned char* desc = name + nameSize;
    if (header.n_type == WindowModuleNoteType && header.n_namesz == owner &&
        std::memcmp(name, WindowModuleNoteOwner, owner) == 0)
      return header.n_descsz == interface.size() &&
             std::memcmp(desc, interface.data(), interface.size()) == 0;
    at += nameSize + descSize;
  }
  return false;
}

// Why the open file is not a module this program can load; "" when it is one. Set otherVersion
// when it is a loadable module of another interface.
std::string CheckElf(int fd, uint64_t fileSize, std::string_view interface, bool& otherVersion) {
  otherVersion = false;
  ElfW(Ehdr) header;
  if (fileSize < sizeof header || !ReadAt(fd, &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "it is not an ELF file";
  const ElfW(Ehdr)& own = __ehdr_start;
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine)
    return "it is built for another machine";
  if (header.e_type != ET_DYN) return "it is not a shared object";
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      header.e_phnum > MostProgramHeaders)
    return "its program headers are damaged";
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (!Within(header.e_phoff, tableSize, fileSize) ||
      !ReadAt(fd, segments.data(), tableSize, header.e_phoff))
    return "it is cut short";
  bool loads = false, noted = false;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_NOTE) continue;
    // The dynamic loader maps these from the file: a part past its end faults on first touch.
    if (!Within(segment.p_offset, segment.p_filesz, fileSize)) return "it is cut short";
    if (segment.p_type == PT_LOAD) {
      loads = true;
    } else if (!noted && segment.p_filesz <= LargestNoteSegment) {
      std::vector<unsigned char> notes(segment.p_filesz);
      if (!ReadAt(fd, notes.data(), notes.size(), segment.p_offset)) return "it is cut short";
      noted = NamesInterface(notes, segment.p_align == 8 ? 8 : 4, interface);
    }
  }
  if (!loads) return "it maps nothing";
  otherVersion = !noted;
  return "";
}

}  // namespace

std::string WindowModuleFolder(const std::string& executableDir, const std::string& buildDir,
                               const std::string& installedDir) {
  namespace fs = std::filesystem;
  if (!buildDir.empty() && !executableDir.empty()) {
    const fs::path build = fs::path(buildDir).lexically_normal();
    const fs::path relative = fs::path(executableDir).lexically_normal().lexically_relative(build);
    if (!relative.empty() && *relative.begin() != "..")
      return (build / "lib/matrix-plane").string();
  }
  return installedDir;
}

ModuleFile OpenModuleFile(const std::string& path, std::string_view interface) {
  const std::string named = "the window module " + Printable(path);
  ModuleFile file;
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) {
    file.Problem = errno == ENOENT ? "the window module matrix-plane-window.so is not installed "
                                     "(looked for " +
                                         Printable(path) + ")"
                                   : named + " cannot be read: " + std::strerror(errno);
    return file;
  }
  const int fd = open(real, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    file.Problem = named + " cannot be read: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return file;
  }
  const std::string folder = std::filesystem::path(real).parent_path().string();
  struct stat folderStatus {};
  std::string why;
  if (!S_ISREG(status.st_mode))
    why = "it is not a file";
  else if (why = Untrusted(status, "it"); why.empty()) {
    if (stat(folder.c_str(), &folderStatus) != 0)
      why = std::string("its folder cannot be read: ") + std::strerror(errno);
    else
      why = Untrusted(folderStatus, "its folder");
  }
  if (!why.empty()) {
    file.Problem = named + " is not used: " + why;
    close(fd);
    return file;
  }
  bool otherVersion = false;
  why = CheckElf(fd, static_cast<uint64_t>(status.st_size), interface, otherVersion);
  if (!why.empty())
    file.Problem = named + " is not a valid module (" + why + ")";
  else if (otherVersion)
    file.Problem = named + " is from another version of matrix-plane";
  if (!file.Problem.empty()) {
    close(fd);
    return file;
  }
  file.Fd = fd;
  return file;
}
