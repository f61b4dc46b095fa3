#pragma once
// A JSON value written in a test as text.
#include "data/models/json.h"

inline Json j(const char* text)
{
    return Json::parse(text);
}
