// Opens a named file for reading ("read") or writing ("write") and exits
// with the I/O result of the open.
#include <cstring>

#include "runtime/textfile.h"

int main(int argc, char** argv) {
  if (argc != 3) return 99;
  rt::StartStandardChannels();
  rt::TextFile f;
  rt::BindName(f, argv[2]);
  if (std::strcmp(argv[1], "read") == 0) {
    rt::OpenForReading(f);
  } else {
    rt::OpenForWriting(f);
  }
  return rt::TakeIoCode() % 256;
}
