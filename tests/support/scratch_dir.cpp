/*
 * Makes a directory of its own under the system's temporary folder and reads, writes and measures
 * files in it by short names. The constructor sets path_, from which Path builds the full name
 * that the file methods open, and the destructor removes that whole tree. Files are opened in
 * binary mode, so a test gets back exactly the bytes it wrote, line ends included.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace test_support {

// A new directory with a random name in the temporary folder; a name that
// exists already is not taken.
ScratchDir::ScratchDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "porlanka-" + std::to_string(random());
    const std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      // The generic form has forward slashes, like the one Path adds.
      path_ = candidate.generic_string();
      return;
    }
  }
  ADD_FAILURE() << "no temporary directory could be made";
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Path(std::string_view name) const { return path_ + "/" + std::string(name); }

void ScratchDir::Write(std::string_view name, std::string_view content) const {
  std::ofstream out(Path(name), std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ScratchDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

long long ScratchDir::Size(std::string_view name) const {
  std::error_code error;
  const auto size = std::filesystem::file_size(Path(name), error);
  return error ? -1 : static_cast<long long>(size);
}

}  // namespace test_support
