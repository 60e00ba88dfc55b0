#include "demo_announcement.h"

#include <QDateTime>

#include "platform/core/json.h"

void installDemoAnnouncement(vorn::Json& appMeta) {
  const QDateTime now = QDateTime::currentDateTime();
  vorn::Json maintenance = vorn::Json::object();
  maintenance["is_maintenance"] = true;
  maintenance["title"] = "服务器例行维护";
  maintenance["message"] = "为提升播放稳定性，今晚将进行例行维护。维护期间部分功能可能暂时不可用，请提前保存观看进度。";
  maintenance["start_time"] = now.addSecs(-600).toString(Qt::ISODate).toStdString();
  maintenance["end_time"] = now.addSecs(3600).toString(Qt::ISODate).toStdString();
  maintenance["maintenance_type"] = "scheduled";
  maintenance["affected_features"] = vorn::Json::array({"弹幕", "评论", "云同步"});
  maintenance["allow_dismiss"] = true;
  maintenance["show_countdown"] = true;
  maintenance["button_text"] = "我知道了";
  appMeta["maintenance"] = std::move(maintenance);
}
