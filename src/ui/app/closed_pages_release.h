#pragma once
// Gives back what the pages above the shell left behind once they are all closed (a gift's
// form and detail, a profile, a dialog's page), and what a branch left shows no more once
// another is chosen. Their objects go or hide, but the scene graph keeps the graphics
// resources it made for them (pipelines, shaders, buffers) and glibc keeps the freed heap
// resident, so after an office day of gifts the window held about 100 MB more at home than
// it did at the start of the day, for nothing.
//
// When the shell has stood alone for `delayMs` after a page was closed or the branch
// changed, `release` runs once; a page opened meanwhile puts it off until it is closed too.
#include <QObject>
#include <QTimer>

#include <functional>

class Router;
class QQuickWindow;

class ClosedPagesRelease : public QObject {
public:
    static constexpr int defaultDelayMs = 1000;

    ClosedPagesRelease(Router& router, std::function<void()> release, int delayMs = defaultDelayMs, QObject* parent = nullptr);

    // The window's cached graphics resources, then the freed heap (glibc only).
    static std::function<void()> releaseOf(QQuickWindow* window);

private:
    void stackChanged();

    Router& m_router;
    std::function<void()> m_release;
    QTimer m_timer;
    bool m_pageShown = false;
};
