// The content side of the API: what users browse and watch.
#include <QHash>
#include <memory>

#include "support/catalogue/account_store.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_endpoints.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/live_streams.h"
#include "support/catalogue/service_catalogue.h"
#include "support/service_crypto.h"

namespace vorn::testing::catalogue_endpoints {
namespace {

using Json = vorn::Json;
using Video = ContentLibrary::Video;
using api_reply::failure;
using api_reply::ok;
using json_values::text;
using json_values::utf8;
namespace codes = api_reply::codes;

constexpr int kMaxCommentLength = 500;
constexpr qint64 kTicketSeconds = 60;

// One page of videos in the shape `shape` gives them.
Json pageOf(const QList<const Video*>& all, qint64 page, qint64 limit,
            const std::function<Json(const Video&, int position)>& shape) {
  Json list = Json::array();
  for (qint64 index = (page - 1) * limit; index < all.size() && index < page * limit; ++index) {
    list.push_back(shape(*all[index], int(index)));
  }
  return list;
}

Json pagedData(Json list, qint64 page, qint64 limit, qint64 total, const char* limitKey) {
  Json data = Json::object();
  data["list"] = std::move(list);
  data["page"] = page;
  data[limitKey] = limit;
  data["total"] = total;
  data["has_more"] = page * limit < total;
  return data;
}

QStringList commaList(const QString& value) {
  QStringList result;
  for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    if (!part.trimmed().isEmpty()) result.append(part.trimmed());
  }
  return result;
}

// Searches may have to show a solved captcha once the service has counted
// enough of them without one.
std::optional<FakeReply> searchGate(ServiceCatalogue& catalogue, const ApiRequest& request) {
  if (catalogue.searchCaptchaAfter() <= 0) return std::nullopt;
  const QString token = QString::fromUtf8(request.http.header("X-Search-Token")).trimmed();
  if (!token.isEmpty() && catalogue.captchas().searchTokenValid(token)) return std::nullopt;
  if (catalogue.unverifiedSearches() >= catalogue.searchCaptchaAfter()) {
    return failure(200, codes::searchCaptchaRequired,
                   QStringLiteral("搜索过于频繁，请先完成安全验证"));
  }
  catalogue.countUnverifiedSearch();
  return std::nullopt;
}

struct Ticket {
  PlayTarget target;
  QDateTime expiresAt;
};

Json resolvedPlayData(ServiceCatalogue& catalogue, const PlayTarget& target) {
  Json data = Json::object();
  data["parsed"] = true;
  data["parsed_url"] =
      utf8(target.liveStream.isEmpty()
               ? catalogue.content().mediaUrl(target.clip)
               : live_streams::streamUrl(catalogue.baseUrl(), target.clip, target.liveStream));
  if (target.headers.is_object()) data["headers"] = target.headers;
  data["source_code"] = utf8(target.sourceCode);
  data["expires_in"] = 3600;
  return data;
}

FakeReply videoDetail(ServiceCatalogue& catalogue, const ApiRequest& request) {
  if (!request.user && catalogue.guestConfig().value("enabled", true) == false) {
    return failure(401, codes::guestsNotAllowed,
                   QStringLiteral("当前后台已关闭游客模式，请先登录"));
  }
  const auto id = request.paramInt(0);
  const Video* video = id ? catalogue.content().video(*id) : nullptr;
  if (!video) return failure(404, codes::notFound, QStringLiteral("视频不存在或已下架"));
  return ok(catalogue.content().detail(*video));
}

FakeReply search(ServiceCatalogue& catalogue, const ApiRequest& request) {
  if (auto refused = searchGate(catalogue, request)) return *refused;
  SearchQuery query;
  query.keyword = request.query(QStringLiteral("keyword"));
  for (const QString& id : commaList(request.query(QStringLiteral("type_ids")))) {
    if (auto number = json_values::integer(id)) query.typeIds.append(*number);
  }
  query.years = commaList(request.query(QStringLiteral("years")));
  query.areas = commaList(request.query(QStringLiteral("areas")));
  if (request.hasQuery(QStringLiteral("sort"))) query.sort = request.query(QStringLiteral("sort"));
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("limit"), 20, 1, 100);
  const QList<const Video*> found = catalogue.content().search(query);
  Json data =
      pagedData(pageOf(found, page, limit,
                       [&](const Video& video, int) { return catalogue.content().card(video); }),
                page, limit, found.size(), "limit");
  data["keyword"] = utf8(query.keyword.trimmed());
  return ok(data);
}

