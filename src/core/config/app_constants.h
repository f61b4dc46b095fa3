#pragma once
#include <QString>

// The domain of the demo church's users, members and contacts; the demo store and the
// stored demo session both use it.
inline const QString kDemoEmailDomain = QStringLiteral("demo.solvendara.app");
