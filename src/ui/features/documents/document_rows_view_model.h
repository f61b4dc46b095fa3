#pragma once
// What the documents screen and the member profile's section share: the rights on
// documents, the rows of the listed documents, and each row's open, edit and delete.
#include "ui/features/documents/document_texts.h"
#include "ui/features/shared/content/content_context.h"
#include "ui/features/shared/content/keyed_watches.h"
#include "ui/features/shared/map_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One row: id, title, subtitle, icon, church (true for a church document).
QVariantMap documentRow(const ChurchDocument& document, bool showOwner);

class DocumentRowsViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // What the page was handed; the list starts when it arrives.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool canRead READ canRead NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    // Loading, Error, Empty or List
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(MapRowsModel* rows READ rowsModel CONSTANT)
public:
    enum class State { Loading, Error, Empty, List };
    Q_ENUM(State)

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    bool canRead() const { return can(EntityAction::read); }
    bool canCreate() const { return can(EntityAction::create); }
    bool canEdit() const { return can(EntityAction::write); }
    bool canDelete() const { return can(EntityAction::remove); }
    State state() const;
    QString errorText() const;
    MapRowsModel* rowsModel() const { return m_rows; }
    QVariantList rows() const { return m_rows->rows(); }
    // The listed documents, none while loading or failed.
    QList<ChurchDocument> documents() const;

    // The row's document (a ChurchDocument), invalid past the rows.
    Q_INVOKABLE QVariant documentAt(int row) const;
    // The viewer over the row's document.
    Q_INVOKABLE void open(int row);
    // The sheet with the row's document.
    Q_INVOKABLE void edit(int row);
    Q_INVOKABLE void remove(int row);
    QCoro::Task<bool> removeDocument(ChurchDocument document);

Q_SIGNALS:
    void changed();

protected:
    // Made by QML: shows nothing until its context is set.
    DocumentRowsViewModel(bool showOwner, QObject* parent);

    // Follows the context once it is in; each kind of list adds its own.
    virtual void start();

    bool can(const QString& action) const;
    // The list the rows come from; none reads nothing.
    virtual AsyncProvider<QList<ChurchDocument>>* current() const = 0;
    std::optional<ChurchDocument> at(int row) const;

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    bool m_showOwner;

private:
    void showRows();
    // What the viewer opened from here is handed.
    ContentContextHolder* pageContext();

    MapRowsModel* m_rows;
};
