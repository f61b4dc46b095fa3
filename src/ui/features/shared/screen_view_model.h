#pragma once
// The base of the dashboard and community screens' view models: made by QML, it takes the
// run's context once its properties are set and starts; a test hands the context in and
// calls start().
#include "ui/features/shared/screen_context.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <utility>

// A context handed to one QML engine (a test window, a tool); the run's own comes from the
// composition root.
class ScreenServices : public QObject {
    Q_OBJECT
public:
    explicit ScreenServices(ScreenContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const ScreenContext& context() const { return m_context; }

private:
    ScreenContext m_context;
};

class ScreenViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
public:
    // The provider's state as a screen shows it: its value (also while a refresh runs), else
    // loading or the failure; a list's screen tells an empty list apart. QML reaches it
    // through each screen's type (HomeViewModel.Error).
    enum class State { Loading, Error, Empty, Data };
    Q_ENUM(State)

    explicit ScreenViewModel(QObject* parent = nullptr);
    ScreenViewModel(ScreenContext context, QObject* parent = nullptr);

    const ScreenContext& context() const { return m_context; }
    bool hasContext() const { return m_context.isComplete(); }

    // Watches the providers; once only.
    void start();

    void classBegin() override {}
    void componentComplete() override;

protected:
    virtual void started() = 0;
    QDateTime now() const;

    static QVariantMap entry(std::initializer_list<std::pair<QString, QVariant>> values);

    ScreenContext m_context;

private:
    bool m_started = false;
};

template <typename T>
ScreenViewModel::State loadStateOf(const AsyncValue<T>& value)
{
    if (value.hasValue())
        return ScreenViewModel::State::Data;
    return value.hasError() ? ScreenViewModel::State::Error : ScreenViewModel::State::Loading;
}
