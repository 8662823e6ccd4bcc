// A fresh temporary directory for one test, removed with its contents.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The full name of `name` inside the directory.
  std::string Path(std::string_view name) const;
  void Write(std::string_view name, std::string_view content) const;
  std::string Read(std::string_view name) const;
  // The size of the file, or -1 when it does not exist.
  long long Size(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace test_support
