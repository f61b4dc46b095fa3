#pragma once
#include <QObject>

// One counter that ties the data providers together: the repository is rebuilt on every
// change of it, so a bump makes every watched data provider read again. The bottom-sheet
// forms, deletions, documents, sermons, imports and every sync run bump it.
class DataVersion : public QObject {
    Q_OBJECT
public:
    explicit DataVersion(QObject* parent = nullptr) : QObject(parent) {}

    int state() const { return m_state; }
    void bump();

Q_SIGNALS:
    void stateChanged();

private:
    int m_state = 0;
};
