/*
 * Holds the state of the attendance sheet, which QML reads through properties and changes through
 * setters and two invokables. The field properties share the one fieldsChanged signal, so a change
 * to any field makes QML read them all again, totals included. The service choices follow
 * lookupsChanged from the base class instead. Saving goes through the base's submit(), which asks
 * fieldMessages() first and reaches action() only when that map is empty.
 */
#pragma once
// The attendance sheet, new or edit: the service, its date, six head counts, the theme and
// the preacher. The total counts men, women, youth and children; visitors and new converts
// are apart from it.
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

class AttendanceFormViewModel : public FormShellViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sheet openers make the forms.")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QVariantList serviceChoices READ serviceChoices NOTIFY lookupsChanged)
    Q_PROPERTY(QVariant serviceKey READ serviceKey NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY fieldsChanged)
    // The date picker's bounds.
    Q_PROPERTY(QDateTime firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY fieldsChanged)
    Q_PROPERTY(QString preacher READ preacher WRITE setPreacher NOTIFY fieldsChanged)
    // The six count texts by key ("men", "women", "youth", "children", "visitors", "newConverts").
    Q_PROPERTY(QVariantMap counts READ counts NOTIFY fieldsChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY fieldsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY fieldsChanged)
public:
    static inline const QString serviceMessage = QStringLiteral("Choose the service");
    // Defined in a source file, unlike the inline message above, so static initialisers elsewhere
    // must not count on it being filled yet.
    static const QStringList countKeys;

    explicit AttendanceFormViewModel(FormContext context, std::optional<ChurchService> service = std::nullopt, QObject* parent = nullptr);

    bool editing() const { return m_service.has_value(); }
    QVariantList serviceChoices() const;
    // An invalid QVariant while no type is set, which QML sees as undefined.
    QVariant serviceKey() const { return keyOf(m_type); }
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    QDateTime firstDate() const;
    // Notifies with the fields, unlike firstDate, so QML reads this bound again after each field
    // change.
    QDateTime lastDate() const;
    QString theme() const { return m_theme; }
    void setTheme(const QString& v);
    QString preacher() const { return m_preacher; }
    void setPreacher(const QString& v);
    QVariantMap counts() const;
    qint64 total() const;
    QString totalText() const;

    Q_INVOKABLE void chooseService(const QVariant& key);
    Q_INVOKABLE void setCount(const QString& key, const QString& text);

    QString doneMessage() const override;
    QVariantMap fieldMessages() const override;
    NewService request() const;

protected:
    // Runs again each time the code lists move, with none while they load, so it must cope with
    // repeated calls.
    void applyLookups(const std::optional<Lookups>& loaded) override;
    QCoro::Task<void> action(std::shared_ptr<ChurchRepository> repository) override;

private:
    qint64 countOf(const QString& key) const;

    // Its presence is what makes the form an edit. The editing property is CONSTANT, so this must
    // not gain or lose its value while the form lives.
    std::optional<ChurchService> m_service;
    std::optional<LookupItem> m_type;
    QDateTime m_date;
    QString m_theme;
    QString m_preacher;
    QHash<QString, QString> m_counts;
};
