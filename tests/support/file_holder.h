// Another process that holds a file for exclusive use, by the platform's own
// means (flock on Linux, share mode 0 on Windows), from construction until
// destruction: what a second program running beside ours does.
#pragma once

#include <memory>
#include <string>

namespace test_support {

class FileHolder {
 public:
  // Returns once the other process holds `path`.
  explicit FileHolder(const std::string& path);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  struct Process;

 private:
  std::unique_ptr<Process> process_;
};

}  // namespace test_support
