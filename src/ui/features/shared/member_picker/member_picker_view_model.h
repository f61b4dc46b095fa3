#pragma once
// The member picker sheet: a search of the whole register, sent 300 ms after the last key,
// whose first 40 rows are shown until a newer search answers. Only the latest search is
// ever shown, whatever order the answers come back in.
#include "core/utils/debouncer.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/member_rows_model.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class MemberPickerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by pickMember")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY answered)
    // Loading (no answer yet), Error, Empty or Rows
    Q_PROPERTY(State state READ state NOTIFY answered)
    Q_PROPERTY(QString errorText READ errorText NOTIFY answered)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY answered)
    // A newer search runs while the last answer still shows.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
public:
    enum class State { Loading, Error, Empty, Rows };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds searchDelay{300};
    static constexpr int take = 40;

    using RepositorySource = std::function<std::shared_ptr<ChurchRepository>()>;

    // The repository is read at each search; pickMember gives the run's and a real timer.
    MemberPickerViewModel(RepositorySource repository, DebouncerFactory debouncers, QObject* parent = nullptr);
    ~MemberPickerViewModel() override;

    QString text() const { return m_text; }
    // Each change waits for the debounce, then searches with the text as typed.
    void setText(const QString& text);
    QString query() const { return m_query; }
    State state() const { return m_state; }
    QString errorText() const { return m_error; }
    QString emptyTitle() const;
    bool searching() const { return m_searching; }
    QAbstractItemModel* rows() const { return m_rows; }
    const MemberRowsModel& rowModel() const { return *m_rows; }

    // The tapped row as the sheet's result: a MemberSummary, null outside the rows.
    Q_INVOKABLE QVariant choiceAt(int row) const;

    // Sends the search now (the debounce's end): "" goes as no search, anything else as typed.
    QCoro::Task<void> search(QString text);

Q_SIGNALS:
    void textChanged();
    void answered();
    void searchingChanged();

private:
    RepositorySource m_repository;
    std::unique_ptr<Debouncer> m_debounce;
    MemberRowsModel* m_rows = nullptr;
    QString m_text;
    QString m_query;
    QString m_error;
    State m_state = State::Loading;
    quint64 m_generation = 0;
    bool m_searching = false;

    void setSearching(bool searching);
};
