#pragma once
// The import screen of one kind (members or contributions): the template, the chosen file's
// rows with their verdicts before anything is saved, a filter by verdict, and the import of
// the ready rows with its progress.
#include "data/import/excel_import.h"
#include "ui/features/data/data_context.h"
#include "ui/features/shared/map_rows_model.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace ImportScreenText {
inline const QString headersOnly = QStringLiteral("The sheet has headers but no data rows.");
inline const QString spreadsheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
// At most this many rows are listed, whatever the size of the file.
inline constexpr int listedRows = 300;
}  // namespace ImportScreenText

class ImportScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed.
    Q_PROPERTY(DataContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // "members", else contributions: the route's argument.
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY kindChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString busyText READ busyText NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // The chosen file's rows: Empty before a file, Loading while it is checked, Error when
    // it could not be, Data once its rows are listed.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY stateChanged)
    // Each "filter" (a Filter), "key" ("all", "ok", "duplicate", "error", "created"), "label", "selected".
    Q_PROPERTY(QVariantList chips READ chips NOTIFY stateChanged)
    // The listed rows: each "label", "title", "subtitle", "badge", "color".
    Q_PROPERTY(MapRowsModel* entries READ entriesModel CONSTANT)
    // "… and <n> more", or "".
    Q_PROPERTY(QString moreText READ moreText NOTIFY stateChanged)
    Q_PROPERTY(bool showImportBar READ showImportBar NOTIFY stateChanged)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY stateChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY stateChanged)
public:
    enum class State { Loading, Error, Empty, Data };
    Q_ENUM(State)
    // The rows listed: all of them, or those of one verdict.
    enum class Filter { AllRows, ReadyRows, DuplicateRows, ErrorRows, ImportedRows };
    Q_ENUM(Filter)

    // Made by QML: does nothing until its context is set.
    explicit ImportScreenViewModel(QObject* parent = nullptr);
    ImportScreenViewModel(DataContext context, ImportKind kind, QObject* parent = nullptr);

    DataContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(DataContextHolder* holder);

    ImportKind kind() const { return m_kind; }
    QString kindName() const;
    void setKindName(const QString& name);
    QString title() const;
    QString helpText() const;
    QString fileName() const { return m_fileName.value_or(QString()); }
    bool busy() const { return m_busy.has_value(); }
    QString busyText() const { return m_busy.value_or(QString()); }
    QString error() const { return m_error.value_or(QString()); }
    State state() const;
    bool hasRows() const { return m_rows != nullptr; }
    // The ready rows have all been saved.
    bool imported() const { return m_imported; }
    std::optional<ImportStatus> filter() const { return m_filter; }
    QString countsLine() const;
    QVariantList chips() const;
    MapRowsModel* entriesModel() const { return m_entries; }
    QVariantList entries() const { return m_entries->rows(); }
    QString moreText() const;
    bool showImportBar() const { return hasRows() && !m_imported; }
    QString importLabel() const;
    bool canImport() const;
    // The rows as they stand (none before a file is checked).
    const ImportRows& rows() const { return m_rows; }

    static QString badge(ImportStatus status);
    static QColor badgeColor(ImportStatus status);

    // After the open-file dialog gave a file; a cancelled dialog calls nothing.
    Q_INVOKABLE void checkFile(const QUrl& file);
    Q_INVOKABLE void importReady();
    Q_INVOKABLE void shareTemplate();
    Q_INVOKABLE void chooseFilter(ImportScreenViewModel::Filter filter);

Q_SIGNALS:
    void kindChanged();
    void stateChanged();

private:
    QString kindWord() const;
    int count(ImportStatus status) const;
    void setBusy(std::optional<QString> text);
    void showEntries();
    void toast(const QString& message, bool error = false) const;

    QPointer<DataContextHolder> m_holder;
    DataContext m_context;
    ImportKind m_kind = ImportKind::contributions;
    ImportRows m_rows;
    std::optional<QString> m_fileName;
    std::optional<QString> m_busy;
    std::optional<QString> m_error;
    bool m_imported = false;
    std::optional<ImportStatus> m_filter;
    MapRowsModel* m_entries = new MapRowsModel({"label", "title", "subtitle", "badge", "color"}, this);
};
