// Holds a file open for exclusive use, as another program would, until its
// standard input ends: writes "held" once it has the file.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 99;
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held", 4, &count, nullptr);
  char ignored;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &count, nullptr) && count > 0) {
  }
  CloseHandle(file);
  return 0;
}
