// The table of code places that the build makes from an executable's own
// debug information (cmake/make-code-table.sh) and links into it: rows in
// the order of their code, each valid from its offset up to the next row's.
#pragma once

#include <cstdint>

namespace platform::windows {

struct CodeRow {
  std::uint32_t offset;  // from the start of the executable's image
  std::int32_t routine;  // into the names: the linkage name; -1: nothing known here
  std::int32_t file;     // into the names: the source file
  std::uint32_t line;    // 0: not known
};

struct CodeTable {
  const CodeRow* rows;
  std::uint32_t count;
  const char* names;  // zero-terminated strings, one after the other
};

// The executable's table; an executable built without one has no rows.
extern const CodeTable kCodeTable;

}  // namespace platform::windows
