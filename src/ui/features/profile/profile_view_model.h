#pragma once
// The profile: who is signed in and for which church, the ways to the church's other
// screens, the tour, the theme, the password change and signing out.
#include "ui/features/profile/profile_context.h"
#include "ui/features/shared/account/account_view_model.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ProfileViewModel : public AccountViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY profileChanged)
    Q_PROPERTY(QStringList pills READ pills NOTIFY profileChanged)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY profileChanged)
    // The Sections shown below the header, in order.
    Q_PROPERTY(QList<int> sections READ sections NOTIFY profileChanged)
    // "Your church": each "label", "value" ("" shows the dash).
    Q_PROPERTY(QVariantList churchRows READ churchRows NOTIFY profileChanged)
    // "Church": each "key", "link" (a Link), "title", "subtitle", "chevron".
    Q_PROPERTY(QVariantList churchLinks READ churchLinks NOTIFY profileChanged)
    Q_PROPERTY(QString dataSubtitle READ dataSubtitle NOTIFY profileChanged)
    Q_PROPERTY(QString aboutData READ aboutData NOTIFY profileChanged)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY profileChanged)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
public:
    static inline const QString version = QStringLiteral("Solvendara Church 2.1.0");

    // The page's sections, in order; some show only in some modes.
    enum class Section { HeaderSection, ChurchSection, CoreSection, LinksSection, DataSection, AppearanceSection, AccountSection, AboutSection };
    Q_ENUM(Section)
    // The rows that open another screen, or the tour.
    enum class Link { Sermons, Documents, Tour, Exports, Users, Data };
    Q_ENUM(Link)

    // Made by QML: shows nothing until its context is set.
    explicit ProfileViewModel(QObject* parent = nullptr);
    ProfileViewModel(AccountContext context, QObject* parent = nullptr);


    bool signedIn() const;
    QString displayName() const;
    QString userName() const;
    QStringList pills() const;  // the role names, then "Demo" in the demo mode
    bool isDemo() const;
    bool isLocal() const;
    QList<int> sections() const;
    // The same, each "key", "title", "entrance".
    QVariantList sectionEntries() const;
    QVariantList churchRows() const;
    QVariantList churchLinks() const;
    QString dataSubtitle() const;
    QString aboutData() const;
    QString signOutText() const;
    QString themeMode() const;

    // Follows the sign-in state and the settings.
    void start() override;

    // A row of "Church" or the "Data" row: its screen, or the tour again.
    Q_INVOKABLE void openRow(ProfileViewModel::Link link);
    // "system", "light" or "dark"; the chosen one again writes nothing.
    Q_INVOKABLE void chooseTheme(const QString& mode);
    QCoro::Task<void> runChooseTheme(QString mode);
    // After the dialog's yes.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void profileChanged();
    void themeModeChanged();

private:
    struct Shown {
        Section section;
        const char* key;
        QString title;
        int entrance;
    };
    QList<Shown> shownSections() const;

    bool m_started = false;
};
