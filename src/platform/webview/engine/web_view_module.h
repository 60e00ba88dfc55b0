#pragma once

// The entry of the web engine module: makes a WebView as a child of `parent`,
// or returns null when it cannot.
class QWidget;
namespace vorn::platform {
class WebView;
}

#define VORN_WEBVIEW_CREATE_SYMBOL "vorn_webview_create"
extern "C" {
typedef vorn::platform::WebView* (*VornWebViewCreate)(QWidget* parent);
}
