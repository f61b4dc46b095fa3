#pragma once
// The frame shared by the quick-form sheets: the title, the submit label, the field
// messages and the save. A form derives from it, gives its texts, its messages and its
// action (the repository call), and the sheet lays out the fields over it.
//
// submit(): every field is checked; a message stops it there. Otherwise busy is set, the
// action runs, DataVersion is bumped, and only while the sheet is still shown the light
// haptic, saved() (the sheet closes with true) and the done toast follow. A failure shows
// its describeError text as an error toast and keeps every entry; busy clears in any case.
// The running save holds the scope's services, not the form: a save whose sheet was
// dismissed meanwhile still bumps.
#include "core/utils/clock.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChurchRepository;
class DataVersion;
class Sheets;
class Toaster;

// What the quick forms stand on. The application makes it (formContextOf) and hands it to
// the openers; tests make their own.
struct FormContext {
    // The repository at the moment of a save.
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    QPointer<AsyncProvider<Lookups>> lookups;
    QPointer<DataVersion> dataVersion;
    QPointer<Toaster> toaster;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    // The member picker: the chosen member, none when it was dismissed.
    std::function<QCoro::Task<std::optional<MemberSummary>>()> pickMember;
    // The window's sheets, where the form is shown; none: nothing opens.
    QPointer<Sheets> sheets;
};

class FormShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY textsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The messages of the last submit by field name; a field without one is absent.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    // The code lists are loaded; before that (and after a failure) the dropdowns are empty.
    Q_PROPERTY(bool lookupsReady READ lookupsReady NOTIFY lookupsChanged)
public:
    ~FormShellViewModel() override;

    QString title() const { return m_title; }
    QString submitLabel() const { return m_submitLabel; }
    bool busy() const { return m_busy; }
    QVariantMap errors() const { return m_errors; }
    bool lookupsReady() const { return m_lookups.has_value(); }
    bool isShown() const { return m_shown; }

    // The success toast of a save.
    virtual QString doneMessage() const { return m_doneMessage; }
    // The message of each field that fails, by field name; empty when all pass.
    virtual QVariantMap fieldMessages() const { return {}; }

    // Nothing while busy.
    Q_INVOKABLE void submit();
    // The sheet has closed (or is closing): nothing of a running save reaches it any more.
    Q_INVOKABLE void dismiss();

    // The error text of a field, "" without one.
    QString errorOf(const QString& field) const { return m_errors.value(field).toString(); }

Q_SIGNALS:
    void textsChanged();
    void busyChanged();
    void errorsChanged();
    void lookupsChanged();
    void fieldsChanged();
    // The save is done and the sheet is still shown: it closes with true.
    void saved();

protected:
    explicit FormShellViewModel(FormContext context, QObject* parent = nullptr);

    void setTexts(QString title, QString submitLabel, QString doneMessage);
    // Watches the code lists; call once the form's own state is made.
    void watchLookups();
    // The code lists changed: `loaded` is none while they load or after they failed.
    virtual void applyLookups(const std::optional<Lookups>& loaded) { Q_UNUSED(loaded); }
    const std::optional<Lookups>& lookups() const { return m_lookups; }
    // The save, on the repository of the moment. Only called after the checks pass.
    virtual QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository);

    // Opens the member picker; `apply` gets the chosen member while the form still lives.
    void pickMember(std::function<void(const MemberSummary&)> apply);

    const FormContext& context() const { return m_context; }
    QDateTime now() const { return m_context.clock->now(); }

    // Dropdown entries {label, key} of a code list: the names in title case, the ids as keys.
    static QVariantList choicesOf(const QList<LookupItem>& items);
    // The item of that key, none for no key or no such item.
    static std::optional<LookupItem> itemOf(const QList<LookupItem>& items, const QVariant& key);
    static QVariant keyOf(const std::optional<LookupItem>& item);

private:
    QCoro::Task<void> runSubmit(QCoro::Task<void> action);
    void setBusy(bool busy);
    void lookupsMoved();

    FormContext m_context;
    QString m_title;
    QString m_submitLabel;
    QString m_doneMessage;
    bool m_busy = false;
    bool m_shown = true;
    QVariantMap m_errors;
    std::optional<Lookups> m_lookups;
    Subscription m_lookupsWatch;
};
