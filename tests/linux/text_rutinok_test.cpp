// OlvasasraNyit and IrasraNyitMindenkeppen on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "Rutinok/TextRutinok.h"
#include "runtime/errorstop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

// Checks two open routines on real files in a scratch directory: one answers with a bool and
// leaves no pending code, the other ends the program with the code of the failed open. The tests
// prepare the directory through dir_, then look at the handle, rt::InOutRes, the file or the exit
// code.
class TextRutinok : public test_support::TextLayerTest {
 protected:
  // The name of `name` in the test's directory, as the routines take it.
  rt::Text In(std::string_view name) const { return rt::Text(dir_.Path(name)); }
};

TEST_F(TextRutinok, OlvasasraNyitReportsTheOpenAndLeavesNoCode) {
  dir_.Write("adat", "3\n");
  rt::TextFile F;
  EXPECT_FALSE(OlvasasraNyit(F, In("nincs")));
  EXPECT_EQ(rt::InOutRes, 0);
  EXPECT_EQ(F.mode, rt::kModeClosed);

  EXPECT_TRUE(OlvasasraNyit(F, In("adat")));
  EXPECT_EQ(rt::ReadInteger(F), 3);
  rt::CloseText(F);

  EXPECT_TRUE(OlvasasraNyit(F, rt::Text("")));
  EXPECT_EQ(F.handle, rt::TheStandardHandles().input);
  rt::CloseText(F);
  EXPECT_EQ(rt::InOutRes, 0);
}

TEST_F(TextRutinok, OlvasasraNyitFailsOnAFileHeldElsewhere) {
  dir_.Write("adat", "3\n");
  const int fd = open(dir_.Path("adat").c_str(), O_RDONLY);
  // An flock lock belongs to the open file description, so this descriptor conflicts with the
  // routine's own open even within one process.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  rt::TextFile F;
  EXPECT_FALSE(OlvasasraNyit(F, In("adat")));
  EXPECT_EQ(rt::InOutRes, 0);
  close(fd);
}

TEST_F(TextRutinok, IrasraNyitMindenkeppenEmptiesAnExistingFile) {
  dir_.Write("eredmeny", "old content\n");
  rt::TextFile F;
  IrasraNyitMindenkeppen(F, In("eredmeny"));
  EXPECT_EQ(F.mode, rt::kModeOutput);
  // Checked before anything is written, so the emptying is the work of the open, not of the close.
  EXPECT_EQ(dir_.Size("eredmeny"), 0);
  rt::WriteInteger(F, 7);
  rt::EndLine(F);
  rt::CloseText(F);
  EXPECT_EQ(dir_.Read("eredmeny"), "7\r\n");
}

// The error message goes to the standard output; the exit code tells.
void OpenOrStop(rt::TextFile& F, rt::Text FN) {
  const int discard = open("/dev/null", O_WRONLY);
  // EXPECT_EXIT runs this function in a child process, so the redirection does not reach the test
  // program's own output.
  dup2(discard, STDOUT_FILENO);
  IrasraNyitMindenkeppen(F, FN);
}

TEST_F(TextRutinok, IrasraNyitMindenkeppenStopsWithTheCodeOfTheOpen) {
  std::filesystem::create_directory(dir_.Path("mappa"));
  rt::TextFile F;
  EXPECT_EXIT(OpenOrStop(F, In("mappa")), ::testing::ExitedWithCode(5), "");
  EXPECT_EXIT(OpenOrStop(F, In("nincs/eredmeny")), ::testing::ExitedWithCode(3), "");
}

}  // namespace
