#pragma once
// The offline sign-in's look-up of an account in the church file.
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class LocalDatabase;

// The account row of a local sign-in, checked against the password inside the job.
struct LocalAccountCheck {
    bool passwordMatches = false;
    QString userName;  // as the file writes it
    bool deactivated = false;
};

// The account of that name (in any case), checked against the password on the file's
// worker; nothing matches when there is no such account.
QCoro::Task<LocalAccountCheck> checkLocalAccount(std::shared_ptr<LocalDatabase> database, QString userName, QString password);

// Whether the file holds an account of that name (in any case) that was made in the file
// itself: one with no server profile kept under `profileKey`, which a server sign-in mirrors.
QCoro::Task<bool> holdsOwnAccount(std::shared_ptr<LocalDatabase> database, QString userName, QString profileKey);
