// Opening on Linux by its own means: the failure codes of names that only
// Linux tells apart, files held by other programs' flock, permissions seen
// by an unprivileged user, files that another process has open without a
// lock, and the standard handles behind the empty name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/child_process.h"
#include "tests/support/linux/open_elsewhere.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

using TextOpenLinux = test_support::TextLayerTest;

// A file where a directory should be, and a directory named with a slash.
TEST_F(TextOpenLinux, FailureCodesOfNamesThroughAFileOrADirectory) {
  dir_.Write("file", "1\n");
  std::filesystem::create_directory(dir_.Path("dir"));
  const struct {
    const char* name;
    bool reading;
    std::uint16_t code;
  } cases[] = {{"file/inner", true, 3}, {"file/inner", false, 3}, {"dir/", true, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.reading ? " for reading" : " for writing"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path(c.name), c.reading), c.code);
    EXPECT_EQ(f.mode, rt::kModeClosed);
  }
}

// While this program has a file open, flock keeps every other program that
// uses it out; the close lets them in.
TEST_F(TextOpenLinux, OpenFileIsHeldAgainstOtherPrograms) {
  dir_.Write("mine", "1\n");
  for (bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "open for reading" : "open for writing");
    rt::TextFile mine;
    ASSERT_EQ(OpenCode(mine, dir_.Path("mine"), reading), 0);
    const std::string other = "flock --nonblock " + dir_.Path("mine") + " true";
    EXPECT_NE(std::system(other.c_str()), 0) << "another process took the file";
    rt::CloseText(mine);
    EXPECT_EQ(std::system(other.c_str()), 0) << "the close left the file held";
  }
}

// A file that another process has open, for reading or for writing, with
// no lock: neither open takes it (5), the write open leaves its bytes, and
// once the other has closed it both opens take it.
TEST_F(TextOpenLinux, FileOpenInAnotherProcessIsNotTaken) {
  const struct {
    const char* other;
    int flags;
  } kOthers[] = {{"read by another", O_RDONLY}, {"written by another", O_WRONLY | O_APPEND}};
  for (const auto& other : kOthers) {
    dir_.Write("theirs", "their bytes\n");
    {
      const test_support::OpenElsewhere elsewhere(dir_.Path("theirs"), other.flags);
      for (bool reading : {true, false}) {
        SCOPED_TRACE(::testing::Message() << other.other << (reading ? ", open for reading"
                                                                     : ", open for writing"));
        rt::TextFile mine;
        EXPECT_EQ(OpenCode(mine, dir_.Path("theirs"), reading), 5);
        EXPECT_EQ(mine.mode, rt::kModeClosed);
        EXPECT_EQ(dir_.Read("theirs"), "their bytes\n");
      }
    }
    for (bool reading : {true, false}) {
      rt::TextFile mine;
      EXPECT_EQ(OpenCode(mine, dir_.Path("theirs"), reading), 0) << other.other;
      rt::CloseText(mine);
    }
  }
}

// Runs the open probe as an unprivileged user (uid 65534 when the tests run
// as root) and returns its exit code.
int ProbeAsNobody(const char* mode, const std::string& name) {
  const std::string probe = std::string(TEST_PROGRAMS_DIR "/text_open_probe");
  const bool root = geteuid() == 0;
  std::vector<std::string> argv;
  if (root) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.insert(argv.end(), {probe, mode, name});
  return test_support::RunWithPipes(argv).exitCode;
}

TEST_F(TextOpenLinux, NoPermissionIsAccessDenied) {
  chmod(dir_.path().c_str(), 0755);
  dir_.Write("public", "1\n");
  dir_.Write("unreadable", "1\n");
  dir_.Write("readonly", "1\n");
  chmod(dir_.Path("public").c_str(), 0644);
  chmod(dir_.Path("unreadable").c_str(), 0200);
  chmod(dir_.Path("readonly").c_str(), 0444);
  if (ProbeAsNobody("read", dir_.Path("public")) != 0) {
    GTEST_SKIP() << "cannot open files as an unprivileged user here (setpriv to uid 65534)";
  }
  EXPECT_EQ(ProbeAsNobody("read", dir_.Path("unreadable")), 5);
  EXPECT_EQ(ProbeAsNobody("write", dir_.Path("readonly")), 5);
  EXPECT_EQ(dir_.Read("readonly"), "1\n");
}

// The empty name reads the standard input and writes the standard output
// without touching the file system; closing either leaves the standard
// handle open.
TEST_F(TextOpenLinux, EmptyNameIsTheStandardInputAndOutput) {
  const test_support::ChildResult result = test_support::RunWithPipes(
      {std::string(TEST_PROGRAMS_DIR "/text_standard_io")}, "first line\r\n 30\n12");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "first line\r\n42\r\nplain\r\nopen\n");
}

}  // namespace
