#pragma once
// The project's one JSON value type. nlohmann's ordered_json keeps object keys in the
// order of the text both when reading and writing: the lenient key rule depends on the
// order of the server's text, and request bodies are written with their keys in a fixed order.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

using Json = nlohmann::ordered_json;

namespace json {

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Parses text; anything that is not JSON gives a discarded value (is_discarded()).
Json parse(const QByteArray& bytes);
QByteArray dump(const Json& value);

// The text form of a value: a text as is, 12 as "12", 2.5 as "2.5", 2.0 as "2.0",
// true as "true", null as "null", objects and arrays as compact JSON.
QString textForm(const Json& value);

// A JSON text, or null when the optional is empty.
inline Json orNull(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(nullptr); }
template <typename T>
Json orNull(const std::optional<T>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace json