FakeReply searchActors(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const QString actor = request.query(QStringLiteral("actor")).trimmed();
  if (actor.isEmpty()) return api_reply::invalid(QStringLiteral("请指定演员"));
  if (auto refused = searchGate(catalogue, request)) return *refused;
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("limit"), 28, 1, 100);
  const QList<const Video*> found = catalogue.content().byActor(actor);
  Json data =
      pagedData(pageOf(found, page, limit,
                       [&](const Video& video, int) { return catalogue.content().card(video); }),
                page, limit, found.size(), "limit");
  data["actor"] = utf8(actor);
  return ok(data);
}

FakeReply categoryListing(ServiceCatalogue& catalogue, const ApiRequest& request) {
  VideoFilter filter;
  filter.typeId = request.queryInt(QStringLiteral("type"), 0, 0, 1000000);
  filter.area = request.query(QStringLiteral("areas")).trimmed();
  filter.videoClass = request.query(QStringLiteral("classes")).trimmed();
  filter.year = request.query(QStringLiteral("years")).trimmed();
  const QString sort = request.query(QStringLiteral("sort"));
  if (sort == QStringLiteral("hot") || sort == QStringLiteral("score")) filter.sort = sort;
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("limit"), 20, 1, 100);
  const QList<const Video*> found = catalogue.content().list(filter);
  Json data =
      pagedData(pageOf(found, page, limit,
                       [&](const Video& video, int) { return catalogue.content().card(video); }),
                page, limit, found.size(), "limit");
  data["pagecount"] = std::max<qint64>(1, (qint64(found.size()) + limit - 1) / limit);
  return ok(data);
}

FakeReply ranking(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const QString board = request.hasQuery(QStringLiteral("board"))
                            ? request.query(QStringLiteral("board"))
                            : QStringLiteral("day");
  const qint64 categoryId = request.queryInt(QStringLiteral("category_id"), 0, 0, 1000000);
  const auto found = catalogue.content().ranking(board, categoryId);
  if (!found) return api_reply::invalid(QStringLiteral("不支持的榜单类型"));
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("page_size"), 20, 1, 50);
  Json list = pageOf(*found, page, limit, [&](const Video& video, int position) {
    return catalogue.content().rankingEntry(video, position + 1, board);
  });
  Json data = pagedData(std::move(list), page, limit, found->size(), "page_size");
  data["board"] = utf8(board);
  return ok(data);
}

FakeReply recommendations(ServiceCatalogue& catalogue, const ApiRequest& request) {
  QSet<qint64> preferred;
  if (request.user) {
    for (const Json& item : catalogue.sync().history(request.userId())) {
      if (auto type = json_values::integer(item.value("vodType", Json()))) preferred.insert(*type);
    }
  }
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("page_size"), 20, 1, 50);
  const QList<const Video*> all = catalogue.content().recommendations(request.userId(), preferred);
  return ok(
      pagedData(pageOf(all, page, limit,
                       [&](const Video& video, int) { return catalogue.content().card(video); }),
                page, limit, all.size(), "page_size"));
}

FakeReply comments(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto videoId = json_values::integer(request.query(QStringLiteral("video_id")));
  if (!videoId) return api_reply::invalid(QStringLiteral("缺少视频编号"));
  if (!catalogue.content().video(*videoId))
    return api_reply::notFound(QStringLiteral("视频不存在"));
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("limit"), 20, 1, 50);
  const QString sort = request.query(QStringLiteral("sort")) == QStringLiteral("hottest")
                           ? QStringLiteral("hottest")
                           : QStringLiteral("newest");
  return ok(catalogue.comments().page(*videoId, sort, page, limit, request.userId()));
}

FakeReply commentReplies(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto id = request.paramInt(0);
  const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
  const qint64 limit = request.queryInt(QStringLiteral("limit"), 10, 1, 50);
  const auto data =
      id ? catalogue.comments().replies(*id, page, limit, request.userId()) : std::nullopt;
  if (!data) return api_reply::notFound(QStringLiteral("评论不存在"));
  return ok(*data);
}

