#include "support/catalogue/demo_message_seed.h"

#include <QDateTime>
#include <iterator>
#include <stdexcept>

#include "platform/core/json.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {

namespace {

using Json = vorn::Json;
using json_values::utf8;

constexpr int kSeedCommentReplies = 24;
constexpr int kSeedUnreadReplies = 5;
constexpr int kSeedNewerFeedback = 48;
constexpr int kSeedOlderFeedback = 10;
constexpr qint64 kSeedCommentIds = 5000;
constexpr qint64 kSeedInboxIds = 2000;
constexpr qint64 kSeedGlobalIds = 3000;
constexpr qint64 kSeedFeedbackIds = 3;

const char* const kSeedOwnComments[] = {
    "这一集的配乐太好听了，求原声！",   "结尾的反转完全没想到。",
    "画面质感很棒，像电影一样。",       "主角的台词写得真好。",
    "第二季什么时候上线？",             "看了三遍还是会哭。",
    "这个配角比主角还出彩。",           "节奏有点慢，但后劲很足。",
};

const char* const kSeedReplies[] = {
    "同感！我也单曲循环了一整天。",     "哈哈，我也被骗到了。",
    "导演是拍纪录片出身的，难怪。",     "编剧之前写过话剧，台词功底很深。",
    "听说明年春天开拍。",               "抱抱，我也是看一次哭一次。",
    "这个演员下一部戏也很值得看。",     "后面几集节奏会快起来的。",
    "赞同，细节都经得起推敲。",         "已收藏，周末再刷一遍。",
    "你说的那段我也截图了！",           "楼上+1，太戳我了。",
};

const char* const kSeedFeedbackKinds[] = {"视频无法播放", "界面显示异常", "账号登录问题",
                                          "功能建议",     "发现BUG",     "其他问题"};

const char* const kSeedFeedbackTexts[] = {
    "切换清晰度后画面会黑屏几秒。",       "深色模式下部分文字看不清。",
    "扫码登录后偶尔需要重新登录。",       "希望能在播放页直接切换线路。",
    "弹幕设置关闭后重启又恢复了。",       "收藏夹里的顺序希望能自己调整。",
    "全屏时鼠标指针不会自动隐藏。",       "搜索历史能不能一键清空？",
};

QString seedTime(const QDateTime& now, qint64 minutesAgo) {
  return json_values::isoTime(now.addSecs(-60 * minutesAgo));
}

Json seedNotice(qint64 id, const char* kind, const QString& title, const QString& content,
                const QString& createdAt) {
  Json entry = Json::object();
  entry["id"] = id;
  entry["type"] = kind;
  entry["title"] = utf8(title);
  entry["content"] = utf8(content);
  entry["created_at"] = utf8(createdAt);
  entry["is_active"] = true;
  return entry;
}

struct SeedLists {
  Json comments = Json::array();
  Json global = Json::array();
  Json inbox = Json::array();
  Json feedback = Json::array();
};

void seedCommentReplies(SeedLists& lists, ServiceCatalogue& catalogue, qint64 userId,
                        const QDateTime& now) {
  constexpr qint64 videos[] = {1013, 1001, 1002, 1007, 1014, 1016, 1021, 1024};
  for (int index = 0; index < kSeedCommentReplies; ++index) {
    const qint64 videoId = videos[index % std::size(videos)];
    const qint64 rootId = kSeedCommentIds + 2 * index;
    const qint64 replyId = rootId + 1;
    const qint64 viewerId = 101 + index % 10;
    const qint64 minutesAgo = 12 + qint64(index) * 7 * 60;
    Json root = Json::object();
    root["id"] = rootId;
    root["video_id"] = videoId;
    root["user_id"] = userId;
    root["content"] = kSeedOwnComments[index % std::size(kSeedOwnComments)];
    root["created_at"] = utf8(seedTime(now, minutesAgo + 90));
    root["likes_count"] = 3 + index;
    Json reply = Json::object();
    reply["id"] = replyId;
    reply["video_id"] = videoId;
    reply["user_id"] = viewerId;
    reply["parent_id"] = rootId;
    reply["reply_to_comment_id"] = rootId;
    reply["content"] = kSeedReplies[index % std::size(kSeedReplies)];
    reply["created_at"] = utf8(seedTime(now, minutesAgo));
    reply["likes_count"] = index % 4;
    lists.comments.push_back(root);
    lists.comments.push_back(reply);

    const auto* viewer = catalogue.accounts().account(viewerId);
    const QString name = viewer ? viewer->nickname : QStringLiteral("热心观众");
    Json extra = Json::object();
    extra["video_id"] = videoId;
    extra["comment_id"] = replyId;
    extra["parent_comment_id"] = rootId;
    Json notice = seedNotice(kSeedInboxIds + index, "comment_reply",
                             name + QStringLiteral(" 回复了你的评论"),
                             QString::fromUtf8(kSeedReplies[index % std::size(kSeedReplies)]),
                             seedTime(now, minutesAgo));
    notice["user_id"] = userId;
    notice["is_read"] = index >= kSeedUnreadReplies;
    notice["ref_id"] = replyId;
    notice["extra_data"] = extra.dump();
    lists.inbox.push_back(std::move(notice));
  }
}

Json seedFeedbackRecord(qint64 id, qint64 userId, int index, const QString& createdAt,
                        const char* status, const Json& remark, const QString& updatedAt) {
  Json record = Json::object();
  record["id"] = id;
  record["user_id"] = userId;
  record["feedback_type"] = kSeedFeedbackKinds[index % std::size(kSeedFeedbackKinds)];
  record["content"] = kSeedFeedbackTexts[index % std::size(kSeedFeedbackTexts)];
  record["contact"] = "";
  record["status"] = status;
  record["admin_remark"] = remark;
  record["created_at"] = utf8(createdAt);
  record["updated_at"] = utf8(updatedAt);
  return record;
}

void seedFeedback(SeedLists& lists, qint64 userId, const QDateTime& now) {
  // Newer than the data file's two records: the rest of page 1.
  constexpr const char* statuses[] = {"pending", "processing", "resolved", "closed"};
  // The two newest are still open; the rest were answered.
  for (int index = 0; index < kSeedNewerFeedback; ++index) {
    const char* status = index < 2 ? statuses[index] : statuses[2 + index % 2];
    const bool answered = index >= 2;
    const qint64 minutesAgo = 60LL * 24 * (index + 1);
    lists.feedback.push_back(seedFeedbackRecord(
        kSeedFeedbackIds + index, userId, index, seedTime(now, minutesAgo), status,
        answered ? Json("已记录，我们会在后续版本中跟进，感谢你的建议。") : Json(),
        seedTime(now, minutesAgo - (answered ? 600 : 0))));
  }
  // Older than the data file's records: page 2.
  const QDateTime older = QDateTime(QDate(2025, 4, 28), QTime(10, 0), Qt::UTC);
  for (int index = 0; index < kSeedOlderFeedback; ++index) {
    const qint64 id = kSeedFeedbackIds + kSeedNewerFeedback + index;
    const QString created = json_values::isoTime(older.addDays(-3 * index));
    const bool answeredOne = index == 2;
    const bool pendingOne = index == 6;
    const char* status = pendingOne ? "pending" : statuses[2 + index % 2];
    const bool answered = !pendingOne;
    // The two records that feedback replies point at: the answered one is
    // about black frames, the pending one about the full-screen pointer.
    const int topic = answeredOne ? 0 : pendingOne ? 6 : index;
    lists.feedback.push_back(seedFeedbackRecord(
        id, userId, topic, created, status,
        answeredOne ? Json("你好！切换清晰度黑屏的问题已经定位：旧版解码器在切换时没有及时释放。"
                           "新版本已修复，更新后即可正常使用，感谢你的耐心反馈。")
        : answered  ? Json("感谢反馈，问题已处理。")
                    : Json(),
        answeredOne ? seedTime(now, 20) : created));
  }
  const qint64 answeredId = kSeedFeedbackIds + kSeedNewerFeedback + 2;
  const qint64 pendingId = kSeedFeedbackIds + kSeedNewerFeedback + 6;
  Json answeredExtra = Json::object();
  answeredExtra["feedback_id"] = answeredId;
  Json answered = seedNotice(kSeedInboxIds + 100, "feedback_reply", QStringLiteral("你的反馈有了新回复"),
                             QStringLiteral("切换清晰度黑屏的问题已经修复，点击查看官方回复。"),
                             seedTime(now, 20));
  answered["user_id"] = userId;
  answered["is_read"] = false;
  answered["ref_id"] = answeredId;
  answered["extra_data"] = answeredExtra.dump();
  lists.inbox.push_back(std::move(answered));
  Json pending = seedNotice(kSeedInboxIds + 101, "feedback_reply", QStringLiteral("你的反馈已受理"),
                            QStringLiteral("我们已收到你的反馈，正在安排排查，有进展会第一时间通知你。"),
                            seedTime(now, 60 * 26));
  pending["user_id"] = userId;
  pending["is_read"] = false;
  pending["ref_id"] = pendingId;
  lists.inbox.push_back(std::move(pending));
}

void seedGlobalNotices(SeedLists& lists, qint64 userId, const QString& baseUrl,
                       const QDateTime& now) {
  struct Notice {
    const char* kind;
    const char* title;
    const char* content;
    bool active;
  };
  const Notice notices[] = {
      {"update", "桌面版 0.1.2 已发布", "新增消息中心与反馈进度查看，优化了弹幕渲染性能。", true},
      {"system", "周末片单推荐", "本周新上线 12 部剧集，详情见 {base}/pages/help.html，祝你观影愉快。", true},
      {"system", "关于账号安全的提醒", "请勿将账号密码告诉他人，官方不会以任何理由索要你的密码。", true},
      {"update", "桌面版 0.1.1 修复说明", "修复了部分设备上全屏后画面偏移的问题。", true},
      {"system", "春节活动已结束", "感谢参与，活动奖励已全部发放。", false},
      {"system", "服务器升级完成", "播放线路已扩容，晚高峰卡顿情况将明显改善。", true},
      {"update", "桌面版 0.1.0 正式版", "全新界面上线，支持深色模式与自定义字体。", true},
      {"system", "新功能：观看历史同步", "登录后你的观看记录会自动同步到所有设备。", true},
      {"system", "限时会员活动预告", "下周一起会员八折，敬请期待。", false},
      {"update", "桌面版 0.0.9 更新", "新增排期表页面，追剧更方便。", true},
      {"system", "社区公约更新", "为了营造友善的讨论氛围，我们更新了评论区公约。", true},
      {"system", "部分影片暂时下架", "因版权调整，少量影片将暂时下架，恢复后会再通知。", true},
      {"update", "桌面版 0.0.8 更新", "弹幕支持按关键词屏蔽。", true},
      {"system", "客服时间调整", "节假日期间客服在线时间为 10:00-18:00。", true},
      {"system", "旧版客户端停止服务", "0.0.5 及以下版本将停止服务，请及时更新。", false},
      {"update", "桌面版 0.0.7 更新", "支持老板键，一键隐藏窗口。", true},
      {"system", "直播频道上新", "新增 6 个高清直播频道。", true},
      {"system", "排行榜规则说明", "排行榜每小时更新一次，热度按近 24 小时播放计算。", true},
      {"update", "桌面版 0.0.6 更新", "优化启动速度，首屏更快出现。", true},
      {"system", "意见征集", "你希望下一个版本增加什么功能？欢迎在反馈中告诉我们。", true},
      {"system", "播放线路维护", "凌晨 2:00-4:00 部分线路维护，期间可能无法播放。", true},
      {"update", "桌面版 0.0.5 更新", "首个公开测试版本。", true},
  };
  const QString pages[] = {QStringLiteral("/pages/about.html"), QStringLiteral("/pages/help.html")};
  int position = 0;
  for (const Notice& notice : notices) {
    QString content = QString::fromUtf8(notice.content);
    content.replace(QStringLiteral("{base}"), baseUrl);
    Json entry = seedNotice(kSeedGlobalIds + position, notice.kind, QString::fromUtf8(notice.title),
                            content, seedTime(now, 45 + qint64(position) * 9 * 60));
    entry["is_active"] = notice.active;
    if (QByteArray(notice.kind) == "update") {
      Json action = Json::object();
      action["url"] = utf8(baseUrl + pages[position % 2]);
      entry["action_data"] = std::move(action);
    }
    lists.global.push_back(std::move(entry));
    ++position;
  }
  Json own = seedNotice(kSeedInboxIds + 200, "system", QStringLiteral("新设备登录提醒"),
                        QStringLiteral("你的账号刚刚在一台 Linux 设备上登录，如非本人操作请及时修改密码。"),
                        seedTime(now, 5));
  own["user_id"] = userId;
  own["is_read"] = false;
  lists.inbox.push_back(std::move(own));
}

}  // namespace

void seedDemoMessages(ServiceCatalogue& catalogue, const QString& accountName) {
  const auto* account = catalogue.accounts().accountByName(accountName);
  if (!account) throw std::runtime_error("catalogue: no account " + utf8(accountName));
  const qint64 userId = account->id;
  const QDateTime now = catalogue.clock().now();
  SeedLists lists;
  seedCommentReplies(lists, catalogue, userId, now);
  seedFeedback(lists, userId, now);
  seedGlobalNotices(lists, userId, catalogue.baseUrl(), now);
  catalogue.comments().load(lists.comments);
  catalogue.messages().load(lists.global, lists.inbox, lists.feedback);
}

}  // namespace vorn::testing
