// The Linux file calls beneath the text layer: pipes, descriptors, and the
// console behind the standard handles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "runtime/errorstop.h"
#include "runtime/platform/files.h"
#include "runtime/textfile.h"
#include "tests/support/scratch_dir.h"

namespace {

enum class Refusal { PipeWithoutReader, PastSizeLimit };

// Exits 0 when a write that the system refuses with a signal whose default
// action ends the process (SIGPIPE, SIGXFSZ) fails with its number instead,
// once the file calls are started; the child starts with both at default.
[[noreturn]] void RefusedWriteFails(Refusal refusal, const std::string& file) {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  platform::StartFiles();
  int descriptor = -1;
  std::uint32_t number = 0;
  if (refusal == Refusal::PipeWithoutReader) {
    int ends[2];
    if (pipe(ends) != 0) _exit(2);
    close(ends[0]);
    descriptor = ends[1];
    number = 109;
  } else {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(2);
    descriptor = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    number = 223;
  }
  std::uint32_t written = 7;
  const bool ok = platform::WriteBytes(descriptor, "abc", 3, &written);
  _exit(!ok && written == 0 && platform::LastFileError() == number ? 0 : 1);
}

TEST(Files, RefusedWriteFailsAndTheProcessLives) {
  test_support::ScratchDir dir;
  EXPECT_EXIT(RefusedWriteFails(Refusal::PipeWithoutReader, ""), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RefusedWriteFails(Refusal::PastSizeLimit, dir.Path("limited")),
              ::testing::ExitedWithCode(0), "");
}

TEST(Files, PipeWhoseWriterHasGoneEndsTheData) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "xy", 2), 2);
  close(ends[1]);
  char buffer[256];
  std::uint32_t got = 0;
  EXPECT_TRUE(platform::ReadBytes(ends[0], buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_TRUE(platform::ReadBytes(ends[0], buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 0u);
  close(ends[0]);
}

// With the standard input closed, a file opened by name would get
// descriptor 0 and pass for the standard input; it must not.
[[noreturn]] void OpenWithStandardInputClosed(const std::string& name) {
  close(STDIN_FILENO);
  const platform::Handle handle = platform::OpenFile(name.c_str(), platform::Access::Read);
  const bool inheritable = handle >= 0 && (fcntl(handle, F_GETFD) & FD_CLOEXEC) == 0;
  _exit(handle > 2 && inheritable ? 0 : 1);
}

TEST(Files, OpenedFileIsInheritableAndNeverAStandardHandle) {
  test_support::ScratchDir dir;
  dir.Write("file", "1");
  EXPECT_EXIT(OpenWithStandardInputClosed(dir.Path("file")), ::testing::ExitedWithCode(0), "");
}

class FakeConsole : public platform::ConsoleStream {
 public:
  bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) override {
    written.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) override {
    *got = std::min(size, typed.size());
    typed.copy(reinterpret_cast<char*>(bytes), *got);
    typed.erase(0, *got);
    return true;
  }
  bool IsConsole(platform::StdHandleKind which) const override {
    return which != platform::StdHandleKind::Error;
  }
  // Asked of character devices opened by name only: every one is "ours".
  bool IsConsoleDevice(platform::Handle) const override { return true; }

  std::string written;
  std::string typed;
};

// The standard handles, when they are the console, are read and written
// through the attached console, and output to them leaves at every write
// statement and line end.
TEST(Files, StandardHandlesThatAreTheConsoleGoThroughIt) {
  FakeConsole console;
  console.typed = "5 6\r\n";
  platform::AttachConsoleStream(&console);
  rt::StartStandardChannels();
  EXPECT_EQ(platform::FileTypeOf(rt::TheStandardHandles().output), platform::FileType::Char);

  rt::TextFile out;
  rt::BindName(out, "");
  rt::OpenForWriting(out);
  rt::WriteInteger(out, 12, 3);
  EXPECT_EQ(console.written, "");
  rt::EndWrite(out);
  EXPECT_EQ(console.written, " 12");
  rt::EndLine(out);
  EXPECT_EQ(console.written, " 12\r\n");
  rt::CloseText(out);

  rt::TextFile in;
  rt::BindName(in, "");
  rt::OpenForReading(in);
  EXPECT_EQ(rt::ReadInteger(in), 5);
  EXPECT_EQ(rt::ReadInteger(in), 6);
  rt::CloseText(in);
  EXPECT_EQ(rt::TakeIoCode(), 0);

  platform::AttachConsoleStream(nullptr);
  rt::StartStandardChannels();
}

// A device opened by name that is the console goes through it; once it is
// closed, a disk file that gets its descriptor is the disk file again.
TEST(Files, TheConsoleDeviceIsForgottenWithItsFile) {
  test_support::ScratchDir dir;
  FakeConsole console;
  platform::AttachConsoleStream(&console);
  std::uint32_t written = 0;
  const platform::Handle device = platform::OpenFile("/dev/null", platform::Access::Write);
  ASSERT_GE(device, 0);
  EXPECT_TRUE(platform::WriteBytes(device, "ab", 2, &written));
  EXPECT_EQ(console.written, "ab");
  EXPECT_TRUE(platform::CloseFile(device));
  const platform::Handle file =
      platform::OpenFile(dir.Path("eredm.txt").c_str(), platform::Access::Write);
  EXPECT_EQ(file, device);  // the lowest free descriptor again
  EXPECT_TRUE(platform::WriteBytes(file, "cd", 2, &written));
  EXPECT_TRUE(platform::CloseFile(file));
  platform::AttachConsoleStream(nullptr);
  EXPECT_EQ(console.written, "ab");
  EXPECT_EQ(dir.Read("eredm.txt"), "cd");
}

}  // namespace