FakeReply createComment(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto body = request.body();
  if (!body) return api_reply::invalid(QStringLiteral("请求内容格式错误"));
  const QString content = text(*body, "content").trimmed();
  if (content.isEmpty()) return api_reply::invalid(QStringLiteral("评论内容不能为空"));
  if (content.toUcs4().size() > kMaxCommentLength) {
    return api_reply::invalid(QStringLiteral("评论内容不能超过500字"));
  }
  const auto videoId = json_values::integer(body->value("video_id", Json()));
  if (!videoId || !catalogue.content().video(*videoId)) {
    return api_reply::notFound(QStringLiteral("视频不存在"));
  }
  const qint64 parentId = json_values::integerOr(*body, "parent_id", 0);
  const qint64 replyToId = json_values::integerOr(*body, "reply_to_comment_id", 0);
  const CommentStore::Comment* parent =
      parentId > 0 ? catalogue.comments().comment(parentId) : nullptr;
  if (parentId > 0 && !parent) return api_reply::notFound(QStringLiteral("回复的评论不存在"));
  if (parent && parent->videoId != *videoId) {
    return api_reply::invalid(QStringLiteral("回复的评论不属于该视频"));
  }
  const CommentStore::Comment* answered =
      replyToId > 0 ? catalogue.comments().comment(replyToId) : parent;
  if (replyToId > 0 && !answered) return api_reply::notFound(QStringLiteral("回复的评论不存在"));

  const CommentStore::Comment& created =
      catalogue.comments().create(*videoId, request.userId(), content, parentId, replyToId);
  if (answered && answered->userId != request.userId() &&
      catalogue.accounts().account(answered->userId)) {
    Json extra = Json::object();
    extra["video_id"] = *videoId;
    extra["comment_id"] = created.id;
    extra["parent_comment_id"] = created.parentId;
    catalogue.messages().addToInbox(answered->userId, QStringLiteral("comment_reply"),
                                    QStringLiteral("%1 回复了你的评论").arg(request.user->nickname),
                                    content, created.id, extra);
  }
  return ok(catalogue.comments().toJson(created, request.userId()), QStringLiteral("评论成功"));
}

FakeReply likeComment(ServiceCatalogue& catalogue, const ApiRequest& request, bool liked) {
  const auto id = request.paramInt(0);
  const auto data = id ? catalogue.comments().setLiked(*id, request.userId(), liked) : std::nullopt;
  if (!data) return api_reply::notFound(QStringLiteral("评论不存在"));
  return ok(*data);
}

FakeReply danmaku(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const QString videoUrl = request.query(QStringLiteral("videoUrl")).trimmed();
  if (videoUrl.isEmpty()) return failure(400, 400, QStringLiteral("缺少 videoUrl 参数"));
  const bool compressed = catalogue.danmaku().compressed(videoUrl);
  return FakeReply::text(catalogue.danmaku().document(videoUrl), 200,
                         compressed ? "application/gzip" : "application/json; charset=utf-8");
}

FakeReply parseUrl(ServiceCatalogue& catalogue, QHash<QString, Ticket>& tickets,
                   const ApiRequest& request) {
  const auto body = request.body();
  const QString url = body ? text(*body, "url").trimmed() : QString();
  if (url.isEmpty()) return failure(200, codes::invalid, QStringLiteral("缺少播放地址"));
  const std::optional<PlayTarget> target =
      catalogue.content().playTarget(url, text(*body, "source_code").trimmed());
  if (!target) return failure(200, codes::notFound, QStringLiteral("无法解析该播放地址"));
  const QDateTime now = catalogue.clock().now();
  if (target->accessLevel == QStringLiteral("login") && !request.user) {
    return failure(200, codes::unauthorized, QStringLiteral("该线路需要登录后观看"));
  }
  if (target->accessLevel == QStringLiteral("vip") && !(request.user && request.user->isVip(now))) {
    return failure(200, codes::forbidden, QStringLiteral("当前账号无权播放该视频"));
  }
  if (target->ticket) {
    const QString ticket = QString::fromLatin1(service_crypto::randomBytes(16).toHex());
    tickets.insert(ticket, Ticket{*target, now.addSecs(kTicketSeconds)});
    Json data = Json::object();
    data["parsed"] = true;
    data["ticket"] = utf8(ticket);
    data["expires_in"] = kTicketSeconds;
    return ok(data);
  }
  return ok(resolvedPlayData(catalogue, *target));
}

FakeReply redeemTicket(ServiceCatalogue& catalogue, QHash<QString, Ticket>& tickets,
                       const ApiRequest& request) {
  const auto body = request.body();
  const QString ticket = body ? text(*body, "ticket").trimmed() : QString();
  const auto found = tickets.constFind(ticket);
  if (ticket.isEmpty() || found == tickets.constEnd()) {
    return failure(200, codes::gone, QStringLiteral("播放凭证已失效"));
  }
  const Ticket redeemed = *found;
  tickets.erase(found);  // a ticket is good for one redemption
  if (redeemed.expiresAt <= catalogue.clock().now()) {
    return failure(200, codes::gone, QStringLiteral("播放凭证已失效"));
  }
  return ok(resolvedPlayData(catalogue, redeemed.target));
}

