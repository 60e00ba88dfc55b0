#include "platform/system/windows_system_details.h"

#include <cstdio>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vorn::platform {

std::string windowsDeviceModel(const std::string& productName, std::int64_t buildNumber) {
  if (buildNumber <= 21999) return productName;
  std::string model;
  for (std::size_t index = 0; index < productName.size(); ++index) {
    if (productName.compare(index, 2, "10") == 0) {
      model += "11";
      ++index;
    } else {
      model += productName[index];
    }
  }
  return model;
}

std::string windowsInstallDateText(std::int64_t secondsSince1970) {
  // Civil date from days since 1970 (proleptic Gregorian), without the C
  // library's time zone or range limits.
  std::int64_t days = secondsSince1970 / 86400;
  std::int64_t seconds = secondsSince1970 % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof(text), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.000Z",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

#if defined(_WIN32)

namespace {

constexpr wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), needed,
                      nullptr, nullptr);
  return utf8;
}

// A text value of the CurrentVersion key; empty when absent.
std::string RegistryText(const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, name, RRF_RT_REG_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, name, RRF_RT_REG_SZ, nullptr, value.data(),
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return Utf8(value);
}

std::int64_t RegistryNumber(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, name, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return 0;
  }
  return value;
}

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

bool ReadVersion(OSVERSIONINFOEXW* version) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return false;
  auto getVersion = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (!getVersion) return false;
  *version = {};
  version->dwOSVersionInfoSize = sizeof(*version);
  return getVersion(version) == 0;
}

}  // namespace

std::optional<WindowsDetails> readWindowsDetails() {
  OSVERSIONINFOEXW version;
  if (!ReadVersion(&version)) return std::nullopt;
  DWORD nameLength = 0;
  GetComputerNameExW(ComputerNameDnsFullyQualified, nullptr, &nameLength);
  std::wstring computerName(nameLength, L'\0');
  if (nameLength == 0 ||
      !GetComputerNameExW(ComputerNameDnsFullyQualified, computerName.data(), &nameLength)) {
    return std::nullopt;
  }
  computerName.resize(nameLength);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  ULONGLONG memoryKilobytes = 0;
  if (!GetPhysicallyInstalledSystemMemory(&memoryKilobytes)) return std::nullopt;

  const std::int64_t build = version.dwBuildNumber;
  WindowsDetails details;
  details.emplace_back("device_model", windowsDeviceModel(RegistryText(L"ProductName"), build));
  details.emplace_back("computer_name", Utf8(computerName));
  details.emplace_back("cpu_cores", static_cast<std::int64_t>(system.dwNumberOfProcessors));
  details.emplace_back("memory_mb", static_cast<std::int64_t>(memoryKilobytes / 1024));
  details.emplace_back("windows_major_version", static_cast<std::int64_t>(version.dwMajorVersion));
  details.emplace_back("windows_minor_version", static_cast<std::int64_t>(version.dwMinorVersion));
  details.emplace_back("windows_build_number", build);
  details.emplace_back("windows_display_version", RegistryText(L"DisplayVersion"));
  details.emplace_back("windows_edition", RegistryText(L"EditionID"));
  details.emplace_back("windows_release_id", RegistryText(L"ReleaseId"));
  details.emplace_back("windows_service_pack", Utf8(version.szCSDVersion));
  details.emplace_back("windows_service_pack_major",
                       static_cast<std::int64_t>(version.wServicePackMajor));
  details.emplace_back("windows_service_pack_minor",
                       static_cast<std::int64_t>(version.wServicePackMinor));
  details.emplace_back("windows_platform_id", static_cast<std::int64_t>(version.dwPlatformId));
  details.emplace_back("windows_product_type", static_cast<std::int64_t>(version.wProductType));
  details.emplace_back("windows_build_lab", RegistryText(L"BuildLab"));
  details.emplace_back("windows_build_lab_ex", RegistryText(L"BuildLabEx"));
  details.emplace_back("windows_install_date", windowsInstallDateText(RegistryNumber(L"InstallDate")));
  return details;
}

#endif

}  // namespace vorn::platform
