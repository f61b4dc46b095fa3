#pragma once
// The hosted service's operator that the test church servers and fixtures sign in.
#include <QString>

inline const QString kOperator = QStringLiteral("operator@solvendara.test");
