#include "data/local/local_accounts.h"

#include "data/local/local_database.h"
#include "data/local/local_store_failure.h"

#include <SQLiteCpp/SQLiteCpp.h>

QCoro::Task<LocalAccountCheck> checkLocalAccount(std::shared_ptr<LocalDatabase> database, QString userName, QString password)
{
    auto check = [userName, password](SQLite::Database& db) {
        LocalAccountCheck out;
        try {
            // user_name compares without regard to case (its column collation).
            SQLite::Statement query(db, "SELECT user_name, password_salt, password_hash, is_active FROM users WHERE user_name = ? LIMIT 1");
            query.bind(1, userName.toStdString());
            if (!query.executeStep())
                return out;
            const QString salt = QString::fromStdString(query.getColumn(1).getString());
            const QString hash = QString::fromStdString(query.getColumn(2).getString());
            out.passwordMatches = LocalDatabase::verifyPassword(password, salt, hash);
            out.userName = QString::fromStdString(query.getColumn(0).getString());
            out.deactivated = !query.getColumn(3).isNull() && query.getColumn(3).getInt64() != 1;
        } catch (const SQLite::Exception& e) {
            throw databaseFailure(LocalStoreText::notRead, e);
        }
        return out;
    };
    // Not a coroutine: a frame of its own would hold the file past the caller's hold, and a
    // failed sign-in could not discard the file it made.
    return database->run(std::move(check));
}

QCoro::Task<bool> holdsOwnAccount(std::shared_ptr<LocalDatabase> database, QString userName, QString profileKey)
{
    auto check = [userName, profileKey](SQLite::Database& db) {
        try {
            SQLite::Statement query(db, "SELECT COUNT(*) FROM users WHERE user_name = ? AND NOT EXISTS (SELECT 1 FROM meta WHERE key = ?)");
            query.bind(1, userName.toStdString());
            query.bind(2, profileKey.toStdString());
            return query.executeStep() && query.getColumn(0).getInt64() > 0;
        } catch (const SQLite::Exception& e) {
            throw databaseFailure(LocalStoreText::notRead, e);
        }
    };
    // Not a coroutine, as above.
    return database->run(std::move(check));
}