// A reply made from the loaded content alone, whatever the request: made and
// dumped once, and its bytes sent again until the content is loaded anew.
template <typename Make>
auto cannedReply(ServiceCatalogue* c, Make make) {
  struct Kept {
    int loads = -1;
    FakeReply reply;
  };
  return [c, make = std::move(make), kept = std::make_shared<Kept>()](const ApiRequest&) {
    if (kept->loads != c->content().loads()) {
      kept->reply = make();
      kept->loads = c->content().loads();
    }
    return kept->reply;
  };
}

}  // namespace

void addContent(RouteTable& routes, ServiceCatalogue& catalogue) {
  ServiceCatalogue* c = &catalogue;
  const auto tickets = std::make_shared<QHash<QString, Ticket>>();

  routes.add("GET", QStringLiteral("/api/videos/{id}"), Access::anyone,
             [c](const ApiRequest& request) { return videoDetail(*c, request); });
  routes.add("POST", QStringLiteral("/api/videos/parse-url"), Access::anyone,
             [c, tickets](const ApiRequest& request) { return parseUrl(*c, *tickets, request); });
  routes.add(
      "POST", QStringLiteral("/api/videos/redeem-ticket"), Access::anyone,
      [c, tickets](const ApiRequest& request) { return redeemTicket(*c, *tickets, request); });
  routes.add("GET", QStringLiteral("/api/search"), Access::anyone,
             [c](const ApiRequest& request) { return search(*c, request); });
  routes.add("GET", QStringLiteral("/api/search/actors"), Access::anyone,
             [c](const ApiRequest& request) { return searchActors(*c, request); });
  routes.add(
      "GET", QStringLiteral("/api/search/suggest"), Access::anyone, [c](const ApiRequest& request) {
        const qint64 limit = request.queryInt(QStringLiteral("limit"), 8, 1, 20);
        Json data = Json::object();
        const QString keyword = request.query(QStringLiteral("q")).trimmed();
        data["suggestions"] =
            keyword.isEmpty() ? Json::array() : c->content().suggestions(keyword, int(limit));
        return ok(data);
      });
  routes.add("GET", QStringLiteral("/api/search/hot"), Access::anyone, cannedReply(c, [c] {
               Json data = Json::object();
               data["list"] = c->content().hotSearches();
               return ok(data);
             }));
  routes.add("GET", QStringLiteral("/api/categories"), Access::anyone,
             cannedReply(c, [c] { return ok(c->content().categories()); }));
  routes.add("GET", QStringLiteral("/api/category"), Access::anyone,
             [c](const ApiRequest& request) { return categoryListing(*c, request); });
  routes.add("GET", QStringLiteral("/api/rank"), Access::anyone,
             [c](const ApiRequest& request) { return ranking(*c, request); });
  routes.add("GET", QStringLiteral("/api/schedule"), Access::anyone,
             cannedReply(c, [c] { return ok(c->content().schedule()); }));
  routes.add("GET", QStringLiteral("/api/tv/live"), Access::anyone, [c](const ApiRequest&) {
    Json data = c->content().liveCatalogue();
    data["updated_at"] = utf8(json_values::isoTime(c->clock().now()));
    return ok(data);
  });
  routes.add("GET", QStringLiteral("/api/recommend/for-you"), Access::anyone,
             [c](const ApiRequest& request) { return recommendations(*c, request); });
  routes.add("GET", QStringLiteral("/api/renren/homepage"), Access::anyone,
             cannedReply(c, [c] { return ok(c->content().homepage()); }));
  routes.add("GET", QStringLiteral("/api/guest/config"), Access::anyone, [c](const ApiRequest&) {
    Json data = Json::object();
    data["guest_config"] = c->guestConfig();
    return ok(data);
  });
  routes.add("GET", QStringLiteral("/api/comments"), Access::anyone,
             [c](const ApiRequest& request) { return comments(*c, request); });
  routes.add("POST", QStringLiteral("/api/comments"), Access::signedIn,
             [c](const ApiRequest& request) { return createComment(*c, request); });
  routes.add("GET", QStringLiteral("/api/comments/{id}/replies"), Access::anyone,
             [c](const ApiRequest& request) { return commentReplies(*c, request); });
  routes.add("POST", QStringLiteral("/api/comments/{id}/like"), Access::signedIn,
             [c](const ApiRequest& request) { return likeComment(*c, request, true); });
  routes.add("DELETE", QStringLiteral("/api/comments/{id}/like"), Access::signedIn,
             [c](const ApiRequest& request) { return likeComment(*c, request, false); });
  routes.add("GET", QStringLiteral("/api/danmaku"), Access::open,
             [c](const ApiRequest& request) { return danmaku(*c, request); });
}

}  // namespace vorn::testing::catalogue_endpoints
