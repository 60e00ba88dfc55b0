// vorn_desktop.exe as its own process under Wine, with a stand-in app.dll.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "launch_arguments.h"
#include "win32_test_support.h"

namespace vorn::host {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

// A program folder with vorn_desktop.exe and, when given, data\app.dll.
std::wstring MakeProgramFolder(const test::ScratchFolder& scratch, const wchar_t* appLibrary) {
  const fs::path folder = scratch.Path();
  fs::copy_file(test::BuildFolder() + L"\\vorn_desktop.exe", folder / L"vorn_desktop.exe");
  if (appLibrary) {
    fs::create_directories(folder / L"data");
    fs::copy_file(test::BuildFolder() + L"\\" + appLibrary, folder / L"data" / L"app.dll");
  }
  return (folder / L"vorn_desktop.exe").wstring();
}

TEST(HostProcessTest, ASecondCopyEndsWithZeroAndTheFirstKeepsItsWindow) {
  test::ScratchFolder scratch;
  const std::wstring program = MakeProgramFolder(scratch, L"vorn_test_app.dll");
  const std::wstring argumentsFile = scratch.Path() + L"\\arguments.txt";
  SetEnvironmentVariableW(L"VORN_TEST_ARGUMENTS_FILE", argumentsFile.c_str());
  const wchar_t loneSurrogate[] = {L'x', 0xD800, 0};

  ChildProcess first(program, {L"plain", L"wörld 澜屿", loneSurrogate, L""});
  ASSERT_TRUE(first.Started());
  HWND window = first.WaitForVisibleWindow(20000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(test::ReadFileText(argumentsFile), "4\nplain\nwörld 澜屿\n\n\nend\n");

  ChildProcess second(program, {});
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.WaitForExit(5000), 0u);
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(IsWindowVisible(window));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.WaitForExit(10000), 0u);

  // With the first gone, a new copy runs.
  ChildProcess third(program, {});
  EXPECT_NE(third.WaitForVisibleWindow(20000), nullptr);
  SetEnvironmentVariableW(L"VORN_TEST_ARGUMENTS_FILE", nullptr);
}

// A message box of the process: its window, title and text.
struct MessageBoxSeen {
  HWND window = nullptr;
  std::string title;
  std::string text;
};

struct MessageBoxSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchMessageBox(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<MessageBoxSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (owner == search->processId && lstrcmpW(className, L"#32770") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return WideToUtf8(text);
}

MessageBoxSeen WaitForMessageBox(DWORD processId, DWORD limit) {
  const ULONGLONG end = GetTickCount64() + limit;
  MessageBoxSeen seen;
  do {
    MessageBoxSearch search{processId, nullptr};
    EnumWindows(&MatchMessageBox, reinterpret_cast<LPARAM>(&search));
    // The text control of a message box has the id 0xFFFF. The box is made
    // from its template before its texts are set; it shows once they are.
    if (search.found && IsWindowVisible(search.found) && GetDlgItem(search.found, 0xFFFF)) {
      seen.window = search.found;
      seen.title = WindowText(search.found);
      seen.text = WindowText(GetDlgItem(search.found, 0xFFFF));
      return seen;
    }
    Sleep(20);
  } while (GetTickCount64() < end);
  return seen;
}

TEST(HostProcessTest, AMissingOrBrokenApplicationEndsWithOneAndSaysWhy) {
  // `appLibrary` is copied in as data\app.dll; `damaged` writes garbage there instead.
  struct Case {
    const char* label;
    const wchar_t* appLibrary;
    bool damaged;
    // The box's text starts with `before` + the library's path + `after`.
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"missing", nullptr, false, "vorn_desktop: application library not found: ", ""},
      {"no entry routine", L"vorn_test_no_entry.dll", false,
       "vorn_desktop: the application library has no entry routine vorn_app_main: ", ""},
      {"damaged", nullptr, true, "vorn_desktop: cannot load the application library: ", ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::ScratchFolder scratch;
    const std::wstring program = MakeProgramFolder(scratch, c.appLibrary);
    const std::wstring libraryPath = scratch.Path() + L"\\data\\app.dll";
    if (c.damaged) {
      fs::create_directories(scratch.Path() + L"\\data");
      const std::string garbage(4096, '\x5A');
      std::FILE* file = _wfopen(libraryPath.c_str(), L"wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(garbage.data(), 1, garbage.size(), file);
      std::fclose(file);
    }
    ChildProcess process(program, {});
    ASSERT_TRUE(process.Started());
    // Started from Explorer there is no standard error: a message box says
    // it, and the program ends once it is closed.
    const MessageBoxSeen box = WaitForMessageBox(process.Id(), 20000);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, "澜屿视频");
    const std::string path = WideToUtf8(libraryPath.c_str());
    if (!c.after.empty()) {
      EXPECT_EQ(box.text.rfind(c.before + path + c.after, 0), 0u) << box.text;
      // The system's own words follow, with no placeholder left unfilled.
      EXPECT_GT(box.text.size(), (c.before + path + c.after).size()) << box.text;
      EXPECT_EQ(box.text.find('%'), std::string::npos) << box.text;
    } else {
      EXPECT_EQ(box.text.rfind(c.before, 0), 0u) << box.text;
    }
    PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.WaitForExit(10000), 1u);
    const std::string error = process.StandardError();
    EXPECT_EQ(error.rfind(box.text, 0), 0u) << error;
    if (!c.appLibrary) {
      EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    }
  }
}

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
    return L"<missing>";
  }
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(HostProcessTest, TheProgramCarriesItsVersionManifestAndIcons) {
  const std::wstring program = test::BuildFolder() + L"\\vorn_desktop.exe";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {L"CompanyName", L"Vorn"},          {L"FileDescription", L"澜屿视频"},
      {L"FileVersion", L"0.0.8"},         {L"InternalName", L"vorn_desktop"},
      {L"OriginalFilename", L"vorn_desktop.exe"}, {L"ProductName", L"澜屿视频"},
      {L"ProductVersion", L"0.0.8+8"},
  };
  for (const auto& [name, expected] : texts) EXPECT_EQ(VersionText(block, name), expected) << WideToUtf8(name);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00080008u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00080008u);

  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                         SizeofResource(module, manifest));
  for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Windows 10 and 11 only: Qt 6 runs on nothing older (8.1, 8, 7).
  for (const char* older : {"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {
    EXPECT_EQ(text.find(older), std::string::npos) << older;
  }
  HRSRC icons = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
  ASSERT_NE(icons, nullptr);
  const auto* directory = static_cast<const WORD*>(LockResource(LoadResource(module, icons)));
  EXPECT_EQ(directory[1], 1);  // icons
  EXPECT_EQ(directory[2], 6);  // images
  FreeLibrary(module);
}

}  // namespace
}  // namespace vorn::host
