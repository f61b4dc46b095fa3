#pragma once
// The member profile's documents block: the member's documents, read only with the right
// to read documents, and the upload for that member.
#include "ui/features/documents/document_rows_view_model.h"

#include <QtQml/qqmlregistration.h>

class MemberDocumentsViewModel : public DocumentRowsViewModel {
    Q_OBJECT
    QML_ELEMENT
    // A MemberSummary (QVariant::fromValue), or a map with id, fullName and memberNumber.
    Q_PROPERTY(QVariant member READ member WRITE setMember NOTIFY memberChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
public:
    // Made by QML: shows nothing until its context is set.
    explicit MemberDocumentsViewModel(QObject* parent = nullptr);
    MemberDocumentsViewModel(ContentContext context, QObject* parent = nullptr);

    QVariant member() const { return m_memberValue; }
    void setMember(const QVariant& member);
    void setMember(const MemberSummary& member);
    QString emptyText() const;

    Q_INVOKABLE void upload();

Q_SIGNALS:
    void memberChanged();

protected:
    AsyncProvider<QList<ChurchDocument>>* current() const override;
    void start() override;

private:
    void follow();

    QVariant m_memberValue;
    std::optional<MemberSummary> m_member;
    Subscription m_watch;
};
