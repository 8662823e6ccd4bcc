// The platform error numbers that the file calls report (files.h), in the
// Windows numbering: on Windows they are the system's own, on Linux the file
// calls map errno onto them (linux/errno_numbers.h). The text layer turns
// them into I/O results (filedriver.cpp).
#pragma once

#include <cstdint>

namespace platform::errors {

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kTooManyOpenFiles = 4;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kNotEnoughMemory = 8;
// The device errors, from write-protected medium to general failure.
constexpr std::uint32_t kWriteProtected = 19;
constexpr std::uint32_t kDeviceNotReady = 21;
constexpr std::uint32_t kWriteFault = 29;
constexpr std::uint32_t kReadFault = 30;
constexpr std::uint32_t kGeneralFailure = 31;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kBrokenPipe = 109;  // the writing end of a pipe was closed
constexpr std::uint32_t kDiskFull = 112;
constexpr std::uint32_t kDirectoryNotEmpty = 145;
constexpr std::uint32_t kBusy = 170;
constexpr std::uint32_t kAlreadyExists = 183;
constexpr std::uint32_t kFileNameTooLong = 206;
constexpr std::uint32_t kFileTooLarge = 223;
constexpr std::uint32_t kCannotResolveName = 1921;

}  // namespace platform::errors
