#include "app/features/custom_pages/desktop_custom_page.h"

#include <QUrl>
#include <algorithm>

#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

QString customPageText(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end()) return {};
  return jsonTextForm(*found).value_or(QString());
}

}  // namespace

qint64 customPageToInt(const Json& value) { return jsonLenientInteger(value); }

bool customPageToBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_null()) return false;
  const QString text = jsonTextForm(value).value_or(QString()).toLower();
  return text == QStringLiteral("true") || text == QStringLiteral("1");
}

bool isUsableCustomPageUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

std::optional<DesktopCustomPage> DesktopCustomPage::fromJson(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  DesktopCustomPage page;
  page.id = customPageToInt(entry.value("id", Json()));
  page.title = customPageText(entry, "title").trimmed();
  page.url = customPageText(entry, "url").trimmed();
  if (page.id < 1 || page.title.isEmpty() || !isUsableCustomPageUrl(page.url)) return std::nullopt;
  const QString icon = customPageText(entry, "icon").trimmed();
  page.icon = entry.contains("icon") && !entry["icon"].is_null() ? icon : QStringLiteral("link");
  page.sortOrder = customPageToInt(entry.value("sort_order", Json()));
  page.enabled = customPageToBool(entry.value("enabled", Json()));
  page.displayPosition = customPageText(entry, "display_position");
  page.openMode = customPageText(entry, "open_mode");
  page.allowBrowser = entry.contains("allow_browser") ? customPageToBool(entry["allow_browser"])
                                                     : true;
  return page;
}

QString DesktopCustomPage::cacheKey() const {
  return QStringLiteral("custom_page_%1_").arg(id) + url;
}

std::optional<std::vector<DesktopCustomPage>> readCustomPages(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto code = body.find("code");
  const auto data = body.find("data");
  if (code == body.end() || !code->is_number() || code->get<double>() != 0) return std::nullopt;
  if (data == body.end() || !data->is_array()) return std::nullopt;
  std::vector<DesktopCustomPage> pages;
  for (const Json& entry : *data) {
    std::optional<DesktopCustomPage> page = DesktopCustomPage::fromJson(entry);
    if (!page || !page->enabled || page->displayPosition != QStringLiteral("sidebar") ||
        page->openMode != QStringLiteral("webview")) {
      continue;
    }
    pages.push_back(std::move(*page));
  }
  std::stable_sort(pages.begin(), pages.end(), [](const auto& left, const auto& right) {
    if (left.sortOrder != right.sortOrder) return left.sortOrder < right.sortOrder;
    return left.id < right.id;
  });
  return pages;
}

}  // namespace vorn
