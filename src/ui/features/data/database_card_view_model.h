#pragma once
// The church file's card on the data screen: its figures, read once while the card lives,
// and the export of a copy of the file.
#include "data/local/database_figures.h"
#include "ui/features/data/data_context.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY figuresChanged)
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY figuresChanged)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY figuresChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
public:
    // Over the run's scope.
    explicit DatabaseCardViewModel(QObject* parent = nullptr);
    explicit DatabaseCardViewModel(DataContext context, QObject* parent = nullptr);

    // The figures, read by the data layer in one job.
    static QCoro::Task<DatabaseFigures> load(std::shared_ptr<LocalDatabase> database);
    // "<n> members · … · <n> services" and "<n> records not yet synced · last sync <when> · <n> KB".
    static QString countsLine(const DatabaseFigures& figures);
    static QString detailLine(const DatabaseFigures& figures);

    QString title() const;
    bool loaded() const { return m_figures.has_value(); }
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
    void setExporting(bool on);

    DataContext m_context;
    std::shared_ptr<LocalDatabase> m_database;
    std::optional<DatabaseFigures> m_figures;
    bool m_exporting = false;
};
