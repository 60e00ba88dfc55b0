#include "fake_engine_view.h"

#include <utility>

namespace vorn::host {

namespace {

constexpr wchar_t kViewClass[] = L"VornFakeEngineView";

void RegisterViewClass(WNDPROC procedure) {
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = procedure;
  viewClass.hInstance = GetModuleHandleW(nullptr);
  viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  viewClass.lpszClassName = kViewClass;
  RegisterClassW(&viewClass);  // fails harmlessly once it exists
}

}  // namespace

FakeEngineView::FakeEngineView(int width, int height, const EngineProject& project,
                               FakeEngineOptions options)
    : options_(std::move(options)) {
  Record("create " + std::to_string(width) + "x" + std::to_string(height));
  if (!options_.withEngine) return;
  if (options_.withView) {
    RegisterViewClass(&FakeEngineView::ViewProcedure);
    // A message-only child until the host makes it its window's content.
    view_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (view_) SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  if (project.entry) {
    std::vector<const char*> argv;
    for (const auto& argument : project.entryArguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    project.entry(nullptr, static_cast<int>(project.entryArguments.size()), argv.data());
    Record("entry");
  }
}

FakeEngineView::~FakeEngineView() {
  if (view_) {
    SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
    DestroyWindow(view_);
  }
  Record("destroyed");
}

std::optional<LRESULT> FakeEngineView::HandleTopLevelWindowProc(HWND window, UINT message,
                                                                WPARAM wparam, LPARAM lparam) {
  if (!options_.hook) return std::nullopt;
  return options_.hook(window, message, wparam, lparam);
}

void FakeEngineView::RegisterPlugin(const char* registrarName) {
  Record(std::string("plugin ") + registrarName);
}

void FakeEngineView::SetWindowCreatedCallback(std::function<void(EngineView&)> callback) {
  windowCreated_ = std::move(callback);
  Record("window created callback");
}

void FakeEngineView::SetNextFrameCallback(std::function<void()> callback) {
  nextFrame_ = std::move(callback);
}

// Records what crosses it; the application's side is the test.
class FakeEngineView::Channel final : public HostMethodChannel {
 public:
  Channel(std::string name, FakeEngineOptions options)
      : name_(std::move(name)), options_(std::move(options)) {
    Record("channel " + name_);
  }
  ~Channel() override {
    if (options_.channelHandlers) options_.channelHandlers->erase(name_);
    Record("channel closed " + name_);
    if (options_.channelClosed) options_.channelClosed(name_);
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void SetMethodCallHandler(CallHandler handler) override {
    if (options_.channelHandlers) (*options_.channelHandlers)[name_] = std::move(handler);
  }
  void InvokeMethod(const std::string& method) override { Record("send " + name_ + " " + method); }

 private:
  void Record(std::string call) {
    if (options_.calls) options_.calls->push_back(std::move(call));
  }

  std::string name_;
  FakeEngineOptions options_;
};

std::unique_ptr<HostMethodChannel> FakeEngineView::OpenMethodChannel(const std::string& name) {
  return std::make_unique<Channel>(name, options_);
}

void FakeEngineView::ReloadSystemFonts() { Record("fonts"); }

void FakeEngineView::ForceRedraw() {
  Record("redraw");
  if (view_ && !framePosted_) framePosted_ = PostMessageW(view_, kFrameMessage, 0, 0) != 0;
}

void FakeEngineView::Record(std::string call) {
  if (options_.calls) options_.calls->push_back(std::move(call));
}

void FakeEngineView::ProduceFrame() {
  Record("frame");
  auto callback = std::exchange(nextFrame_, nullptr);
  if (callback) callback();
}

LRESULT CALLBACK FakeEngineView::ViewProcedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* view = reinterpret_cast<FakeEngineView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view && message == kFrameMessage) {
    view->ProduceFrame();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

std::unique_ptr<EngineView> CreateFakeEngineView(int width, int height,
                                                 const EngineProject& project) {
  return std::make_unique<FakeEngineView>(width, height, project, FakeEngineOptions{});
}

}  // namespace vorn::host
