// The console driver and the two console channels: the hooks it installs,
// the layer's start-up, and the text operations reading and writing through it.
#include <string>

#include "runtime/platform/files.h"
#include "runtime/textfile.h"
#include "tests/support/console_rig.h"

namespace test_support {
namespace {

// The hooks are called directly here, without the text operations, so each one's own effect on the
// handle shows.
TEST(ConsoleDriver, OpenHookInstallsWriteOrLineInputAndTheClose) {
  ConsoleRig rig;
  rt::TextFile out;
  OpenWithConsoleDriver(out, rt::kModeOutput);
  EXPECT_EQ(out.mode, rt::kModeOutput);
  // EndWrite runs only the flush hook, so that hook has to write the block too; otherwise a prompt
  // without a line end would stay in the buffer.
  EXPECT_EQ(out.transferHook, out.flushHook) << "both are the block write";

  // Any mode but output opens for input, even 0, which a handle that was never bound may hold.
  for (const std::int32_t mode : {std::int32_t{rt::kModeInput}, std::int32_t{rt::kModeClosed}, 0}) {
    rt::TextFile in;
    OpenWithConsoleDriver(in, mode);
    EXPECT_EQ(in.mode, rt::kModeInput) << "from mode " << mode;
    // Unequal, non-zero positions make a reset or a refill by the flush visible.
    in.bufPos = 3;
    in.bufEnd = 5;
    in.flushHook(in);
    EXPECT_EQ(in.bufPos, 3) << "the input flush does nothing";
    EXPECT_EQ(in.bufEnd, 5);
    in.closeHook(in);
    EXPECT_EQ(in.mode, rt::kModeClosed);
  }
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 1}));
  EXPECT_EQ(rt::InOutRes, 0);
}

TEST(ConsoleStartUp, TakesTheConsolesStateAndOpensBothChannels) {
  // The shown part is the lower half of a taller buffer and the cursor stands inside it, so
  // start-up code that assumed row 1 or a 25-row screen would fail below.
  MemoryConsole::Options options = ScreenOf(80, 50, 0x9E);
  options.shown = {1, 26, 80, 50};
  options.cursor = {7, 30};
  MemoryConsole console(options);
  // The cells get another attribute than the console's own, which proves that TextAttr comes from
  // the console (0x9E) and not from the cells on screen (0x1E).
  console.FillRect({1, 1, 80, 50}, 'x', 0x1E);
  rt::StartStandardChannels();
  rt::StartConsole(console);

  EXPECT_EQ(rt::TextAttr, 0x9E);
  EXPECT_EQ(console.Cursor(), (Point{7, 30})) << "start-up moved the cursor";
  for (int row = 1; row <= 50; ++row) EXPECT_EQ(console.RowText(row), std::string(80, 'x'));
  EXPECT_EQ(rt::InOutRes, 0);
  EXPECT_EQ(rt::ConsoleOutput().mode, rt::kModeOutput);
  EXPECT_EQ(rt::ConsoleOutput().handle, rt::TheStandardHandles().output);
  EXPECT_EQ(rt::ConsoleInput().mode, rt::kModeInput);
  EXPECT_EQ(rt::ConsoleInput().handle, rt::TheStandardHandles().input);

  // Only rows 26 to 50 are cleared, and the cursor goes to the window's top left corner, which is
  // row 26 when counted on the whole buffer.
  rt::ClrScr();  // the window is the shown part
  EXPECT_EQ(console.RowText(25), std::string(80, 'x'));
  EXPECT_EQ(console.RowText(26), std::string(80, ' '));
  EXPECT_EQ(console.Cursor(), (Point{1, 26}));
}

