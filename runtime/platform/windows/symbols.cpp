// What the build knows of a code address on Windows: the executable's own
// code table (code_table.h), looked up by the address's offset in the image.
#include <windows.h>

#include "runtime/platform/process.h"
#include "runtime/platform/windows/code_table.h"

namespace platform {

namespace {

using windows::CodeRow;
using windows::kCodeTable;

struct Module {
  std::uintptr_t base;
  std::uintptr_t size;
};

Module Executable() {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return {reinterpret_cast<std::uintptr_t>(base), nt->OptionalHeader.SizeOfImage};
}

// The last row that starts at or below `offset`, or nullptr.
const CodeRow* RowAt(std::uint32_t offset) {
  std::uint32_t low = 0;
  std::uint32_t high = kCodeTable.count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (kCodeTable.rows[middle].offset <= offset) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low == 0 ? nullptr : &kCodeTable.rows[low - 1];
}

}  // namespace

bool LookUpCode(const void* address, CodePlace& place) {
  place = CodePlace{};
  const Module exe = Executable();
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  if (at < exe.base || at - exe.base >= exe.size) return false;
  const CodeRow* row = RowAt(static_cast<std::uint32_t>(at - exe.base));
  if (row == nullptr || row->routine < 0) return false;
  place.routine = kCodeTable.names + row->routine;
  place.file = kCodeTable.names + row->file;
  place.line = static_cast<int>(row->line);
  return true;
}

std::uint32_t ModuleOffset(const void* address) {
  HMODULE module = nullptr;
  auto value = reinterpret_cast<std::uintptr_t>(address);
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module)) {
    value -= reinterpret_cast<std::uintptr_t>(module);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace platform
