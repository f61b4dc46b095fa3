#pragma once
// An office day in the real window, for resident_memory: gifts typed into the gift form by
// keyboard, saved as drafts, posted one by one from the drafts list, and the day's pages
// closed back to home. It drives the window only with keys and clicks, as the journeys'
// kit does, without accessibility switched on (that would hold interfaces of its own).
#include <functional>

class QQuickWindow;

struct OfficeDayPoints {
    // Each called once, with the window settled at that point.
    std::function<void()> afterGifts;
    std::function<void()> afterPosting;
    std::function<void()> afterClosing;
};

// From the giving list, with the tour out of the way. False (with what was on screen
// printed to stderr) when a step never came.
bool runOfficeDay(QQuickWindow* window, int gifts, const OfficeDayPoints& points);
