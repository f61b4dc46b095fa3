#pragma once
// The largest files the program takes, by whichever road they come: a document's file and a
// sermon's cover picture.
#include <QtGlobal>

inline constexpr qint64 kMaxDocumentFileBytes = 20971520;  // 20 MB
inline constexpr qint64 kMaxCoverImageBytes = 3145728;     // 3 MB
