// The log of the terminal demo program (tests/linux/programs/terminal_demo.cpp),
// read back line by line while the demo runs.
#pragma once

#include <string>
#include <vector>

namespace test_support {

inline const std::string kTerminalDemo = std::string(TEST_PROGRAMS_DIR) + "/terminal_demo";

// A fresh log file for one run of the demo, removed afterwards.
class DemoLog {
 public:
  DemoLog();
  ~DemoLog();
  DemoLog(const DemoLog&) = delete;
  DemoLog& operator=(const DemoLog&) = delete;

  const std::string& Path() const { return path_; }
  std::vector<std::string> Lines() const;
  // The lines after the line "drawn": the events.
  std::vector<std::string> Events() const;
  // Polls until the log holds `count` lines after "drawn" (or, with
  // count 0, until "drawn" is there).
  bool WaitForEvents(std::size_t count, int timeoutMs = 10000) const;
  bool WaitForLine(const std::string& line, int timeoutMs = 10000) const;

 private:
  std::string path_;
};

}  // namespace test_support
