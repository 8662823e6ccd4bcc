// Opening and closing: failure codes from real file-system states, exclusive
// use against other processes, names, the standard handles, and the codes of
// a handle used in the wrong state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

using TextOpen = testing_support::TextLayerTest;

// Each case fails an open, then reuses the same handle for a good one, so a failure that left the
// handle half open would show. A missing file gives 2, a missing directory or a file used as one
// gives 3, and a directory opened as a file gives 5.
TEST_F(TextOpen, FailureCodesAndTheHandleAfterwards) {
  dir_.Write("file", "1\n");
  std::filesystem::create_directory(dir_.Path("dir"));
  struct Case {
    const char* name;
    bool reading;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"missing", true, 2},        {"nodir/file", true, 3},   {"nodir/file", false, 3},
      {"file/inner", true, 3},     {"file/inner", false, 3},  {"dir", true, 5},
      {"dir", false, 5},           {"dir/", true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.reading ? " for reading" : " for writing"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path(c.name), c.reading), c.code);
    EXPECT_EQ(f.mode, rt::kModeClosed);
    EXPECT_EQ(f.handle, platform::kNoHandle);
    // The failed handle is bound and opened again at once with another name.
    EXPECT_EQ(OpenCode(f, dir_.Path("file"), true), 0);
    EXPECT_EQ(rt::ReadInteger(f), 1);
    rt::CloseText(f);
    // A code stays pending until it is taken, so this one check covers both the read and the
    // close.
    EXPECT_EQ(rt::TakeIoCode(), 0);
  }
}

// A child process that holds `path` with flock until the parent lets go.
class LockHolder {
 public:
  // Two pipes keep the processes in step: the child reports on ready once it has tried the lock,
  // and the parent ends the hold through release_. The constructor returns only after that report,
  // so the file is already locked when the test goes on.
  explicit LockHolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end, or its read below would never see the
      // end of the pipe.
      close(release_[1]);
      const int fd = open(path.c_str(), O_RDONLY);
      const char locked = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t ignored = write(ready[1], &locked, 1);
      char byte;
      // Blocks until the parent closes its write end; no byte is ever sent.
      ignored = read(release_[0], &byte, 1);
      // _exit skips the exit handlers and stdio buffers copied from the test program by fork. The
      // lock goes when the process ends and its descriptor closes.
      _exit(0);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of hanging.
    close(ready[1]);
    close(release_[0]);
    char locked = 'n';
    EXPECT_EQ(read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    close(ready[0]);
  }
  // Closing the last write end wakes the child. Waiting for it makes sure that the lock is gone
  // when the destructor returns, and leaves no zombie.
  ~LockHolder() {
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
  }

 private:
  // After the constructor only the write end, release_[1], is still open in the parent.
  int release_[2];
  pid_t pid_;
};

TEST_F(TextOpen, FileHeldByAnotherProcessIsNeitherOpenedNorEmptied) {
  dir_.Write("held", "content\n");
  {
    const LockHolder holder(dir_.Path("held"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 5);
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), false), 5);
    // The refused open for writing must not have emptied the file, so the lock has to be obtained
    // before the truncation.
    EXPECT_EQ(dir_.Read("held"), "content\n");
  }
  rt::TextFile f;
  EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 0);
  rt::CloseText(f);
}

// Even a file open for reading refuses a second reader, so the hold is exclusive in both modes.
// The second handle belongs to the same program and is refused like a foreign one.
TEST_F(TextOpen, OpenFileIsHeldAgainstThisProgramAndOthers) {
  dir_.Write("mine", "1\n");
  for (bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "open for reading" : "open for writing");
    rt::TextFile mine;
    ASSERT_EQ(OpenCode(mine, dir_.Path("mine"), reading), 0);
    rt::TextFile second;
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), true), 5);
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), false), 5);
    // With --nonblock the command fails at once when the lock is taken; otherwise it runs true and
    // returns 0. The zero expected after the close also shows that the command itself works.
    const std::string other = "flock --nonblock " + dir_.Path("mine") + " true";
    EXPECT_NE(std::system(other.c_str()), 0) << "another process took the file";
    rt::CloseText(mine);
    EXPECT_EQ(std::system(other.c_str()), 0) << "the close left the file held";
  }
}

