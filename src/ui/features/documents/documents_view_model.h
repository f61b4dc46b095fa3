#pragma once
// The documents screen: rights, the applied search, the scope segments, the category chips
// that fit the scope, and the rows of the chosen combination.
#include "ui/features/documents/document_rows_view_model.h"

#include <QtQml/qqmlregistration.h>

class DocumentsViewModel : public DocumentRowsViewModel {
    Q_OBJECT
    QML_ELEMENT
    // {label, key}: "All", "Church", "Members"
    Q_PROPERTY(QVariantList scopeSegments READ scopeSegments CONSTANT)
    Q_PROPERTY(QString scope READ scope NOTIFY changed)
    // {label, key, selected}: "All categories" (key null), then the categories of the scope.
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    // Made by QML: shows nothing until its context is set.
    explicit DocumentsViewModel(QObject* parent = nullptr);
    DocumentsViewModel(ContentContext context, QObject* parent = nullptr);

    QVariantList scopeSegments() const;
    QString scope() const { return m_scope; }
    QVariantList categoryChips() const;
    bool refreshing() const { return m_refreshing; }
    DocumentsKey key() const;

    Q_INVOKABLE void submitSearch(const QString& text);
    Q_INVOKABLE void searchEdited(const QString& text);
    Q_INVOKABLE void chooseScope(const QString& scope);
    Q_INVOKABLE void chooseCategory(const QVariant& code);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    // The sheet for a new document, with neither document nor member.
    Q_INVOKABLE void upload();

protected:
    AsyncProvider<QList<ChurchDocument>>* current() const override;
    void start() override;

private:
    void follow();

    QString m_scope = DocumentScope::all;
    std::optional<QString> m_category;
    AppliedSearch m_search;
    bool m_refreshing = false;
    KeyedWatches<DocumentsKey, QList<ChurchDocument>> m_watches;
    Subscription m_lookups;
};
