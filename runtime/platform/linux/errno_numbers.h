// The system's error numbers (errno) as the platform error numbers that the
// file calls report (error_numbers.h): the one table of them, which the
// README's table of error numbers is checked against. Every errno not in the
// table is a general failure; linux/files.cpp adds the few cases that errno
// alone does not tell.
#pragma once

#include <cerrno>
#include <cstdint>

#include "runtime/platform/error_numbers.h"

namespace platform::linux_errors {

using namespace platform::errors;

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
    {PORLANKA_ERRNO(ETXTBSY), kAccessDenied},
    {PORLANKA_ERRNO(EBADF), kInvalidHandle},
    {PORLANKA_ERRNO(ENOMEM), kNotEnoughMemory},
    {PORLANKA_ERRNO(ENXIO), kDeviceNotReady},
    {PORLANKA_ERRNO(ENODEV), kDeviceNotReady},
    {PORLANKA_ERRNO(EIO), kGeneralFailure},
    {PORLANKA_ERRNO(EWOULDBLOCK), kSharingViolation},  // a lock held by another open
    {PORLANKA_ERRNO(EINVAL), kInvalidParameter},
    {PORLANKA_ERRNO(EPIPE), kBrokenPipe},
    {PORLANKA_ERRNO(ENOSPC), kDiskFull},
    {PORLANKA_ERRNO(EDQUOT), kDiskFull},
    {PORLANKA_ERRNO(EEXIST), kAlreadyExists},
    {PORLANKA_ERRNO(EBUSY), kBusy},
    {PORLANKA_ERRNO(ENAMETOOLONG), kFileNameTooLong},
    {PORLANKA_ERRNO(EFBIG), kFileTooLarge},
    {PORLANKA_ERRNO(ELOOP), kCannotResolveName},
};
#undef PORLANKA_ERRNO

constexpr std::uint32_t NumberForErrno(int errnoValue) {
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (entry.errnoValue == errnoValue) return entry.number;
  }
  return kGeneralFailure;
}

}  // namespace platform::linux_errors
