#pragma once
#include <QString>

namespace MemberRules {
// A member's e-mail address, checked on the trimmed text by the member form and the local
// store alike.
inline const QString emailPattern = QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$");
}  // namespace MemberRules
