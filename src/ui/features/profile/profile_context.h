#pragma once
// What the profile page stands on, and the object that carries it to the page: the account
// services its view models share with the account pages, and the connection card's.
#include "ui/features/shared/account/account_context_holder.h"
#include "ui/features/shared/connection/connection_context.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Everything outlives the view models made on it.
struct ProfileContext {
    // The account pages' own: the profile's view models are account view models.
    AccountContextHolder* account = nullptr;
    CoreCardContext coreCard;

    bool isComplete() const { return account && coreCard.isComplete(); }
};

// A profile page's `context`, made by the application; its connection card's is part of it.
class ProfileContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the profile page")
    Q_PROPERTY(AccountContextHolder* account READ account CONSTANT)
    Q_PROPERTY(CoreCardContextHolder* coreCard READ coreCard CONSTANT)
public:
    explicit ProfileContextHolder(ProfileContext context, QObject* parent = nullptr)
        : QObject(parent), m_context(std::move(context)), m_coreCard(new CoreCardContextHolder(m_context.coreCard, this))
    {
    }
    const ProfileContext& context() const { return m_context; }
    AccountContextHolder* account() const { return m_context.account; }
    CoreCardContextHolder* coreCard() const { return m_coreCard; }

private:
    ProfileContext m_context;
    CoreCardContextHolder* m_coreCard;
};
