#include "ui/features/shared/member_picker/member_picker_view_model.h"

#include "data/local/local_worker.h"

#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/member_picker/member_picker.h"


#include <stdexcept>

MemberPickerViewModel::MemberPickerViewModel(RepositorySource repository, DebouncerFactory debouncers, QObject* parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_debounce(debouncers(searchDelay)),
      m_rows(new MemberRowsModel(MemberRowsModel::Style::pickerRow, this))
{
    // The whole register at first, before anything is typed.
    search(QString());
}

MemberPickerViewModel::~MemberPickerViewModel()
{
    if (m_debounce)
        m_debounce->cancel();
}

void MemberPickerViewModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    m_debounce->call([this, text] { search(text); });
}

QString MemberPickerViewModel::emptyTitle() const
{
    return QStringLiteral("No one matches \u201C") + m_query + QStringLiteral("\u201D");
}

QVariant MemberPickerViewModel::choiceAt(int row) const
{
    const std::optional<MemberSummary> member = m_rows->at(row);
    return member ? QVariant::fromValue(*member) : QVariant();
}

void MemberPickerViewModel::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    Q_EMIT searchingChanged();
}

QCoro::Task<void> MemberPickerViewModel::search(QString text)
{
    const quint64 generation = ++m_generation;
    // Before the first answer the skeleton shows that it runs.
    setSearching(m_state != State::Loading);
    const std::optional<QString> wanted = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    auto members = [repository = m_repository ? m_repository() : nullptr, wanted]() -> QCoro::Task<Paged<MemberSummary>> {
        if (!repository)
            throw std::runtime_error("no repository outside a run");
        Paged<MemberSummary> page = co_await repository->members(MemberFilter::all, wanted, take, 0);
        co_return page;
    };
    // A newer search, or a closed sheet, drops this answer; on a church file a newer search
    // stops this one (the job is queued at once, inside the scope).
    std::optional<local_worker::Superseding> searches(std::in_place, this);
    QCoro::Task<void> run = runGuarded(
        this, std::move(members),
        [this, generation, text](Paged<MemberSummary> page) {
            if (generation != m_generation)
                return;
            m_query = text;
            m_error.clear();
            m_rows->show(page.items);
            m_state = page.items.isEmpty() ? State::Empty : State::Rows;
            setSearching(false);
            Q_EMIT answered();
        },
        [this, generation, text](const QString& error) {
            if (generation != m_generation)
                return;
            m_query = text;
            m_error = error;
            m_state = State::Error;
            setSearching(false);
            Q_EMIT answered();
        });
    // Never across the wait: the scope is this thread's while it lives.
    searches.reset();
    co_await std::move(run);
}
