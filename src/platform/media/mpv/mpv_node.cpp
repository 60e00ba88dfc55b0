#include "platform/media/mpv/mpv_node.h"

#include <QVariantList>
#include <QVariantMap>

namespace vorn::platform::mpv {

NodeBuilder::NodeBuilder(const QVariant& value) { root_ = build(value); }

mpv_node NodeBuilder::build(const QVariant& value) {
  mpv_node node{};
  switch (value.typeId()) {
    case QMetaType::Bool:
      node.format = MPV_FORMAT_FLAG;
      node.u.flag = value.toBool() ? 1 : 0;
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      node.format = MPV_FORMAT_INT64;
      node.u.int64 = value.toLongLong();
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      node.format = MPV_FORMAT_DOUBLE;
      node.u.double_ = value.toDouble();
      break;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      const QVariantList items = value.toList();
      auto& values = arrays_.emplace_back();
      values.reserve(items.size());
      for (const QVariant& item : items) values.push_back(build(item));
      auto& list = lists_.emplace_back();
      list.num = static_cast<int>(values.size());
      list.values = values.data();
      list.keys = nullptr;
      node.format = MPV_FORMAT_NODE_ARRAY;
      node.u.list = &list;
      break;
    }
    default: {
      auto& text = texts_.emplace_back(value.toString().toUtf8());
      node.format = MPV_FORMAT_STRING;
      node.u.string = text.data();
      break;
    }
  }
  return node;
}

QVariant toVariant(const mpv_node& node) {
  switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
      return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
      return node.u.flag != 0;
    case MPV_FORMAT_INT64:
      return static_cast<qlonglong>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
      return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
      QVariantList list;
      for (int i = 0; i < node.u.list->num; ++i) list.append(toVariant(node.u.list->values[i]));
      return list;
    }
    case MPV_FORMAT_NODE_MAP: {
      QVariantMap map;
      for (int i = 0; i < node.u.list->num; ++i) {
        map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
      }
      return map;
    }
    case MPV_FORMAT_BYTE_ARRAY:
      return QByteArray(static_cast<const char*>(node.u.ba->data),
                        static_cast<qsizetype>(node.u.ba->size));
    default:
      return {};
  }
}

}  // namespace vorn::platform::mpv
