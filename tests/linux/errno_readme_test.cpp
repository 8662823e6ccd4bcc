// The README's table of error numbers on Linux against the program's own
// table of them: every errno the README names gives the number its row
// says, and every errno the program maps is in the README.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/platform/linux/errno_numbers.h"
#include "runtime/textfile.h"

namespace {

using platform::linux_errors::ErrnoNumber;
using platform::linux_errors::kErrnoNumbers;
using platform::linux_errors::NumberForErrno;

struct Row {
  int number;
  std::vector<std::string> errnoNames;  // the `E...` names in its cause
};

// The rows of the table headed "| Number | Linux cause |".
std::vector<Row> ReadmeRows() {
  std::ifstream readme(std::string(PROJECT_SOURCE_DIR) + "/README.md");
  std::vector<Row> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| Number | Linux cause |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    Row row{std::stoi(line.substr(2)), {}};
    for (std::size_t at = line.find("`E"); at != std::string::npos; at = line.find("`E", at + 1)) {
      row.errnoNames.push_back(line.substr(at + 1, line.find('`', at + 1) - at - 1));
    }
    rows.push_back(row);
  }
  return rows;
}

const ErrnoNumber* Entry(const std::string& name) {
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

TEST(ErrorNumbers, ReadmeTableIsTheProgramsTable) {
  const std::vector<Row> rows = ReadmeRows();
  ASSERT_GT(rows.size(), 10u) << "the README's table was not found";
  std::set<std::string> named;
  for (const Row& row : rows) {
    for (const std::string& name : row.errnoNames) {
      named.insert(name);
      const ErrnoNumber* entry = Entry(name);
      ASSERT_NE(entry, nullptr) << name << " (row " << row.number << ") is not in the program";
      // A failed write is 101 whatever its errno; ENOENT is 2 or 3 by
      // whether the file's directory exists.
      if (row.number == 101 || (name == "ENOENT" && row.number == 3)) continue;
      EXPECT_EQ(rt::IoResultOfPlatformError(entry->number), row.number) << name;
    }
  }
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    EXPECT_TRUE(named.count(entry.name)) << entry.name << " is missing from the README";
  }
  // "every errno not listed here"
  EXPECT_EQ(rt::IoResultOfPlatformError(NumberForErrno(ECONNRESET)), 162);
}

}  // namespace
