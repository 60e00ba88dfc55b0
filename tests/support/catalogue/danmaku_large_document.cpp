#include "support/catalogue/danmaku_large_document.h"

#include <QRandomGenerator>
#include <QString>
#include <cmath>
#include <iterator>

namespace vorn::testing {
namespace {

constexpr double kSeconds = 236;  // inside the four-minute clip
constexpr int kSteadyPerSecond = 9;
constexpr int kBurstPerSecond = 30;
constexpr int kBurstEverySeconds = 20;
constexpr int kBurstLengthSeconds = 3;

const char* const kOpenings[] = {"前方高能", "这段配乐太好听了", "笑死我了", "名场面来了",
                                 "画面好美", "泪目了", "这个转场绝了", "导演太会拍了",
                                 "又来重温了", "演技炸裂", "有人和我一样吗", "弹幕护体",
                                 "来了来了", "这里好燃", "台词满分"};
const char* const kEndings[] = {"", "！", "！！！", "哈哈哈哈", "，第三遍了", "，每次看都起鸡皮疙瘩",
                                "，真的绝", "（认真脸）", "，有没有人一起", "233333",
                                "，这一段我能看一百遍，镜头语言太讲究了"};
const char* const kHexColours[] = {"#FFFFFF", "#FFD54F", "#4FC3F7", "#FF8A65", "#AED581", "#F48FB1"};
const qint64 kNumberColours[] = {16777215, 16777215, 16711680, 65280, 16776960, 10066329};
const char* const kPositionWords[] = {"right", "right", "right", "right", "top", "bottom"};

std::string phrase(QRandomGenerator& random) {
  std::string text = kOpenings[random.bounded(quint32(std::size(kOpenings)))];
  text += kEndings[random.bounded(quint32(std::size(kEndings)))];
  return text;
}

vorn::Json position(QRandomGenerator& random) {
  switch (random.bounded(8u)) {
    case 0: return "1";
    case 1: return 2;
    case 2: return "TOP";
    default: return kPositionWords[random.bounded(quint32(std::size(kPositionWords)))];
  }
}

vorn::Json colour(QRandomGenerator& random) {
  if (random.bounded(2u) == 0) return kHexColours[random.bounded(quint32(std::size(kHexColours)))];
  return kNumberColours[random.bounded(quint32(std::size(kNumberColours)))];
}

vorn::Json item(QRandomGenerator& random, double time) {
  const double rounded = std::round(time * 1000) / 1000;
  if (random.bounded(3u) == 0) {
    vorn::Json object = vorn::Json::object();
    object["time"] = rounded;
    object[random.bounded(2u) == 0 ? "text" : "content"] = phrase(random);
    object[random.bounded(2u) == 0 ? "mode" : "position"] = position(random);
    object["color"] = colour(random);
    if (random.bounded(4u) == 0) object["font_size"] = 18 + int(random.bounded(10u));
    return object;
  }
  vorn::Json list = vorn::Json::array({rounded, position(random), colour(random), "",
                                       phrase(random)});
  if (random.bounded(2u) == 0) {
    list.push_back("");
    list.push_back("");
    list.push_back(random.bounded(3u) == 0 ? vorn::Json("25") : vorn::Json(25));
  }
  return list;
}

}  // namespace

vorn::Json largeDanmakuDocument(qint64 vodId, int episodeIndex) {
  QRandomGenerator random(quint32(vodId * 7919 + episodeIndex));
  vorn::Json list = vorn::Json::array();
  for (int second = 0; second < int(kSeconds); ++second) {
    const bool burst = second % kBurstEverySeconds >= kBurstEverySeconds - kBurstLengthSeconds;
    const int count = burst ? kBurstPerSecond : kSteadyPerSecond;
    for (int i = 0; i < count; ++i) list.push_back(item(random, second + random.generateDouble()));
  }
  return list;
}

}  // namespace vorn::testing
