// The program's executable as Windows sees it, and the program without a
// console, as a scheduled task or a pipeline runs it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using test_support::RunWithPipes;

// Without a console every key is Enter: the empty names take the data from
// standard input and write the result to standard output.
TEST(WindowsProgram, RunWithoutAConsoleReadsAndWritesTheStandardHandles) {
  const auto result = RunWithPipes({PORLANKA_BINARY}, "3 5\r\n2 3\r\n3 4\r\n4 5\r\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "2\r\n2 1 \r\n7\r\n");
}

std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// The manifest resource of the executable, as its text.
std::string ManifestText() {
  const HMODULE image = LoadLibraryExW(Wide(PORLANKA_BINARY).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (image == nullptr) return "";
  std::string text;
  if (const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const HGLOBAL loaded = LoadResource(image, found);
    text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
  }
  FreeLibrary(image);
  return text;
}

// The answer of QueryActCtxW as Windows 10 and Wine give it: each element
// carries the highest version tested too, which MinGW's header lacks.
struct CompatibilityInformation {
  DWORD count;
  struct {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
  } elements[16];
};

// The Windows versions that the manifest names, as the loader reads them:
// the activation context made from the executable's manifest resource.
std::vector<GUID> SupportedSystems() {
  const std::wstring binary = Wide(PORLANKA_BINARY);
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = binary.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return {};
  alignas(CompatibilityInformation) unsigned char buffer[sizeof(CompatibilityInformation)];
  SIZE_T size = 0;
  std::vector<GUID> systems;
  if (QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer,
                   sizeof buffer, &size)) {
    const auto* info = reinterpret_cast<const CompatibilityInformation*>(buffer);
    for (DWORD i = 0; i < info->count && i < std::size(info->elements); ++i) {
      if (info->elements[i].type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
        systems.push_back(info->elements[i].id);
      }
    }
  }
  ReleaseActCtx(context);
  return systems;
}

// Windows 8, 8.1, and 10 and 11: without them Windows runs the program under
// the shims of an older system.
TEST(WindowsProgram, ManifestNamesEveryWindowsFromEightOn) {
  constexpr GUID kWindows8 = {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}};
  constexpr GUID kWindows81 = {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}};
  constexpr GUID kWindows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
  const std::vector<GUID> systems = SupportedSystems();
  ASSERT_EQ(systems.size(), 3u) << ManifestText();
  for (const GUID& expected : {kWindows8, kWindows81, kWindows10}) {
    EXPECT_NE(std::find(systems.begin(), systems.end(), expected), systems.end());
  }
}

// A full path past 260 characters opens where the system allows long paths;
// the program runs as invoked, and leaves the console's code page alone.
TEST(WindowsProgram, ManifestAsksForLongPathsAndNothingElse) {
  const std::string manifest = ManifestText();
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                          "WindowsSettings\">true</longPathAware>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

}  // namespace
