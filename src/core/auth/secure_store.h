#pragma once
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The platform's store of small secret texts by key: the stored session and the saved
// server connections. A key that is not there reads as absent, not as an error; any other
// failure of the store throws ApiException.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting a key that is not there succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
