// Reads a line and two numbers through the empty name (standard input) and
// writes them back through the empty name (standard output); closes both and
// then shows that the standard handles are still open. Exits with the I/O
// result that is left.
#include <unistd.h>

#include "runtime/textfile.h"

int main() {
  rt::StartStandardChannels();
  rt::TextFile in;
  rt::TextFile out;
  rt::BindName(in, "");
  rt::OpenForReading(in);
  const rt::Text line = rt::ReadText(in, 255);
  rt::SkipLine(in);
  const std::int32_t a = rt::ReadInteger(in);
  const std::int32_t b = rt::ReadInteger(in);
  rt::BindName(out, "");
  rt::OpenForWriting(out);
  rt::WriteText(out, line.View());
  rt::EndLine(out);
  rt::WriteInteger(out, a + b);
  rt::EndLine(out);
  rt::CloseText(out);
  rt::CloseText(in);

  rt::WriteText(rt::PlainOutput(), "plain");
  rt::EndLine(rt::PlainOutput());
  rt::CloseText(rt::PlainOutput());

  const std::uint16_t code = rt::TakeIoCode();
  if (code != 0) return code % 256;

  char byte;
  const bool inputOpen = read(STDIN_FILENO, &byte, 1) == 0;
  const bool outputOpen = write(STDOUT_FILENO, inputOpen ? "open\n" : "gone\n", 5) == 5;
  return outputOpen ? 0 : 99;
}
