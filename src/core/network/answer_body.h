#pragma once
#include "core/utils/json.h"

#include <QByteArray>

// An answer's body as the client hands it on: a JSON answer as its value, any other answer
// as text, an empty answer as null.
Json decodeBody(const QByteArray& bytes, const QByteArray& contentType);
