/*
 * Declares the state behind a form that puts one member into a given group. QML can only read the
 * properties; it changes the state through the two invokables, after which fieldsChanged refreshes
 * the member text and role key. The role list follows the base's lookupsChanged instead, as it
 * depends on loaded data and not on the user's choices.
 */
#pragma once
// The add-to-group sheet: a member and, optionally, their role in the group.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

class GroupMemberFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(QString memberText READ memberText NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList roleChoices READ roleChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant roleKey READ roleKey NOTIFY fieldsChanged)
public:
    static inline const QString memberMessage = QStringLiteral("Choose a member");

    GroupMemberFormViewModel(FormContext context, ChurchGroup group, QObject* parent = nullptr);

    QString memberText() const;
    QVariantList roleChoices() const;
    QVariant roleKey() const { return keyOf(m_role); }

    Q_INVOKABLE void pickMember();
    void setMember(const MemberSummary& member);
    Q_INVOKABLE void chooseRole(const QVariant& key);

    QVariantMap fieldMessages() const override;
    const std::optional<MemberSummary>& member() const { return m_member; }
    const std::optional<LookupItem>& role() const { return m_role; }

protected:
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    ChurchGroup m_group;
    std::optional<MemberSummary> m_member;
    // None is a valid final state: fieldMessages asks for a member but says nothing about a
    // missing role.
    std::optional<LookupItem> m_role;
};
