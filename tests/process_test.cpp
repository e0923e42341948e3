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

#include "process/files.h"
#include "process/printable.h"
#include "process/standard_streams.h"

namespace fs = std::filesystem;

namespace {

struct PrintableCase {
  const char* Name;
  std::string In, Out;
};

TEST(Printable, ControlsAndMalformedUtf8AreEscaped) {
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

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/matrix-plane-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    fs::permissions(Dir, fs::perms::owner_all);
    fs::remove_all(Dir);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Only the files named, no temporary file left behind.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Dir), {}));
  }
  fs::path Dir;
};

TEST_F(WholeFile, WritesAndReplaces) {
  const fs::path file = Dir / "a.png";
  EXPECT_EQ(WriteWholeFile(file, "first", true).Outcome, FileWrite::Written);
  EXPECT_EQ(WriteWholeFile(file, "second", true).Outcome, FileWrite::Written);
  EXPECT_EQ(Read(file), "second");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(WholeFile, NeverOverwritesWhenAskedNotTo) {
  const fs::path file = Dir / "a.png";
  std::ofstream(file) << "theirs";
  EXPECT_EQ(WriteWholeFile(file, "ours", false).Outcome, FileWrite::Exists);
  EXPECT_EQ(Read(file), "theirs");
  EXPECT_EQ(WriteWholeFile(Dir / "b.png", "ours", false).Outcome, FileWrite::Written);
  EXPECT_EQ(Read(Dir / "b.png"), "ours");
  EXPECT_EQ(Entries(), 2u);
}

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
    const bool ok = fstat(1, &one) == 0 && fstat(2, &two) == 0 && stat("/dev/null", &null) == 0 &&
                    one.st_rdev == null.st_rdev && two.st_rdev == null.st_rdev &&
                    open("/dev/null", O_RDONLY) > 2;  // the next file opened is not a stream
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
    if (full < 0 || null < 0) _exit(77);
    dup2(full, 1);
    dup2(null, 2);
    std::fputs("usage\n", stdout);
    _exit(CloseStandardOutput("matrix-plane") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
