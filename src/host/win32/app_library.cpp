#include "app_library.h"

#include "launch_arguments.h"

namespace vorn::host {

namespace {

// The system's text for `error`. Its inserts are left to us: "%1" names `subject`
// (the file at fault), as the system's own texts mean it.
std::string SystemMessage(DWORD error, const std::string& subject) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? WideToUtf8(text) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error " + std::to_string(error);
  for (std::size_t at = message.find("%1"); at != std::string::npos;
       at = message.find("%1", at + subject.size())) {
    message.replace(at, 2, subject);
  }
  return message;
}

}  // namespace

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

std::unique_ptr<AppLibrary> AppLibrary::Load(const std::wstring& programFolder,
                                             std::string* error) {
  const std::wstring path = programFolder + L"\\data\\app.dll";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = "application library not found: " + WideToUtf8(path.c_str());
    return nullptr;
  }
  std::unique_ptr<AppLibrary> library(new AppLibrary);
  library->module_ = LoadLibraryW(path.c_str());
  if (!library->module_) {
    const std::string named = WideToUtf8(path.c_str());
    *error = "cannot load the application library: " + named + ": " +
             SystemMessage(GetLastError(), named);
    return nullptr;
  }
  library->entry_ = reinterpret_cast<VornAppEntry>(
      reinterpret_cast<void*>(GetProcAddress(library->module_, VORN_APP_ENTRY_SYMBOL)));
  if (!library->entry_) {
    *error = std::string("the application library has no entry routine ") +
             VORN_APP_ENTRY_SYMBOL + ": " +
             SystemMessage(GetLastError(), VORN_APP_ENTRY_SYMBOL);
    return nullptr;
  }
  return library;
}

AppLibrary::~AppLibrary() {
  if (module_) FreeLibrary(module_);
}

}  // namespace vorn::host
