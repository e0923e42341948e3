// The process's own helpers: messages that carry outside bytes, whole-file writes, and standard
// streams closed at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "process/files.h"
#include "process/paths.h"
#include "process/printable.h"
#include "process/standard_streams.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// One input with its expected escaped form; Name labels a failure.
struct PrintableCase {
  const char* Name;
  std::string In, Out;
};

TEST(Printable, ControlsAndMalformedUtf8AreEscaped) {
  // Backslashes are doubled so that an escaped byte differs from text that merely spells \x1b. The
  // C1 case splits its literal because a hex escape takes in every hex digit that follows, and the
  // 2 of "2J" would join it. The NUL case passes a length, as a plain C string would end at the
  // NUL.
  const PrintableCase cases[] = {
      {"plain ASCII", "keys.txt", "keys.txt"},
      {"a terminal title and clear", "\x1b]2;x\x07\x1b[2J", "\\x1b]2;x\\x07\\x1b[2J"},
      {"line end and tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"DEL", "\x7f", "\\x7f"},
      {"backslash", "a\\b", "a\\\\b"},
      {"UTF-8 letters stay", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"a C1 control in UTF-8",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"a lone Latin-1 byte", "caf\xe9", "caf\\xe9"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"cut off at the end", "\xe2\x82", "\\xe2\\x82"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const PrintableCase& c : cases) EXPECT_EQ(Printable(c.In), c.Out) << c.Name;
}

// The same digits as printf's %0*llu and %0*llX.
TEST(ZeroPadded, AsPrintfWritesThem) {
  // ~0ULL has 20 decimal and 16 hex digits, so it is padded at width 25 and must come out uncut at
  // the smaller widths. Zero at width 0 is still one digit.
  const unsigned long long values[] = {
      0, 1, 9, 10, 15, 16, 99, 100, 106, 255, 4096, 65535, 1234567890123ULL, ~0ULL};
  for (const unsigned long long value : values) {
    for (const int width : {0, 1, 2, 3, 4, 8, 25}) {
      char decimal[64], hex[64];
      std::snprintf(decimal, sizeof decimal, "%0*llu", width, value);
      std::snprintf(hex, sizeof hex, "%0*llX", width, value);
      EXPECT_EQ(ZeroPadded(value, static_cast<std::size_t>(width)), decimal)
          << value << " " << width;
      EXPECT_EQ(ZeroPadded(value, static_cast<std::size_t>(width), 16), hex)
          << value << " " << width;
    }
  }
}

// Every path of up to four names from a few kinds (plain, ".", "..", empty from doubled
// slashes), with and without a root and a trailing slash: std::filesystem is the reference.
TEST(Paths, AsStdFilesystemTakesThem) {
  // "..." and ".a" are ordinary names although they begin with a dot, so normalising must not drop
  // them.
  const std::vector<std::string> names = {"a", "bc", ".", "..", "", "...", ".a"};
  std::vector<std::string> paths = {""};
  for (std::size_t length = 1; length <= 4; ++length) {
    // pick counts like an odometer with one digit per name. Lengths 1 to 4 give 7 + 49 + 343 +
    // 2401 = 2800 joined paths, each in four forms.
    std::vector<std::size_t> pick(length, 0);
    for (;;) {
      std::string joined;
      for (std::size_t i = 0; i < length; ++i) joined += (i ? "/" : "") + names[pick[i]];
      for (const std::string& path : {joined, "/" + joined, joined + "/", "//" + joined + "//"})
        paths.push_back(path);
      // Advances the lowest digit and carries: {6, 0} becomes {0, 1}. When every digit has
      // wrapped, i reaches length and this length is done.
      std::size_t i = 0;
      while (i < length && ++pick[i] == names.size()) pick[i++] = 0;
      if (i == length) break;
    }
  }
  for (const std::string& path : paths) {
    EXPECT_EQ(NormalPath(path), fs::path(path).lexically_normal().string()) << '"' << path << '"';
    EXPECT_EQ(IsAbsolutePath(path), fs::path(path).is_absolute()) << '"' << path << '"';
    // An absolute second path replaces the directory, so "d" joined with "/a" must give "/a". A
    // directory that ends in a slash gets no second one.
    for (const char* directory : {"", "/", "d", "d/", "/d/e", "//"}) {
      EXPECT_EQ(JoinPath(directory, path), (fs::path(directory) / path).string())
          << '"' << directory << "\" / \"" << path << '"';
    }
  }
}

TEST(Paths, AbsoluteAsStdFilesystemMakesIt) {
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end.
  const fs::path previous = fs::current_path();
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/matrix-plane-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  ASSERT_EQ(chdir(pattern), 0);
  // Making a path absolute does not normalise it: the dots in "./x/../y" have to survive.
  for (const std::string path : {"a", "./x/../y", "/abs/./p", "../up"}) {
    std::error_code error;
    EXPECT_EQ(AbsolutePath(path), fs::absolute(path, error).string()) << path;
  }
  // A current directory that is gone: the path as it was given.
  ASSERT_EQ(rmdir(pattern), 0);
  for (const std::string path : {"a", "./b", "/c"}) {
    // For a relative path the overload without an error_code would throw, since the current
    // directory no longer exists.
    std::error_code error;
    EXPECT_EQ(AbsolutePath(path), fs::absolute(path, error).string()) << path;
  }
  fs::current_path(previous);
}

// googletest builds a new fixture object for each test, so every test starts with its own Folder
// and the counts from Entries don't mix.
class WholeFile : public ::testing::Test {
 protected:
  // With an empty Dir the files would land in the current directory. A fatal failure in SetUp
  // keeps the test body from running.
  void SetUp() override { ASSERT_FALSE(Dir.empty()); }
  static std::string Read(const fs::path& path) { return ReadWholeFile(path); }
  // Only the files named, no temporary file left behind.
  std::size_t Entries() const {
    // A default-constructed directory_iterator is the end. Subfolders count as one entry and are
    // not descended into.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Dir), {}));
  }
  TempFolder Folder{"matrix-plane-files"};
  // Must stay below Folder: members are initialised in declaration order, and this one reads
  // Folder.Path.
  const fs::path Dir = Folder.Path;
};

TEST_F(WholeFile, WritesAndReplaces) {
  const fs::path file = Dir / "a.png";
  EXPECT_EQ(WriteWholeFile(file, "first", true).Outcome, FileWrite::Written);
  EXPECT_EQ(WriteWholeFile(file, "second", true).Outcome, FileWrite::Written);
  EXPECT_EQ(Read(file), "second");
  // A file created with mode 0600 and then moved into place would fail here.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(WholeFile, NeverOverwritesWhenAskedNotTo) {
  const fs::path file = Dir / "a.png";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // WriteWholeFile looks at the file.
  std::ofstream(file) << "theirs";
  EXPECT_EQ(WriteWholeFile(file, "ours", false).Outcome, FileWrite::Exists);
  EXPECT_EQ(Read(file), "theirs");
  EXPECT_EQ(WriteWholeFile(Dir / "b.png", "ours", false).Outcome, FileWrite::Written);
  EXPECT_EQ(Read(Dir / "b.png"), "ours");
  EXPECT_EQ(Entries(), 2u);
}

// Opening the path for writing would follow the link and overwrite elsewhere.txt. The name itself
// has to be replaced, so both the link's absence and the target's old contents are checked.
TEST_F(WholeFile, ReplacesASymbolicLinkInsteadOfFollowingIt) {
  const fs::path target = Dir / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, Dir / "screen.txt");
  ASSERT_EQ(WriteWholeFile(Dir / "screen.txt", "new", true).Outcome, FileWrite::Written);
  EXPECT_FALSE(fs::is_symlink(Dir / "screen.txt"));
  EXPECT_EQ(Read(Dir / "screen.txt"), "new");
  EXPECT_EQ(Read(target), "keep me");
}

TEST_F(WholeFile, AFolderThatCannotBeWrittenFailsWithItsReason) {
  if (geteuid() == 0) {
    // Root writes into read-only folders; a missing folder fails the same way for everyone.
    const FileWriteResult result = WriteWholeFile(Dir / "gone" / "a.png", "x", true);
    EXPECT_EQ(result.Outcome, FileWrite::Failed);
    EXPECT_EQ(result.Reason, "No such file or directory");
    return;
  }
  // Creating a name, temporary or final, needs write permission on the folder.
  fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  const FileWriteResult result = WriteWholeFile(Dir / "a.png", "x", true);
  EXPECT_EQ(result.Outcome, FileWrite::Failed);
  EXPECT_EQ(result.Reason, "Permission denied");
}

TEST_F(WholeFile, AFailedMoveLeavesNoTemporaryFile) {
  // A folder where the file should be: the rename fails after the bytes were written.
  fs::create_directory(Dir / "a.png");
  std::ofstream(Dir / "a.png" / "inside") << "x";
  const FileWriteResult result = WriteWholeFile(Dir / "a.png", "bytes", true);
  EXPECT_EQ(result.Outcome, FileWrite::Failed);
  EXPECT_FALSE(result.Reason.empty());
  // The one entry is the folder a.png itself.
  EXPECT_EQ(Entries(), 1u);
}

// In a child, so that this process's own streams stay as they are.
TEST(StandardStreams, ClosedOnesAreOpenedOnDevNull) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(1);
    close(2);
    OpenClosedStandardStreams();
    struct stat one {
    }, two{}, null{};
    // st_rdev identifies the device behind a descriptor. open returns the lowest free number, so a
    // result above 2 shows that 0, 1 and 2 are all taken.
    const bool ok = fstat(1, &one) == 0 && fstat(2, &two) == 0 && stat("/dev/null", &null) == 0 &&
                    one.st_rdev == null.st_rdev && two.st_rdev == null.st_rdev &&
                    open("/dev/null", O_RDONLY) > 2;  // the next file opened is not a stream
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
    // otherwise be written twice.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(StandardStreams, AFullDiskIsAWriteError) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    const int null = open("/dev/null", O_WRONLY);
    // 77 is kept apart from the results 0 and 1, so the parent can tell a missing device from a
    // failed check and skip.
    if (full < 0 || null < 0) _exit(77);
    dup2(full, 1);
    dup2(null, 2);
    // The text may only reach stdio's buffer here. Writes to /dev/full fail for lack of space, and
    // that can first show when CloseStandardOutput flushes.
    std::fputs("usage\n", stdout);
    _exit(CloseStandardOutput("matrix-plane") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only for a child that exited by itself, so this comes before
  // the comparison with 77.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
