#pragma once
// The church file's card on the data screen: its figures, read once while the card lives,
// and the export of a copy of the file.
#include "data/local/database_figures.h"
#include "ui/features/data/data_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the card reads the figures when it arrives.
    Q_PROPERTY(DataContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(QString title READ title NOTIFY figuresChanged)
    // The figures: Loading, Error (they could not be read) or Data.
    Q_PROPERTY(State state READ state NOTIFY figuresChanged)
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY figuresChanged)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY figuresChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
public:
    // Empty is not used: a church file always has its figures.
    enum class State { Loading, Error, Empty, Data };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit DatabaseCardViewModel(QObject* parent = nullptr);
    explicit DatabaseCardViewModel(DataContext context, QObject* parent = nullptr);

    DataContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(DataContextHolder* holder);

    // The figures, read by the data layer in one job.
    static QCoro::Task<DatabaseFigures> load(std::shared_ptr<LocalDatabase> database);
    // "<n> members · … · <n> services" and "<n> records not yet synced · last sync <when> · <n> KB".
    static QString countsLine(const DatabaseFigures& figures);
    static QString detailLine(const DatabaseFigures& figures);

    QString title() const;
    State state() const { return m_figures ? State::Data : m_failed ? State::Error : State::Loading; }
    QString countsLine() const { return m_figures ? countsLine(*m_figures) : QString(); }
    QString detailLine() const { return m_figures ? detailLine(*m_figures) : QString(); }
    bool exporting() const { return m_exporting; }
    const std::optional<DatabaseFigures>& figures() const { return m_figures; }

    // A second press while one runs does nothing.
    Q_INVOKABLE void exportDatabase();

Q_SIGNALS:
    void figuresChanged();
    void exportingChanged();

private:
    void start();
    void setExporting(bool on);

    QPointer<DataContextHolder> m_holder;
    DataContext m_context;
    std::shared_ptr<LocalDatabase> m_database;
    std::optional<DatabaseFigures> m_figures;
    bool m_failed = false;
    bool m_exporting = false;
};
