#pragma once
// The export screen: one of the registers the user may read, narrowed by dates and (for
// giving) by status, its first rows as a preview, and the whole list saved or shared as an
// Excel or CSV file.
#include "core/utils/clock.h"
#include "data/models/accounts.h"
#include "data/models/exports.h"
#include "data/providers/data_providers.h"
#include "data/providers/provider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Desktop;
class Toaster;

// What the screen stands on; everything outlives the view models made on it. The application
// fills it (exportsContextOf); tests fill it with their own providers.
struct ExportsContext {
    AsyncProvider<QList<ExportKind>>* kinds = nullptr;
    std::function<AsyncProvider<ExportTable>&(const ExportKey&)> table;
    std::function<std::optional<Me>()> me;
    Toaster* toaster = nullptr;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on

    bool isComplete() const { return kinds && table && me && toaster && clock; }
};

// An exports page's `context`, made by the application.
class ExportsContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the exports page")
public:
    explicit ExportsContextHolder(ExportsContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const ExportsContext& context() const { return m_context; }

private:
    ExportsContext m_context;
};

namespace ExportsScreenText {
inline const QString beforeFrom = QStringLiteral("Before the From date");
inline const QString csvType = QStringLiteral("text/csv");
inline constexpr int previewRows = 30;
}  // namespace ExportsScreenText

class ExportsScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(ExportsContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error, Empty (no register may be read) or Form.
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString kindsError READ kindsError NOTIFY changed)
    // The allowed registers: each "key", "label".
    Q_PROPERTY(QVariantList kindItems READ kindItems NOTIFY changed)
    Q_PROPERTY(QString currentKind READ currentKindKey NOTIFY changed)
    Q_PROPERTY(bool hasDates READ hasDates NOTIFY changed)
    Q_PROPERTY(QString fromLabel READ fromLabel NOTIFY changed)
    // A date-time, or null.
    Q_PROPERTY(QVariant fromDate READ fromDate NOTIFY changed)
    Q_PROPERTY(QVariant toDate READ toDate NOTIFY changed)
    Q_PROPERTY(QString toError READ toError NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // Each "key", "label".
    Q_PROPERTY(QVariantList statusItems READ statusItems CONSTANT)
    // NoPreview (nothing fetched), Loading, Error or Table.
    Q_PROPERTY(State previewState READ previewState NOTIFY changed)
    Q_PROPERTY(QString previewError READ previewError NOTIFY changed)
    Q_PROPERTY(QString tableTitle READ tableTitle NOTIFY changed)
    Q_PROPERTY(QString rowsSubtitle READ rowsSubtitle NOTIFY changed)
    Q_PROPERTY(bool tableHasRows READ tableHasRows NOTIFY changed)
    // Each "title", "numeric".
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
    // The first rows, each a list of cell texts, one per column.
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
public:
    // The screen's states and its preview's.
    enum class State { Loading, Error, Empty, Form, NoPreview, Table };
    Q_ENUM(State)
    // The files a register is written to.
    enum class FileType { Xlsx, Csv };
    Q_ENUM(FileType)

    // Made by QML: shows nothing until its context is set.
    explicit ExportsScreenViewModel(QObject* parent = nullptr);
    explicit ExportsScreenViewModel(ExportsContext context, QObject* parent = nullptr);

    ExportsContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ExportsContextHolder* holder);

    State state() const;
    QString kindsError() const;
    QVariantList kindItems() const;
    QString currentKindKey() const { return m_kind ? m_kind->kind : QString(); }
    const std::optional<ExportKind>& currentKind() const { return m_kind; }
    bool hasDates() const { return m_kind && m_kind->dateLabel.has_value(); }
    QString fromLabel() const;
    QVariant fromDate() const;
    QVariant toDate() const;
    QString toError() const;
    bool hasStatus() const { return m_kind && m_kind->hasStatus(); }
    QString status() const { return m_status; }
    QVariantList statusItems() const;
    State previewState() const;
    QString previewError() const;
    QString tableTitle() const;
    QString rowsSubtitle() const;
    bool tableHasRows() const;
    QVariantList columns() const;
    QVariantList previewRows() const;
    bool busy() const { return m_busy; }
    bool canDownload() const { return !m_busy && tableHasRows(); }

    // What is fetched for the present filters; none while the dates are the wrong way round.
    std::optional<ExportKey> previewKey() const;
    // The information line of the spreadsheet: "all dates", "<from> to <to>", " · <status>".
    QString subtitle() const;

    // A preview cell's text in a column of `type`.
    static QString show(const ExportCell& value, const QString& type);
    static QString subtitleFor(const ExportKind& kind, const std::optional<QDateTime>& from, const std::optional<QDateTime>& to,
                               const QString& status);

    Q_INVOKABLE void chooseKind(const QString& key);
    // A picked date (a JavaScript date, local midnight); null clears it.
    Q_INVOKABLE void setFrom(const QVariant& date);
    Q_INVOKABLE void setTo(const QVariant& date);
    // Where the date picker opens: the field's date, or today.
    Q_INVOKABLE QDateTime pickerStart(bool from) const;
    Q_INVOKABLE void thisMonth();
    Q_INVOKABLE void thisYear();
    Q_INVOKABLE void allDates();
    Q_INVOKABLE void chooseStatus(const QString& key);
    Q_INVOKABLE void retryKinds();
    Q_INVOKABLE void retryPreview();
    // Shared through the share sheet, else saved where the user chooses.
    Q_INVOKABLE void download(ExportsScreenViewModel::FileType type, bool share);

Q_SIGNALS:
    void changed();

private:
    void start();
    const AsyncValue<QList<ExportKind>>* kindsState() const;
    const AsyncValue<ExportTable>* previewValue() const;
    // The settled table of the present key, none while it loads or failed.
    const ExportTable* shownTable() const;
    QList<ExportKind> allowedKinds() const;
    // The current kind from the registers: the chosen one while allowed, else the first.
    void settleKind();
    // Watches the preview of the present key (or nothing while blocked).
    void follow();
    void refresh();
    QString churchName() const;

    QPointer<ExportsContextHolder> m_holder;
    ExportsContext m_context;
    Subscription m_kinds;
    Subscription m_preview;
    std::optional<ExportKey> m_key;
    std::optional<ExportKind> m_kind;
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    QString m_status = QStringLiteral("all");
    bool m_busy = false;
};
