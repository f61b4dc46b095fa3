/*
 * Holds the state of the one tour that can be on screen: its steps, the current index and the user
 * key it was opened for. show() fills that state, next() moves through it and finish() empties it
 * and then stores the done flag without waiting for the result. A generation number goes up at
 * both opening and closing, so a delayed signal from an earlier tour can be told apart. The
 * geometry methods keep nothing and pass QML's values on to TourStep and TourLayout.
 */
#include "ui/features/shared/onboarding/app_tour.h"

#include "core/error_reporter/error_reporter.h"
#include "core/platform/haptics.h"
#include "ui/engine/engine_instance.h"

#include <QTimer>

namespace {

// A missing or null value from QML and one that is no rectangle all become none, which the
// geometry code takes as no target or no hole.
std::optional<QRectF> rectOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.canConvert<QRectF>())
        return value.toRectF();
    return std::nullopt;
}

// A flag that cannot be stored only means the tour shows again next time.
QCoro::Task<void> storeDone(std::shared_ptr<SettingsStore> store, QString key)
{
    try {
        co_await store->setFlag(key, true);
    } catch (...) {
    }
}

}  // namespace

AppTour::AppTour(std::shared_ptr<SettingsStore> store, UserSource user, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_user(std::move(user))
{
}

AppTour::AppTour(QObject* parent) : AppTour(nullptr, nullptr, parent) {}

AppTour* AppTourSingleton::create(QQmlEngine*, QJSEngine* js)
{
    return EngineInstance<AppTour>::create(js, [] { return new AppTour; });
}

QString AppTour::key(const QString& userName)
{
    return QStringLiteral("tour_done:") + userName.toLower();
}

QString AppTour::key() const
{
    const std::optional<QString> user = m_user ? m_user() : std::nullopt;
    return key(user.value_or(QString()));
}

bool AppTour::done() const
{
    return m_store && m_store->flag(key()).value_or(false);
}

bool AppTour::hasUser() const
{
    return m_user && m_user().has_value();
}

QVariantList AppTour::steps() const
{
    QVariantList out;
    for (const Shown& shown : m_steps) {
        QVariantMap step = shown.step;
        // The target is put back from its guarded pointer, so a target destroyed meanwhile reaches
        // QML as null.
        step.insert(QStringLiteral("target"), QVariant::fromValue(shown.target.data()));
        out.append(step);
    }
    return out;
}

void AppTour::show(const QVariantList& steps, bool force)
{
    if (m_showing)
        return;
    if (!force && done())
        return;
    if (steps.isEmpty())
        return;

    m_steps.clear();
    for (const QVariant& value : steps) {
        Shown shown{value.toMap(), nullptr};
        shown.target = shown.step.value(QStringLiteral("target")).value<QObject*>();
        // Taken out of the map so that the guarded pointer is the only reference kept; a raw
        // pointer left in the map would dangle once the target is gone.
        shown.step.remove(QStringLiteral("target"));
        // Several steps can share one target, each showing a slice of it; the unique connection
        // keeps its destruction from signalling once per step.
        if (shown.target)
            connect(shown.target, &QObject::destroyed, this, &AppTour::stepsChanged, Qt::UniqueConnection);
        m_steps.append(shown);
    }
    m_index = 0;
    m_showing = true;
    // The key is fixed now, so the flag goes to the user who saw the tour even if another is
    // signed in when it ends.
    m_shownKey = key();
    ++m_generation;
    Q_EMIT stepsChanged();
    Q_EMIT stepIndexChanged();
    Q_EMIT showingChanged();
}

void AppTour::replay()
{
    show(m_lastSteps ? m_lastSteps() : QVariantList(), true);
}

void AppTour::next()
{
    if (!m_showing)
        return;
    Haptics::selectionClick();
    // With three steps, index 2 is the last: 2 + 1 reaches 3 and the tour ends.
    if (m_index + 1 >= m_steps.size()) {
        finish();
        return;
    }
    ++m_index;
    Q_EMIT stepIndexChanged();
    QTimer::singleShot(settleMs, this, [this, generation = m_generation, index = m_index] {
        // Fires only for the step that started the timer; a quick second tap or a closed tour
        // makes it stale.
        if (m_showing && generation == m_generation && index == m_index)
            Q_EMIT relayoutRequested();
    });
}

void AppTour::finish()
{
    if (!m_showing)
        return;
    m_showing = false;
    ++m_generation;
    // Must run before the steps are cleared, as they hold the only pointers to the targets.
    for (const Shown& shown : m_steps) {
        if (shown.target)
            disconnect(shown.target, &QObject::destroyed, this, nullptr);
    }
    m_steps.clear();
    m_index = 0;
    Q_EMIT showingChanged();
    Q_EMIT stepsChanged();
    Q_EMIT stepIndexChanged();
    if (m_store)
        ErrorReporter::detached(storeDone(m_store, m_shownKey));
}

QVariant AppTour::holeRect(const QVariant& target, int index, int count) const
{
    TourStep step;
    step.index = index;
    step.count = count;
    const std::optional<QRectF> hole = step.rect(rectOf(target));
    // A null value, not an invalid QVariant, so QML gets null and not undefined.
    return hole ? QVariant(*hole) : QVariant::fromValue(nullptr);
}

QRectF AppTour::cardRect(const QVariant& hole, qreal windowWidth, qreal windowHeight, qreal cardHeight) const
{
    return TourLayout::cardRect(rectOf(hole), QSizeF(windowWidth, windowHeight), cardHeight);
}

QString AppTour::backdropPath(qreal windowWidth, qreal windowHeight, const QVariant& hole) const
{
    return TourLayout::backdropPath(QSizeF(windowWidth, windowHeight), rectOf(hole));
}
