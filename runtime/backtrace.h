// The backtrace-line builder: turns a code address into the line that the
// error message shows for it, "  $XXXXXXXX  NAME,  line N of FILE". What is
// known of an address comes from the platform (platform/process.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// How an address is looked up: a return address or the place after a failed
// check belongs to the instruction before it (the call); a faulting
// instruction is looked up as it is.
enum class AddressKind { AfterCall, Exact };

// The number shown for a code address: its offset from the load address of
// the module that holds it, cut to 32 bits, so that it is the same from run
// to run (on Linux `addr2line -e` on the executable understands it).
std::uint32_t ShownAddress(const void* address);

// Writes the shown number of `address` as exactly kShownAddressDigits
// upper-case hexadecimal digits with leading zeros into `out` (no zero byte).
constexpr std::size_t kShownAddressDigits = 8;
void WriteShownAddress(const void* address, char* out);

// Writes the backtrace line for `address` (without the line end) into `out`,
// which holds `size` bytes; returns the number of bytes written.
std::size_t FormatBacktraceLine(const void* address, AddressKind kind, char* out,
                                std::size_t size);

// The name of the routine as the message shows it: the last part of the
// routine's (possibly mangled) name in upper case; "main" stays as it is.
// Writes into `out` and returns the length.
std::size_t ShownRoutineName(const char* linkageName, char* out, std::size_t size);

// The source file as the message shows it: relative to the program's folder
// and without the extension ("Porlanka_V2_DP", "../Rutinok/AltRutinok").
// Returns 0 for a file outside the project.
std::size_t ShownSourceFile(const char* path, char* out, std::size_t size);

}  // namespace rt
