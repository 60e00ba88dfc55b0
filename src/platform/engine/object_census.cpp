#include "platform/engine/object_census.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#endif

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/windows/window_registry.h"

// Qt's object hooks: exported by QtCore, declared in a private header.
extern "C++" Q_DECL_IMPORT quintptr qtHookData[];

namespace vorn::platform {
namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

using Counts = std::map<std::string, long>;

struct LiveObjects {
  std::mutex lock;
  std::unordered_set<QObject*> objects;
};

LiveObjects& liveObjects() {
  static auto* live = new LiveObjects;  // outlives every object's end
  return *live;
}

void objectAdded(QObject* object) {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.objects.insert(object);
}

void objectRemoved(QObject* object) {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.objects.erase(object);
}

// An object still being made or ended on another thread answers as a plain
// QObject; the lock keeps its memory from going meanwhile.
void countObjects(Counts& counts) {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  for (QObject* object : live.objects) ++counts[object->metaObject()->className()];
}

#ifdef Q_OS_WIN
long threadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  long count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

bool isOurs(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

BOOL CALLBACK countChild(HWND, LPARAM counter) {
  ++*reinterpret_cast<long*>(counter);
  return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM counts) {
  if (!isOurs(window)) return TRUE;
  auto& windows = *reinterpret_cast<Counts*>(counts);
  ++windows["(native) top-level windows"];
  EnumChildWindows(window, &countChild,
                   reinterpret_cast<LPARAM>(&windows["(native) child windows"]));
  return TRUE;
}

void countNative(Counts& counts) {
  counts["(native) threads"] = threadsOfThisProcess();
  counts["(native) top-level windows"] = 0;
  counts["(native) child windows"] = 0;
  EnumWindows(&countTopLevel, reinterpret_cast<LPARAM>(&counts));
  long messageOnly = 0;
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    if (isOurs(window)) ++messageOnly;
  }
  counts["(native) message-only windows"] = messageOnly;
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  counts["(native) handles"] = static_cast<long>(handles);
}
#else
void countNative(Counts&) {}
#endif

Counts& previousCounts() {
  static Counts counts;
  return counts;
}

void takeCensus(int windowId) {
  Counts counts;
  countObjects(counts);
  countNative(counts);
  Counts& previous = previousCounts();
  const bool first = previous.empty();
  std::fprintf(stderr, "object census %d s after window %d ended%s\n",
               qEnvironmentVariableIntValue("VORN_OBJECT_CENSUS"), windowId,
               first ? " (all)" : " (changes)");
  for (const auto& [name, count] : counts) {
    const auto before = previous.find(name);
    const long was = before == previous.end() ? 0 : before->second;
    if (first || count != was) {
      std::fprintf(stderr, "  %+ld %s (%ld)\n", count - was, name.c_str(), count);
    }
  }
  for (const auto& [name, was] : previous) {
    if (!counts.count(name)) std::fprintf(stderr, "  %+ld %s (0)\n", -was, name.c_str());
  }
  std::fflush(stderr);
  previous = std::move(counts);
}

}  // namespace

void startObjectCensusFromEnvironment() {
  const int seconds = qEnvironmentVariableIntValue("VORN_OBJECT_CENSUS");
  if (seconds <= 0 || qtHookData[kAddObjectHook] || qtHookData[kRemoveObjectHook]) return;
  // Objects made before this are not counted; the first census says what is there.
  qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
  qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
  QObject::connect(&WindowRegistry::instance(), &WindowRegistry::windowDestroyed,
                   QCoreApplication::instance(), [seconds](int windowId) {
                     QTimer::singleShot(seconds * 1000, QCoreApplication::instance(),
                                        [windowId] { takeCensus(windowId); });
                   });
}

}  // namespace vorn::platform
