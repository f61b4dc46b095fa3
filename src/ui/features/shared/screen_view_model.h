#pragma once
// The base of the dashboard and community screens' view models: the one State they show a
// provider in, and the context they stand on. A page hands the context through its view
// model's required `context`; a test hands it to the constructor and calls start().
#include "ui/features/shared/screen_context.h"

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <utility>

class ScreenViewModel : public QObject {
    Q_OBJECT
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

    // Watches the providers; once only, and only over a complete context.
    void start();

protected:
    virtual void started() = 0;
    // Takes `context` when none is held yet; false when one was already there.
    bool takeContext(const ScreenContext& context);
    // The context's clock; no day at all before the context arrives.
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
