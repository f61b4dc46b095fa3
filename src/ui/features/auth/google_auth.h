#pragma once
// Google sign-in on the platforms that have one. The desktop has none: the sign-in screen
// still shows the button when the server names a client id, and pressing it says where
// Google sign-in works.
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class GoogleSignInPlatform {
public:
    virtual ~GoogleSignInPlatform() = default;
    virtual bool supportsAuthentication() const = 0;
    // The ID token, or none when the user gives up; fails with ApiException.
    virtual QCoro::Task<std::optional<QString>> authenticate(QString clientId) = 0;
};

// Windows and Linux desktops: no Google sign-in at all.
class DesktopGoogleSignIn final : public GoogleSignInPlatform {
public:
    bool supportsAuthentication() const override { return false; }
    QCoro::Task<std::optional<QString>> authenticate(QString clientId) override;
};

namespace GoogleAuthText {
inline const QString notSetUp = QStringLiteral("Google sign-in is not set up on the server yet. Use your email instead.");
inline const QString elsewhere = QStringLiteral("Google sign-in is available in the phone app and on the web portal.");
}  // namespace GoogleAuthText

class GoogleAuth {
public:
    // The ID token for the client id, none when the user gives up. No client id, or a
    // platform without Google sign-in (null), fails with ApiException.
    static QCoro::Task<std::optional<QString>> idToken(std::shared_ptr<GoogleSignInPlatform> platform, std::optional<QString> clientId);
};
