#pragma once
// The links of a member's contact buttons, built as URLs from the stored values so that an
// imported or synced text can only ever be the address it claims to be.
#include <QString>
#include <QUrl>

#include <optional>

namespace ContactLinks {

// The digits of a stored phone; "" when it holds none (a typed "n/a").
QString phoneDigits(const std::optional<QString>& phone);
// "tel:+<digits>", "sms:+<digits>", "<chat address>/<digits>"; empty without a digit.
QUrl call(const std::optional<QString>& phone);
QUrl message(const std::optional<QString>& phone);
QUrl chat(const std::optional<QString>& phone, const QString& chatAddress);
// "mailto:" and the address percent-encoded as the path, so "?" or "&" add no header;
// empty for a blank address.
QUrl email(const std::optional<QString>& address);

}  // namespace ContactLinks
