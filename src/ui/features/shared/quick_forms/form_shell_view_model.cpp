/*
 * Carries the work common to the quick forms: following the code lists, checking and saving,
 * opening the member picker, and mapping list items to dropdown keys. The lists flow from the
 * provider through lookupsMoved() into m_lookups, then to the derived form and last to QML. A save
 * flows from submit() through the derived action() into runSubmit(), which reports the outcome.
 * Two flags steer it: m_busy admits one save at a time, and m_shown decides whether a finished
 * save may still touch the sheet.
 */
#include "ui/features/shared/quick_forms/form_shell_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/providers/data_version.h"
#include "data/repositories/church_repository.h"

#include <exception>
#include <utility>

FormShellViewModel::FormShellViewModel(FormContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    // now() dereferences the clock without a check, and derived constructors may call it.
    Q_ASSERT_X(m_context.clock, "FormShellViewModel", "made without a clock");
}

FormShellViewModel::~FormShellViewModel() = default;

void FormShellViewModel::setTexts(QString title, QString submitLabel, QString doneMessage)
{
    m_title = std::move(title);
    m_submitLabel = std::move(submitLabel);
    m_doneMessage = std::move(doneMessage);
    Q_EMIT textsChanged();
}

void FormShellViewModel::watchLookups()
{
    AsyncProvider<Lookups>* provider = m_context.lookups;
    if (!provider) {
        applyLookups(m_lookups);
        return;
    }
    // The watch is in place before read(), so a change that read() sets off is not missed. The
    // direct call after it takes in a state that already stands, such as lists loaded for an
    // earlier form.
    m_lookupsWatch = provider->watch([this](const AsyncValue<Lookups>&) { lookupsMoved(); });
    provider->read();
    lookupsMoved();
}

void FormShellViewModel::lookupsMoved()
{
    AsyncProvider<Lookups>* provider = m_context.lookups;
    // A provider that is loading counts as not loaded even if it still has an older value, so the
    // dropdowns empty during a reload. Items already chosen are kept in the derived forms' own
    // fields.
    const bool loaded = provider && !provider->state().isLoading() && provider->state().hasValue();
    if (loaded)
        m_lookups = provider->state().value();
    else
        m_lookups.reset();
    // Runs after m_lookups is set and before the signal, so QML reads the choices when the form
    // has already matched its own items.
    applyLookups(m_lookups);
    Q_EMIT lookupsChanged();
}

QCoro::Task<void> FormShellViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    Q_UNUSED(repository);
    co_return;
}

void FormShellViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FormShellViewModel::submit()
{
    // Busy blocks a second save during the first; a dismissed form cannot start one at all.
    if (m_busy || !m_shown)
        return;
    const QVariantMap messages = fieldMessages();
    // The whole map is replaced on each submit, so fixed fields lose their message: {name, fund}
    // becomes {fund} once the name is filled in. An empty map clears the old errors as well.
    if (messages != m_errors) {
        m_errors = messages;
        Q_EMIT errorsChanged();
    }
    if (!messages.isEmpty())
        return;
    setBusy(true);
    std::shared_ptr<ChurchRepository> repository = m_context.repository ? m_context.repository() : nullptr;
    // No task has been started on this path, so busy has to be cleared by hand here.
    if (!repository) {
        if (m_context.toaster)
            m_context.toaster->show(describeError(std::make_exception_ptr(ApiException(ErrorText::generic))), true);
        setBusy(false);
        return;
    }
    // QCoro tasks start at once, so action() runs up to its first suspension here and reads the
    // fields as they stand now.
    QCoro::Task<void> work = action(std::move(repository));
    ErrorReporter::detached(runSubmit(std::move(work)));
}

QCoro::Task<void> FormShellViewModel::runSubmit(QCoro::Task<void> action)
{
    // The lists follow a save whether or not the form is still there.
    auto save = [action = std::move(action), version = m_context.dataVersion]() mutable -> QCoro::Task<void> {
        co_await std::move(action);
        if (version)
            version->bump();
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(save),
        [this, toaster = m_context.toaster, done = doneMessage()] {
            if (!m_shown)
                return;
            Haptics::lightTap();
            // The sheet starts closing in here and dismisses the form.
            Q_EMIT saved();
            // Toaster and text come from the captures, so nothing of the form is needed once
            // saved() has let the sheet go.
            if (toaster)
                toaster->show(done);
        },
        [this, toaster = m_context.toaster](const QString& error) {
            if (m_shown && toaster)
                toaster->show(error, true);
        },
        [this] { setBusy(false); });
    co_await std::move(run);
}

void FormShellViewModel::dismiss()
{
    // Nothing sets this back to true, so a form serves one showing of its sheet.
    m_shown = false;
}

void FormShellViewModel::pickMember(std::function<void(const MemberSummary&)> apply)
{
    if (!m_context.pickMember)
        return;
    runGuarded(
        this, m_context.pickMember,
        [apply = std::move(apply)](std::optional<MemberSummary> chosen) {
            if (chosen)
                apply(*chosen);
        },
        [toaster = m_context.toaster](const QString& error) {
            if (toaster)
                toaster->show(error, true);
        });
}

QVariantList FormShellViewModel::choicesOf(const QList<LookupItem>& items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const LookupItem& item : items)
        out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(item.name)}, {QStringLiteral("key"), item.id}});
    return out;
}

std::optional<LookupItem> FormShellViewModel::itemOf(const QList<LookupItem>& items, const QVariant& key)
{
    // QML's undefined arrives as an invalid variant and its null as a null one; both mean no
    // choice.
    if (!key.isValid() || key.isNull())
        return std::nullopt;
    bool ok = false;
    // Accepts whatever converts to a whole number, so 7 and "7" find the same item while "abc"
    // finds none.
    const qint64 id = key.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const LookupItem& item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

QVariant FormShellViewModel::keyOf(const std::optional<LookupItem>& item)
{
    return item ? QVariant(item->id) : QVariant();
}