// Runs the open probe as an unprivileged user (uid 65534 when the tests run
// as root) and returns its exit code.
int ProbeAsNobody(const char* mode, const std::string& name) {
  const std::string probe = std::string(TEST_PROGRAMS_DIR "/text_open_probe");
  // Root passes over the permission bits, so the probe has to give up that identity for the modes
  // to matter.
  const bool root = geteuid() == 0;
  std::vector<std::string> argv;
  if (root) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.insert(argv.end(), {probe, mode, name});
  return testing_support::RunWithPipes(argv).exitCode;
}

TEST_F(TextOpen, NoPermissionIsAccessDenied) {
  // The other user must be able to pass through the directory, or every probe would fail there and
  // not at the file.
  chmod(dir_.path().c_str(), 0755);
  dir_.Write("public", "1\n");
  dir_.Write("unreadable", "1\n");
  dir_.Write("readonly", "1\n");
  chmod(dir_.Path("public").c_str(), 0644);
  chmod(dir_.Path("unreadable").c_str(), 0200);
  chmod(dir_.Path("readonly").c_str(), 0444);
  // A readable file serves as the control: if even this fails, the codes below would say nothing
  // about permissions.
  if (ProbeAsNobody("read", dir_.Path("public")) != 0) {
    GTEST_SKIP() << "cannot open files as an unprivileged user here (setpriv to uid 65534)";
  }
  EXPECT_EQ(ProbeAsNobody("read", dir_.Path("unreadable")), 5);
  EXPECT_EQ(ProbeAsNobody("write", dir_.Path("readonly")), 5);
  EXPECT_EQ(dir_.Read("readonly"), "1\n");
}

TEST_F(TextOpen, WriteOpenCreatesOrEmpties) {
  dir_.Write("old", "a long old content\n");
  rt::TextFile f;
  // One handle serves both names. The single byte left in the old file shows that its longer
  // content was cut off, not just overwritten at the front.
  for (const char* name : {"old", "new"}) {
    ASSERT_EQ(OpenCode(f, dir_.Path(name), false), 0);
    rt::WriteText(f, "x");
    rt::CloseText(f);
    EXPECT_EQ(dir_.Read(name), "x");
  }
}

TEST_F(TextOpen, SlashesAndBackslashesBothSeparate) {
  std::filesystem::create_directory(dir_.Path("sub"));
  dir_.Write("sub/file", "42\n");
  for (const char* name : {"/sub/file", "\\sub\\file", "\\sub/file"}) {
    SCOPED_TRACE(name);
    rt::TextFile f;
    // The name is appended directly because each one brings its own leading separator.
    ASSERT_EQ(OpenCode(f, dir_.path() + name, true), 0);
    EXPECT_EQ(rt::ReadInteger(f), 42);
    rt::CloseText(f);
  }
}

// "é" is 0x82 in CP852 and C3 A9 in the UTF-8 of Linux names.
TEST_F(TextOpen, CodePage852NameMeetsItsUtf8Name) {
  dir_.Write("\xC3\xA9.txt", "7\n");
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, dir_.Path("\x82.txt"), true), 0);
  EXPECT_EQ(rt::ReadInteger(f), 7);
  rt::CloseText(f);

  // The same conversion when creating: the bytes A0 A1 must appear on disk as C3 A1 C3 AD.
  ASSERT_EQ(OpenCode(f, dir_.Path("\xA0\xA1"), false), 0);
  rt::CloseText(f);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("\xC3\xA1\xC3\xAD"))) << "áí";
}

TEST_F(TextOpen, OpeningAnOpenHandleClosesItFirst) {
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, dir_.Path("first"), false), 0);
  rt::WriteText(f, "waiting");
  // The handle keeps its name, so this reopens the same file. The seven bytes written are fewer
  // than the 256-byte buffer holds, so they can be read back only if the implicit close has sent
  // them out.
  rt::OpenForReading(f);
  EXPECT_EQ(rt::TakeIoCode(), 0);
  EXPECT_EQ(rt::ReadText(f, 255).View(), "waiting");
  rt::CloseText(f);
}