TEST(ConsoleChannels, PromptThenTypedLineThroughTheTextOperations) {
  StartedConsole rig;
  rt::TextAttr = 0x70;
  // Each typed character queues a press and a release. The second Enter is there to be taken
  // wrongly if the first line's end is not fully buffered.
  rig.console.Type("data.txt\r");
  rig.console.Type("\r");

  rt::WriteText(rt::ConsoleOutput(), "Adatf\xA0jl-n\x82v:");
  // Until this flush the prompt waits in the channel's buffer and the screen shows nothing of it.
  rt::EndWrite(rt::ConsoleOutput());
  EXPECT_EQ(rig.console.RowText(1, 1, 13), "Adatf\xA0jl-n\x82v:");
  EXPECT_EQ(rig.console.Cursor(), (Point{14, 1}));

  EXPECT_EQ(rt::ReadText(rt::ConsoleInput(), 255).View(), "data.txt");
  // After a CR, SkipLine looks at the next byte and refills when the buffer is used up. The line
  // must therefore arrive with both CR and LF, or this call would wait for more typing.
  rt::SkipLine(rt::ConsoleInput());
  // Left: the first Enter's release and the second line's Enter.
  EXPECT_EQ(rig.console.PendingEvents(), 3u) << "SkipLine read another line";
  // The prompt fills columns 1 to 13 and the echo 14 to 21; the blank in column 22 shows that
  // Enter itself draws nothing.
  EXPECT_EQ(rig.console.RowText(1, 1, 22), "Adatf\xA0jl-n\x82v:data.txt ");
  EXPECT_EQ(rig.console.At(14, 1), (Cell{'d', 0x70}));

  EXPECT_EQ(rt::ReadText(rt::ConsoleInput(), 255).View(), "") << "Enter on an empty line";
  rt::SkipLine(rt::ConsoleInput());
  // What remains is the release of the second Enter.
  EXPECT_EQ(rig.console.PendingEvents(), 1u);
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 3}));
  EXPECT_EQ(rt::InOutRes, 0);
}

TEST(ConsoleChannels, TextLongerThanTheBufferGoesOutWholeByTheEndOfTheLine) {
  StartedConsole rig;
  std::string text;
  // With a 256-byte buffer, PutBytes sends out 256 bytes at once and leaves 44, which go out with
  // the line end in EndLine.
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  rt::WriteText(rt::ConsoleOutput(), text);
  rt::EndLine(rt::ConsoleOutput());
  EXPECT_EQ(rt::InOutRes, 0);
  // At 80 columns the text fills three rows and 60 cells of the fourth, so the four rows joined
  // are 320 characters, cut to 300 for the comparison.
  std::string shown;
  for (int row = 1; row <= 4; ++row) shown += rig.console.RowText(row);
  EXPECT_EQ(shown.substr(0, 300), text);
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 5}));
}

// Text written to standard output outside the layer (the error message)
// starts at the cursor the layer left, in the console's own colour.
TEST(ConsoleChannels, PlainStandardOutputContinuesAtTheLayersCursor) {
  MemoryConsole console(ScreenOf(80, 25, 0x07));
  // Routes standard output text to this console, so that both channels draw on the same screen and
  // share its cursor.
  platform::AttachConsoleStream(&console);
  rt::StartStandardChannels();
  rt::StartConsole(console);
  rt::TextAttr = 0x70;
  rt::WriteText(rt::ConsoleOutput(), "page");
  rt::EndLine(rt::ConsoleOutput());
  rt::WriteText(rt::ConsoleOutput(), "prompt:");
  rt::EndWrite(rt::ConsoleOutput());

  rt::WriteText(rt::PlainOutput(), "Runtime error 201");
  rt::EndLine(rt::PlainOutput());
  // The console is a local object, so it is detached before it goes out of scope and leaves a
  // dangling pointer behind.
  platform::AttachConsoleStream(nullptr);

  EXPECT_EQ(rt::InOutRes, 0);
  EXPECT_EQ(console.RowText(2, 1, 24), "prompt:Runtime error 201");
  // "prompt:" ends in column 7 with the layer's colour; the message begins in column 8 with the
  // console's own, although TextAttr is still 0x70.
  EXPECT_EQ(console.At(7, 2).attr, 0x70);
  EXPECT_EQ(console.At(8, 2).attr, 0x07);
  EXPECT_EQ(console.Cursor(), (Point{1, 3}));
}

}  // namespace
}  // namespace test_support
