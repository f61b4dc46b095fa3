#pragma once
// Values of the server repository's request bodies and forms: ids of lookup items, dates
// as "yyyy-MM-dd", and JSON null (or an empty form field) for a value that is not set.
#include "core/network/http_client.h"
#include "data/models/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace api_values {

// A JSON request body, written with its keys in order.
inline HttpBody jsonBody(Json body) { return HttpBody(std::in_place_type<Json>, std::move(body)); }

inline Json text(const QString& s) { return Json(s.toStdString()); }

inline Json date(const QDateTime& d) { return text(dateOnly(d)); }

inline Json dateOrNull(const std::optional<QDateTime>& d) { return d ? date(*d) : Json(nullptr); }

// The id of an optional lookup item, record or member.
template <typename T>
Json idOrNull(const std::optional<T>& item)
{
    return item ? Json(item->id) : Json(nullptr);
}

// A form field: the empty text stands for a value that is not set.
inline QString textField(const std::optional<QString>& s) { return s.value_or(QString()); }
inline QString flagField(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString numberField(const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); }
template <typename T>
QString idField(const std::optional<T>& item)
{
    return item ? QString::number(item->id) : QString();
}

}  // namespace api_values
