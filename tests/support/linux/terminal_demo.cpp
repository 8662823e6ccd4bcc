/*
 * Creates an empty log file under /tmp, deletes it at the end, and reads it from the start for
 * each query. Lines splits the content and the other queries search its result, so the waits see
 * the file grow from one poll to the next.
 */
#include "tests/support/linux/terminal_demo.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/linux/command.h"

namespace test_support {

DemoLog::DemoLog() {
  char name[] = "/tmp/porlanka-demo-log-XXXXXX";
  // Replaces the X's in `name` itself, hence the writable array. Only the path is needed
  // afterwards.
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  path_ = name;
}

DemoLog::~DemoLog() { unlink(path_.c_str()); }

std::vector<std::string> DemoLog::Lines() const {
  const std::string content = ReadWholeFile(path_);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last newline is left out, as its line may still be in the writing: "a\nb" gives
  // only "a".
  for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(content.substr(start, end - start));
  }
  return lines;
}

std::vector<std::string> DemoLog::Events() const {
  std::vector<std::string> lines = Lines();
  const auto drawn = std::find(lines.begin(), lines.end(), "drawn");
  if (drawn == lines.end()) return {};
  return {drawn + 1, lines.end()};
}

bool DemoLog::WaitForEvents(std::size_t count, int timeoutMs) const {
  return WaitUntil(
      [&] {
        const std::vector<std::string> lines = Lines();
        const auto drawn = std::find(lines.begin(), lines.end(), "drawn");
        // With "drawn" at index 2 of 5 lines, 5 - 2 - 1 = 2 events have come.
        return drawn != lines.end() && static_cast<std::size_t>(lines.end() - drawn - 1) >= count;
      },
      timeoutMs);
}

bool DemoLog::WaitForLine(const std::string& line, int timeoutMs) const {
  return WaitUntil(
      [&] {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      },
      timeoutMs);
}

}  // namespace test_support
