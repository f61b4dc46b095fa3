#pragma once
// The quick forms for the QML tests and the screenshot pages: each over the demo church
// (no wait), with a DataVersion and a toaster of the kit's own. The member picker answers
// with the demo church's first member.
#include <QObject>
#include <QString>

#include <memory>

class ChurchRepository;
class Clock;
class DataVersion;
class FormShellViewModel;
class Toaster;
class QQmlEngine;
template <typename T>
class AsyncProvider;
struct Lookups;

class QuickFormKit : public QObject {
    Q_OBJECT
public:
    static void attach(QQmlEngine* engine);
    ~QuickFormKit() override;

    // "group", "attendance", "groupMember", "campaign", "pledge", "pledgeEdit"; `edit` opens
    // the group, attendance and campaign forms on a sample record. The kit owns the form.
    Q_INVOKABLE QObject* form(const QString& kind, bool edit = false);
    Q_INVOKABLE int dataVersion() const;

private:
    explicit QuickFormKit(QObject* parent);

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<ChurchRepository> m_repository;
    std::unique_ptr<AsyncProvider<Lookups>> m_lookups;
    DataVersion* m_version = nullptr;
    Toaster* m_toaster = nullptr;
};
