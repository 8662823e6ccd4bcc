// Another process that has a file open without any lock: a `sleep` started
// with the file open on one of its descriptors, as a shell's redirect leaves
// it, from construction until destruction.
#pragma once

#include <string>

namespace test_support {

class OpenElsewhere {
 public:
  // Returns once the other process has `path` open with `flags` (O_RDONLY,
  // O_WRONLY | O_APPEND, ...).
  OpenElsewhere(const std::string& path, int flags);
  ~OpenElsewhere();
  OpenElsewhere(const OpenElsewhere&) = delete;
  OpenElsewhere& operator=(const OpenElsewhere&) = delete;

 private:
  int pid_;
};

}  // namespace test_support
