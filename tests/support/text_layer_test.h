// The common fixture of the text-layer tests: the standard channels started,
// no I/O result pending before or after a test, and a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::StartStandardChannels();
    rt::InOutRes = 0;
  }
  void TearDown() override { rt::InOutRes = 0; }

  // Binds `f` to `name`, opens it and returns the code of the open.
  static std::uint16_t OpenCode(rt::TextFile& f, const std::string& name, bool reading) {
    rt::BindName(f, name);
    if (reading) {
      rt::OpenForReading(f);
    } else {
      rt::OpenForWriting(f);
    }
    return rt::TakeIoCode();
  }

  ScratchDir dir_;
};

}  // namespace test_support
