// Very long texts from the service, and the demo catalogue with its shown
// texts replaced by them: a label that takes its width from its text would
// make its page, and the window, wider than the screen.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/json.h"

namespace vorn::testing {

struct LongServiceText {
  const char* name;
  QString text;
};

inline void PrintTo(const LongServiceText& text, std::ostream* out) { *out << text.name; }

// A test case over longServiceTexts() is named by the text's place in it.
inline std::string longServiceTextCase(const ::testing::TestParamInfo<LongServiceText>& info) {
  return std::to_string(info.index);
}

// `length` characters: CJK and Latin words, each followed by a space.
inline QString mixedLongText(int length) {
  static const QString words = QStringLiteral("长街灯火 Lighthouse 雾港来信 preview 星港救援队 rescue ");
  QString text;
  text.reserve(length);
  while (text.size() < length) text += words;
  text.truncate(length);
  return text;
}

// 1,000 and 50,000 mixed characters, and 50,000 Latin letters with no place to break a line.
inline const std::vector<LongServiceText>& longServiceTexts() {
  static const std::vector<LongServiceText> texts = {
      {"1,000 mixed", mixedLongText(1'000)},
      {"50,000 mixed", mixedLongText(50'000)},
      {"50,000 unbroken Latin", QString(50'000, QLatin1Char('W'))},
  };
  return texts;
}

// Sets each of `keys` that `record` has to `value`.
inline void replaceTexts(Json& record, std::initializer_list<const char*> keys, const Json& value) {
  if (!record.is_object()) return;
  for (const char* key : keys) {
    if (record.contains(key)) record[key] = value;
  }
}

// The catalogue `document` with the texts of the message centre replaced by
// `text`: every notification's and inbox message's title and content, and
// every feedback's content, reply and type.
inline Json withLongMessageTexts(Json document, const QString& text) {
  const Json value = text.toStdString();
  for (Json& notice : document["notifications"]) replaceTexts(notice, {"title", "content"}, value);
  for (Json& notice : document["inbox"]) replaceTexts(notice, {"title", "content"}, value);
  for (Json& entry : document["feedback"]) {
    replaceTexts(entry, {"content", "admin_remark", "feedback_type"}, value);
  }
  return document;
}

// The catalogue `document` with the texts that pages show as titles, names,
// remarks, descriptions, comments and message bodies replaced by `text`: every
// module, group, channel, comment, nickname and message, and the videos each
// page shows first (the rest keep theirs, so that no reply outgrows what the
// client accepts). Ids, addresses, years and the account names stay.
inline Json withLongServiceTexts(Json document, const QString& text) {
  document = withLongMessageTexts(std::move(document), text);
  const Json value = text.toStdString();
  const auto replace = [&value](Json& record, std::initializer_list<const char*> keys) {
    replaceTexts(record, keys, value);
  };
  // The first video of each home module, banner, schedule day and ranking, and a series.
  const std::set<qint64> shownFirst = {1001, 1013, 1020, 1025, 1035};
  for (Json& video : document["videos"]) {
    if (!shownFirst.count(video.value("vod_id", qint64(0)))) continue;
    replace(video, {"vod_name", "vod_en", "vod_remarks", "vod_director", "vod_actor", "vod_area",
                    "vod_lang", "vod_blurb", "vod_content"});
  }
  for (auto& [code, source] : document["sources"].items()) replace(source, {"source_name"});
  Json& home = document["home"];
  for (Json& module : home["modules"]) replace(module, {"name"});
  replace(home["latest"], {"title"});
  replace(home["guessLike"], {"title"});
  for (auto& [day, entries] : document["schedule"].items()) {
    for (Json& entry : entries) replace(entry, {"remark"});
  }
  for (Json& group : document["live"]["groups"]) {
    replace(group, {"name"});
    for (Json& channel : group["channels"]) replace(channel, {"name"});
  }
  for (Json& hot : document["hot_searches"]) replace(hot, {"keyword"});
  for (Json& comment : document["comments"]) replace(comment, {"content"});
  for (Json& user : document["users"]) replace(user, {"nickname"});
  for (Json& entry : document["sync"]) {
    for (Json& item : entry["history"]) replace(item, {"vodName"});
  }
  return document;
}

// The widgets under `root` (itself included) whose minimum width is more than
// `width`, deepest first: where a page's minimum width comes from.
inline QStringList widgetsWiderThan(QWidget* root, int width) {
  QStringList found;
  const auto visit = [&](QWidget* widget, auto& self) -> bool {
    bool childFound = false;
    for (QObject* child : widget->children()) {
      auto* childWidget = qobject_cast<QWidget*>(child);
      if (childWidget && !childWidget->isWindow() && childWidget->isVisibleTo(root)) {
        childFound = self(childWidget, self) || childFound;
      }
    }
    const int minimum = std::max(widget->minimumSizeHint().width(), widget->minimumWidth());
    if (minimum <= width || childFound) return childFound || minimum > width;
    found << QStringLiteral("%1 (%2): %3")
                 .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                 .arg(minimum);
    return true;
  };
  visit(root, visit);
  return found;
}

}  // namespace vorn::testing
