/*
 * Plain string helpers that take apart what a child program wrote, and a line search in a source
 * file; they share no state, and each result follows from the arguments and, for the search, the
 * file's content.
 */
#include "tests/support/child_process.h"

#include <fstream>

namespace test_support {

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

int CallerLines(const std::string& output) {
  int count = 0;
  for (std::size_t at = 0; at != std::string::npos;) {
    // After a final LF `at` equals the size, which compare accepts as an empty piece.
    if (output.compare(at, 3, "  $") == 0) ++count;
    at = output.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  // Three matching lines give 2; with none the result is -1.
  return count - 1;
}

std::optional<std::string> AfterAddress(const std::string& text, const std::string& prefix) {
  constexpr std::size_t kDigits = 8;
  const std::size_t start = prefix.size() + 1;
  // The size test runs before the index, so the `$` and the eight digits after it exist.
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() < start + kDigits ||
      text[prefix.size()] != '$') {
    return std::nullopt;
  }
  for (std::size_t i = start; i < start + kDigits; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
  }
  return text.substr(start + kDigits);
}

int LineOf(const std::string& file, const std::string& needle) {
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find(needle) != std::string::npos) return number;
  }
  return 0;
}

}  // namespace test_support