// The empty name reads the standard input and writes the standard output
// without touching the file system; closing either leaves the standard
// handle open.
TEST_F(TextOpen, EmptyNameIsTheStandardInputAndOutput) {
  const testing_support::ChildResult result = testing_support::RunWithPipes(
      {std::string(TEST_PROGRAMS_DIR "/text_standard_io")}, "first line\r\n 30\n12");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "first line\r\n42\r\nplain\r\nopen\n");
}

TEST_F(TextOpen, WrongStateCodes) {
  dir_.Write("file", "1 2\n");
  rt::TextFile input;
  rt::TextFile output;
  rt::TextFile closed;
  ASSERT_EQ(OpenCode(input, dir_.Path("file"), true), 0);
  ASSERT_EQ(OpenCode(output, dir_.Path("out"), false), 0);
  // Bound but not opened gives 103, which separates this handle from neverBound and its 102.
  rt::BindName(closed, dir_.Path("file"));
  rt::TextFile neverBound{};

  struct Case {
    const char* what;
    std::function<void()> run;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"read an output handle", [&] { rt::ReadInteger(output); }, 104},
      {"text from an output handle", [&] { rt::ReadText(output, 255); }, 104},
      {"skip on an output handle", [&] { rt::SkipLine(output); }, 104},
      {"read a closed handle", [&] { rt::ReadInteger(closed); }, 103},
      {"skip on a closed handle", [&] { rt::SkipLine(closed); }, 103},
      {"write an input handle", [&] { rt::WriteText(input, "x"); }, 105},
      {"number to an input handle", [&] { rt::WriteInteger(input, 1); }, 105},
      {"byte to an input handle", [&] { rt::WriteByte(input, 'x'); }, 105},
      {"line end on an input handle", [&] { rt::EndLine(input); }, 105},
      {"write a closed handle", [&] { rt::WriteText(closed, "x"); }, 103},
      {"byte to a closed handle", [&] { rt::WriteByte(closed, 'x'); }, 103},
      {"line end on a closed handle", [&] { rt::EndLine(closed); }, 103},
      {"close a closed handle", [&] { rt::CloseText(closed); }, 103},
      {"open a handle never bound", [&] { rt::OpenForReading(neverBound); }, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    // Taking the code also clears it; left pending, it would block the next case and be reported
    // in its place.
    EXPECT_EQ(rt::TakeIoCode(), c.code);
  }
  rt::CloseText(input);
  rt::CloseText(output);
}

// A code nobody has taken blocks every operation but EndWrite.
TEST_F(TextOpen, PendingCodeBlocksTextWork) {
  dir_.Write("file", "1 2\n");
  rt::TextFile input;
  rt::TextFile output;
  ASSERT_EQ(OpenCode(input, dir_.Path("file"), true), 0);
  ASSERT_EQ(OpenCode(output, dir_.Path("out"), false), 0);
  // Goes into the buffer before the code is set, so it must survive the blocked calls and reach
  // the file at the final close.
  rt::WriteText(output, "a");

  rt::InOutRes = 999;
  EXPECT_EQ(rt::ReadInteger(input), 0);
  EXPECT_EQ(rt::ReadText(input, 255).View(), "");
  rt::SkipLine(input);
  rt::WriteText(output, "b");
  rt::WriteInteger(output, 3);
  rt::WriteByte(output, 'c');
  rt::EndLine(output);
  rt::CloseText(output);
  rt::CloseText(input);
  rt::OpenForReading(output);
  // The code is still the one set above, so none of the blocked calls replaced or cleared it.
  // Taking it lets the handles work again.
  EXPECT_EQ(rt::TakeIoCode(), 999);

  EXPECT_EQ(output.mode, rt::kModeOutput);
  // Reading 1 shows that the blocked reads and the blocked SkipLine consumed nothing.
  EXPECT_EQ(rt::ReadInteger(input), 1);
  rt::CloseText(output);
  EXPECT_EQ(dir_.Read("out"), "a");
  rt::CloseText(input);
  EXPECT_EQ(rt::TakeIoCode(), 0);
}

}  // namespace
