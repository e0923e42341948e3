// Where the window module is taken from, and the checks of its file before it is loaded: the
// module as built passes; cut-off, foreign, other-version and planted copies of it do not.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "temp_folder.h"
#include "window/interface.h"
#include "window/module_file.h"

namespace fs = std::filesystem;

// Its e_machine names the machine this test runs on, from which the test of damaged modules picks
// a different one.
extern "C" const ElfW(Ehdr) __ehdr_start;  // this program's own header, from the linker

namespace {

// Where the file's last loaded segment ends: the least a whole module holds.
std::size_t LoadedEnd(const std::string& bytes) {
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes.data());
  // e_phoff counts bytes from the start of the file, so it is added before the cast. Nothing is
  // checked here: bytes must be an intact module.
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(bytes.data() + header->e_phoff);
  // The file size of a segment counts, not its size in memory, because zero-filled data takes no
  // room in the file. A segment at offset 0x2000 with 0x300 bytes in the file ends at 0x2300.
  std::size_t end = 0;
  for (int i = 0; i < header->e_phnum; ++i)
    if (segments[i].p_type == PT_LOAD)
      end = std::max<std::size_t>(end, segments[i].p_offset + segments[i].p_filesz);
  return end;
}

TEST(WindowModuleFolder, ABuildTreeProgramTakesItsOwnBuildsModuleOnly) {
  struct Case {
    const char* Executable;
    const char* Build;
    const char* Expected;
  };
  // The build's module folder is expected only when the program's folder is the build folder or
  // below it. A plain prefix comparison would wrongly accept /src/build2, and also
  // /src/build/../other, which really means /src/other. An empty path on either side selects the
  // installed folder.
  const Case cases[] = {
      {"/src/build", "/src/build", "/src/build/lib/matrix-plane"},
      {"/src/build/tests", "/src/build", "/src/build/lib/matrix-plane"},
      // Not below it, however alike the names: an installed program takes its install's.
      {"/src/build2", "/src/build", "/installed"},
      {"/src", "/src/build", "/installed"},
      {"/src/build/../other", "/src/build", "/installed"},
      {"/usr/bin", "/src/build", "/installed"},
      {"", "/src/build", "/installed"},
      {"/src/build", "", "/installed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowModuleFolder(c.Executable, c.Build, "/installed"), c.Expected)
        << c.Executable << " built in " << c.Build;
}

// Writes copies of the built module, intact or edited, into a temporary folder and compares the
// problem text OpenModuleFile gives for them; an empty text means the copy was accepted. The
// folder and file modes are set explicitly, so a refusal comes from what the test changed and not
// from the umask.
class WindowModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built =
        fs::path(MATRIX_PLANE_BUILD_DIR) / "lib/matrix-plane/matrix-plane-window.so";
    // A skip in SetUp also keeps the test body from running, so no test sees an empty Module.
    if (!fs::exists(built)) GTEST_SKIP() << "this build has no window module";
    Module = ReadWholeFile(built);
    // With an empty Dir, Folder would become the relative path "lib" in the working directory.
    ASSERT_FALSE(Dir.empty());
    Folder = Dir / "lib";
    fs::create_directory(Folder);
    fs::permissions(Folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  // The module's bytes, changed by edit, as Folder/matrix-plane-window.so; its check's problem.
  std::string Check(const std::function<void(std::string&)>& edit = nullptr) {
    // Each call edits a new copy, so damage from one case never reaches the next.
    std::string bytes = Module;
    if (edit) edit(bytes);
    const fs::path path = Folder / "matrix-plane-window.so";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for checking.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    return Problem(path);
  }
  static std::string Problem(const fs::path& path) {
    ModuleFile file = OpenModuleFile(path.string(), WindowModuleInterface);
    if (file.Fd >= 0) close(file.Fd);
    // Exactly one of the two is expected: an open descriptor or a problem text.
    EXPECT_EQ(file.Fd >= 0, file.Problem.empty()) << file.Problem;
    return file.Problem;
  }
  std::string Module;
  // Must stay declared before Dir: members are initialised in declaration order, and Dir copies
  // Temp.Path.
  TempFolder Temp{"matrix-plane-module"};
  const fs::path Dir = Temp.Path;
  fs::path Folder;
};

TEST_F(WindowModuleFile, TheModuleAsBuiltIsTaken) {
  ModuleFile file =
      OpenModuleFile((Dir / "none").string(), WindowModuleInterface);  // nothing there yet
  // A missing file has its own wording, apart from that of an invalid one.
  EXPECT_EQ(file.Problem, "the window module matrix-plane-window.so is not installed (looked for " +
                              (Dir / "none").string() + ")");
  EXPECT_EQ(Check(), "");
  // Through a symbolic link too: what counts is the file and the folder it is in.
  fs::create_symlink(Folder / "matrix-plane-window.so", Dir / "link.so");
  EXPECT_EQ(Problem(Dir / "link.so"), "");
}

TEST_F(WindowModuleFile, OnlyWholeElfModulesForThisMachineAreValid) {
  const ElfW(Ehdr)* own = &__ehdr_start;
  auto header = [](std::string& bytes) { return reinterpret_cast<ElfW(Ehdr)*>(bytes.data()); };
  struct Case {
    const char* Name;
    std::function<void(std::string&)> Edit;
    const char* Why;
  };
  // Each edit breaks one property and is paired with the reason expected for it. Flipping the
  // class uses 1 ^ 2 = 3, which turns a 64-bit mark (2) into a 32-bit one (1) and the reverse.
  // Cutting at LoadedEnd - 1 is the tightest case: a single missing byte must be noticed.
  const Case cases[] = {
      // An interrupted copy: glibc would touch a mapped page past the file's end (SIGBUS).
      {"cut at 4096 bytes", [](std::string& b) { b.resize(4096); }, "it is cut short"},
      {"cut at 8192 bytes", [](std::string& b) { b.resize(8192); }, "it is cut short"},
      {"its header only", [](std::string& b) { b.resize(sizeof(ElfW(Ehdr))); }, "it is cut short"},
      {"its last segment short of a byte", [](std::string& b) { b.resize(LoadedEnd(b) - 1); },
       "it is cut short"},
      {"empty", [](std::string& b) { b.clear(); }, "it is not an ELF file"},
      {"text", [](std::string& b) { b = "#!/bin/sh\necho planted\n"; }, "it is not an ELF file"},
      {"another machine",
       [&](std::string& b) {
         // On x86-64 the copy claims AArch64; on any other machine it claims x86-64, so the value
         // always differs from the program's own.
         header(b)->e_machine = own->e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
       },
       "it is built for another machine"},
      {"another class",
       [&](std::string& b) { header(b)->e_ident[EI_CLASS] ^= ELFCLASS32 ^ ELFCLASS64; },
       "it is built for another machine"},
      {"a program, not a shared object", [&](std::string& b) { header(b)->e_type = ET_EXEC; },
       "it is not a shared object"},
      {"damaged program headers", [&](std::string& b) { header(b)->e_phentsize = 1; },
       "its program headers are damaged"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.Edit), "the window module " + (Folder / "matrix-plane-window.so").string() +
                                 " is not a valid module (" + c.Why + ")")
        << c.Name;
  }
}

TEST_F(WindowModuleFile, AModuleOfAnotherInterfaceIsFromAnotherVersion) {
  const std::string otherVersion = "the window module " +
                                   (Folder / "matrix-plane-window.so").string() +
                                   " is from another version of matrix-plane";
  const std::string interface = WindowModuleInterface;
  // The first edit below indexes with this search result, so the text has to be present. Flipping
  // the lowest bit of its first character changes the name but keeps the length, leaving every
  // offset in the file valid.
  ASSERT_NE(Module.find(interface), std::string::npos);
  // Built from other headers: the note names another interface.
  EXPECT_EQ(Check([&](std::string& b) { b[b.find(interface)] ^= 1; }), otherVersion);
  // Built before modules carried the note: no note of matrix-plane's at all.
  EXPECT_EQ(Check([&](std::string& b) {
              // The terminating zero is part of the search, so a longer text that merely begins
              // with the owner's name does not match.
              const std::size_t owner = b.find(std::string(WindowModuleNoteOwner) + '\0');
              // Inside the lambda this leaves only the edit, not the test.
              ASSERT_NE(owner, std::string::npos);
              b[owner] = 'M';
            }),
            otherVersion);
}

TEST_F(WindowModuleFile, AModuleOthersCouldHavePutThereIsNotUsed) {
  const std::string path = (Folder / "matrix-plane-window.so").string();
  const std::string notUsed = "the window module " + path + " is not used: ";
  // Writes the file and shows that it passes, so each refusal below is due to the one permission
  // or owner changed.
  ASSERT_EQ(Check(), "");
  for (const fs::perms write : {fs::perms::group_write, fs::perms::others_write}) {
    fs::permissions(Folder, write, fs::perm_options::add);
    EXPECT_EQ(Problem(path), notUsed + "others can write to its folder");
    // The folder is restored before the file is opened up to writing, so the next message can only
    // be about the file.
    fs::permissions(Folder, write, fs::perm_options::remove);
    fs::permissions(path, write, fs::perm_options::add);
    EXPECT_EQ(Problem(path), notUsed + "others can write to it");
    fs::permissions(path, write, fs::perm_options::remove);
  }
  // A folder with acceptable owner and permissions is still refused as a module.
  EXPECT_EQ(Problem(Folder),
            "the window module " + Folder.string() + " is not used: it is not a file");
  if (geteuid() == 0) {
    // Only root can give a file away.
    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    EXPECT_EQ(Problem(path), notUsed + "it belongs to another user");
    // The file goes back to root first, which leaves the folder's owner as the only thing wrong.
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(Folder.c_str(), Nobody, Nobody), 0);
    EXPECT_EQ(Problem(path), notUsed + "its folder belongs to another user");
  }
}

}  // namespace
