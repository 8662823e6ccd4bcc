// The system's error numbers (errno) in the Windows numbering that the file
// calls report (files.h): the one table of them, which the README's table of
// error numbers is checked against.
#pragma once

#include <cerrno>
#include <cstdint>

namespace platform::linux_errors {

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kTooManyOpenFiles = 4;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kWriteFault = 29;
constexpr std::uint32_t kGeneralFailure = 31;  // and every errno not in the table
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kFileNameTooLong = 206;

struct ErrnoNumber {
  int errnoValue;
  const char* name;
  std::uint32_t number;
};

#define PORLANKA_ERRNO(name) name, #name
inline constexpr ErrnoNumber kErrnoNumbers[] = {
    {PORLANKA_ERRNO(ENOENT), kFileNotFound},      {PORLANKA_ERRNO(ENOTDIR), kPathNotFound},
    {PORLANKA_ERRNO(EMFILE), kTooManyOpenFiles},  {PORLANKA_ERRNO(ENFILE), kTooManyOpenFiles},
    {PORLANKA_ERRNO(EACCES), kAccessDenied},      {PORLANKA_ERRNO(EPERM), kAccessDenied},
    {PORLANKA_ERRNO(EROFS), kAccessDenied},       {PORLANKA_ERRNO(EISDIR), kAccessDenied},
    {PORLANKA_ERRNO(ETXTBSY), kAccessDenied},     {PORLANKA_ERRNO(EBADF), 6},
    {PORLANKA_ERRNO(ENOMEM), 8},                  {PORLANKA_ERRNO(ENXIO), 21},
    {PORLANKA_ERRNO(ENODEV), 21},                 {PORLANKA_ERRNO(EIO), kGeneralFailure},
    {PORLANKA_ERRNO(EWOULDBLOCK), kSharingViolation}, {PORLANKA_ERRNO(EINVAL), 87},
    {PORLANKA_ERRNO(EPIPE), 109},                 {PORLANKA_ERRNO(ENOSPC), 112},
    {PORLANKA_ERRNO(EDQUOT), 112},                {PORLANKA_ERRNO(EEXIST), 183},
    {PORLANKA_ERRNO(EBUSY), 170},                 {PORLANKA_ERRNO(ENAMETOOLONG), kFileNameTooLong},
    {PORLANKA_ERRNO(EFBIG), 223},                 {PORLANKA_ERRNO(ELOOP), 1921},
};
#undef PORLANKA_ERRNO

constexpr std::uint32_t NumberForErrno(int errnoValue) {
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (entry.errnoValue == errnoValue) return entry.number;
  }
  return kGeneralFailure;
}

}  // namespace platform::linux_errors
