/*
 * Keeps the fields of an attendance form and turns them into the request that is saved. Whether a
 * service was passed in decides the titles, the starting values and whether saving updates or
 * creates. Counts stay as typed text and are read as numbers only when the total or the request
 * needs them. The service type of an edited record cannot be set at construction here: it waits
 * for the lookups, where it is found by the stored type.
 */
#include "ui/features/shared/quick_forms/attendance_form_view_model.h"

#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

#include <QtCore/qnumeric.h>

#include <limits>

namespace {

// Takes its arguments by value, so the coroutine owns the repository pointer, the service and the
// request for as long as the save is awaited.
QCoro::Task<void> saveService(std::shared_ptr<ChurchRepository> repository, std::optional<ChurchService> service, NewService request)
{
    if (service)
        co_await repository->updateService(*service, request);
    else
        co_await repository->createService(request);
}

}  // namespace

// The order matters: the constructor pairs these keys by position with the counts of the service
// being edited.
const QStringList AttendanceFormViewModel::countKeys = {QStringLiteral("men"),      QStringLiteral("women"),    QStringLiteral("youth"),
                                                    QStringLiteral("children"), QStringLiteral("visitors"), QStringLiteral("newConverts")};

AttendanceFormViewModel::AttendanceFormViewModel(FormContext context, std::optional<ChurchService> service, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_service(std::move(service))
{
    // Each key is present from the start, even when empty, because setCount() accepts only keys
    // already in the map.
    for (const QString& key : countKeys)
        m_counts.insert(key, QString());
    if (m_service) {
        setTexts(QStringLiteral("Edit attendance"), QStringLiteral("Save changes"), QString());
        m_date = m_service->date;
        m_theme = m_service->theme.value_or(QString());
        m_preacher = Fmt::title(m_service->preacher.value_or(QString()));
        // Must stay in the order of countKeys and equally long, since the loop below uses one
        // index for both.
        const qint64 values[] = {m_service->men, m_service->women, m_service->youth, m_service->children, m_service->visitors, m_service->newConverts};
        for (int i = 0; i < countKeys.size(); ++i)
            m_counts[countKeys[i]] = QuickFormValues::countText(values[i]);
    } else {
        setTexts(QStringLiteral("Record attendance"), QStringLiteral("Save attendance"), QString());
        m_date = now();
    }
    watchLookups();
}

QVariantList AttendanceFormViewModel::serviceChoices() const
{
    return lookups() ? choicesOf(lookups()->serviceTypes) : QVariantList();
}

void AttendanceFormViewModel::applyLookups(const std::optional<Lookups>& loaded)
{
    // Acts only while no type is set, so lookups that arrive again do not overwrite what the user
    // chose in the meantime.
    if (loaded && m_service && !m_type) {
        m_type = Lookups::named(loaded->serviceTypes, m_service->serviceType);
        if (m_type)
            Q_EMIT fieldsChanged();
    }
}

void AttendanceFormViewModel::chooseService(const QVariant& key)
{
    if (!lookups())
        return;
    m_type = itemOf(lookups()->serviceTypes, key);
    Q_EMIT fieldsChanged();
}

void AttendanceFormViewModel::setDate(const QDateTime& date)
{
    // An invalid date is ignored and the earlier one stays, so a picker that returns nothing
    // cannot empty the field.
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    Q_EMIT fieldsChanged();
}

QDateTime AttendanceFormViewModel::firstDate() const
{
    return QuickFormValues::defaultFirstDate();
}

QDateTime AttendanceFormViewModel::lastDate() const
{
    return QuickFormValues::attendanceLastDate(now());
}

void AttendanceFormViewModel::setTheme(const QString& v)
{
    if (m_theme == v)
        return;
    m_theme = v;
    Q_EMIT fieldsChanged();
}

void AttendanceFormViewModel::setPreacher(const QString& v)
{
    if (m_preacher == v)
        return;
    m_preacher = v;
    Q_EMIT fieldsChanged();
}

QVariantMap AttendanceFormViewModel::counts() const
{
    QVariantMap out;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void AttendanceFormViewModel::setCount(const QString& key, const QString& text)
{
    // An unknown key is dropped without a signal, which keeps the map to the six keys of
    // countKeys.
    if (!m_counts.contains(key) || m_counts.value(key) == text)
        return;
    m_counts[key] = text;
    Q_EMIT fieldsChanged();
}

qint64 AttendanceFormViewModel::countOf(const QString& key) const
{
    return QuickFormValues::count(m_counts.value(key));
}

// Adds men, women, youth and children; visitors and new converts are recorded but not added. With
// 40, 55, 20 and 30 the total is 145, whether there are 5 visitors or none.
qint64 AttendanceFormViewModel::total() const
{
    qint64 sum = 0;
    for (const QString& key : {QStringLiteral("men"), QStringLiteral("women"), QStringLiteral("youth"), QStringLiteral("children")}) {
        // Four counts near the 64-bit limit would overflow; the total stops at the limit.
        if (qAddOverflow(sum, countOf(key), &sum))
            return std::numeric_limits<qint64>::max();
    }
    return sum;
}

QString AttendanceFormViewModel::totalText() const
{
    return QStringLiteral("Total %1 people").arg(total());
}

QString AttendanceFormViewModel::doneMessage() const
{
    return (editing() ? QStringLiteral("Attendance updated · %1 people") : QStringLiteral("Attendance recorded · %1 people")).arg(total());
}

QVariantMap AttendanceFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    // The service type is the one field checked here; empty counts, theme and preacher raise no
    // message.
    if (!m_type)
        messages.insert(QStringLiteral("service"), serviceMessage);
    return messages;
}

NewService AttendanceFormViewModel::request() const
{
    NewService request;
    // With no type chosen a default item goes in, the same case that fieldMessages() reports under
    // "service".
    request.serviceType = m_type.value_or(LookupItem{});
    request.date = m_date;
    request.theme = m_theme;
    request.preacher = m_preacher;
    request.men = countOf(QStringLiteral("men"));
    request.women = countOf(QStringLiteral("women"));
    request.youth = countOf(QStringLiteral("youth"));
    request.children = countOf(QStringLiteral("children"));
    request.visitors = countOf(QStringLiteral("visitors"));
    request.newConverts = countOf(QStringLiteral("newConverts"));
    return request;
}

// This is a plain function that returns the task of saveService(), not a coroutine itself. The
// request is built during the call, so fields edited while the save runs do not change what is
// sent, and the running save does not read this object.
QCoro::Task<void> AttendanceFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    return saveService(std::move(repository), m_service, request());
}
