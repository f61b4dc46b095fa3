/*
 * Holds the state of the form that creates or edits a member and sends it off. The context and the
 * member id may arrive in either order; both lead to follow(), which subscribes to the code lists
 * and the member. Each load event then runs loadStateChanged(), which fills the fields once and
 * signals the page. The setters change the held values and emit valuesChanged, on which the page
 * reads texts and errors again. runSave() checks those values, builds a NewMember from them, sends
 * it, invalidates the providers that the save affects and moves the router on.
 */
#include "ui/features/members/member_form_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/models/member_rules.h"
#include "ui/features/members/contact_links.h"
#include "ui/routing/router.h"
#include "ui/routing/routes.h"

#include <QRegularExpression>

namespace {

// The constructor seeds m_texts with these keys and setValue() refuses a key that is not there. A
// new text field therefore has to be added here as well as in loadStateChanged() and build().
const QStringList kTextKeys{QStringLiteral("firstName"), QStringLiteral("middleName"), QStringLiteral("lastName"),
                            QStringLiteral("phone"),     QStringLiteral("alternatePhone"), QStringLiteral("email"),
                            QStringLiteral("idNumber"),  QStringLiteral("residence"), QStringLiteral("address"),
                            QStringLiteral("occupation")};
// Each key here needs its branch in listOf(), because options() and item() dereference the result
// directly.
const QStringList kChoiceKeys{QStringLiteral("gender"), QStringLiteral("maritalStatus"), QStringLiteral("memberStatus"),
                              QStringLiteral("membershipType"), QStringLiteral("campus")};
// The fields that can stop a save. A key added here also needs a rule in messageFor(), which
// answers "" for keys it does not know. Member status, membership type and campus are left out:
// without a choice they are sent as nullopt.
const QStringList kCheckedKeys{QStringLiteral("firstName"), QStringLiteral("lastName"),      QStringLiteral("gender"),
                               QStringLiteral("dateOfBirth"), QStringLiteral("maritalStatus"), QStringLiteral("phone"),
                               QStringLiteral("alternatePhone"), QStringLiteral("email")};

// The pointer leads into the given Lookups, so it is valid only as long as that object is. An
// unknown key gives nullptr.
const QList<LookupItem>* listOf(const Lookups& lookups, const QString& key)
{
    if (key == QLatin1String("gender"))
        return &lookups.genders;
    if (key == QLatin1String("maritalStatus"))
        return &lookups.maritalStatuses;
    if (key == QLatin1String("memberStatus"))
        return &lookups.memberStatuses;
    if (key == QLatin1String("membershipType"))
        return &lookups.membershipTypes;
    if (key == QLatin1String("campus"))
        return &lookups.campuses;
    return nullptr;
}

// A field left empty or holding only spaces is sent as no value rather than as an empty string.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QDateTime dayOf(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

}  // namespace

// The other constructor delegates to this one, so both start with all text keys present and
// values() never lacks one.
MemberFormViewModel::MemberFormViewModel(QObject* parent) : QObject(parent)
{
    for (const QString& key : kTextKeys)
        m_texts.insert(key, QString());
}

MemberFormViewModel::MemberFormViewModel(MemberFormContext context, QObject* parent) : MemberFormViewModel(parent)
{
    m_context = std::move(context);
    Q_ASSERT_X(m_context.clock, "MemberFormViewModel", "made without a clock");
    // The member id is still 0 here, so this follows just the code lists; the member's
    // subscription waits for setMemberId().
    follow();
}

void MemberFormViewModel::setContextHolder(MembersContextHolder* holder)
{
    // A context is taken once. A null holder, a second holder and a holder arriving after a
    // complete context from the constructor are all ignored.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context().form;
    Q_ASSERT_X(m_context.clock, "MemberFormViewModel", "handed a context without a clock");
    follow();
    // Today's date and the choices' items come with the context.
    Q_EMIT valuesChanged();
    Q_EMIT loadChanged();
}

MemberFormViewModel::~MemberFormViewModel()
{
}

// The new member is followed before the signal goes out, so a listener that reads state() on
// memberIdChanged already gets the answer for the new id.
void MemberFormViewModel::setMemberId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    follow();
    Q_EMIT memberIdChanged();
}

// Subscribes for the current context and id, and may be called again whenever either changes. The
// code lists do not depend on the id, so an active watch on them is kept; the member's watch is
// replaced on each call.
void MemberFormViewModel::follow()
{
    if (m_context.lookups && !m_lookupsWatch.isActive())
        m_lookupsWatch = m_context.lookups->watch([this](const AsyncValue<Lookups>&) { loadStateChanged(); });
    m_detailWatch = Subscription();
    m_detailProvider = nullptr;
    if (m_id > 0 && m_context.detail) {
        // A plain pointer to a provider that the context hands out by reference; the form does not
        // own it.
        m_detailProvider = &m_context.detail(m_id);
        m_detailWatch = m_detailProvider->watch([this](const AsyncValue<MemberDetail>&) { loadStateChanged(); });
    }
    // Also run directly, so that values the providers already hold are used now and not only at
    // their next change.
    loadStateChanged();
}

// Runs at each load event. State::Form guarantees that lookups() is not null and, when editing,
// that the member has a value; the dereferences below rest on that. loadChanged is emitted in the
// other states too, so the page can show the spinner or the error.
void MemberFormViewModel::loadStateChanged()
{
    if (state() == State::Form) {
        const Lookups& codes = *lookups();
        // Filled once, from the first member the form is built with.
        if (isEdit() && !m_filledFrom) {
            const MemberDetail& d = m_detailProvider->state().value();
            // Marks the form as filled, so a later reload does not overwrite what the user has
            // typed. runSave() also passes this copy to updateMember() as the record before the
            // change.
            m_filledFrom = d;
            // These five texts go through Fmt::title, the other five are taken as stored. Saving
            // an untouched form therefore sends back the titled text of these five.
            m_texts[QStringLiteral("firstName")] = Fmt::title(d.summary.firstName);
            m_texts[QStringLiteral("middleName")] = Fmt::title(d.middleName.value_or(QString()));
            m_texts[QStringLiteral("lastName")] = Fmt::title(d.summary.lastName);
            m_texts[QStringLiteral("residence")] = Fmt::title(d.residence.value_or(QString()));
            m_texts[QStringLiteral("occupation")] = Fmt::title(d.occupation.value_or(QString()));
            m_texts[QStringLiteral("phone")] = d.summary.phone.value_or(QString());
            m_texts[QStringLiteral("alternatePhone")] = d.alternatePhone.value_or(QString());
            m_texts[QStringLiteral("email")] = d.summary.email.value_or(QString());
            m_texts[QStringLiteral("idNumber")] = d.idNumber.value_or(QString());
            m_texts[QStringLiteral("address")] = d.address.value_or(QString());
            // The member carries names while the form works with ids, so each name is looked up in
            // its code list. A name that is not found leaves the choice unset; for gender and
            // marital status the user then has to pick one before the form can be saved.
            const auto match = [&](const QString& key, const std::optional<QString>& name) {
                if (const std::optional<LookupItem> found = Lookups::named(*listOf(codes, key), name))
                    m_choices[key] = found->id;
            };
            match(QStringLiteral("gender"), d.summary.gender);
            match(QStringLiteral("maritalStatus"), d.maritalStatus);
            match(QStringLiteral("memberStatus"), d.summary.status);
            match(QStringLiteral("membershipType"), d.summary.membershipType);
            match(QStringLiteral("campus"), d.summary.campus);
            // A year of 1900 or before stands for an unknown birthday.
            m_dateOfBirth = d.dateOfBirth.isValid() && d.dateOfBirth.date().year() > 1900 ? d.dateOfBirth.date() : QDate();
            m_joinDate = d.joinDate.isValid() ? d.joinDate.date() : QDate();
            m_baptised = d.isBaptized;
            m_baptismDate = d.baptismDate && d.baptismDate->isValid() ? d.baptismDate->date() : QDate();
        }
        // Preselects the type with the code "MEMBER" when none is set: for a new member, or for an
        // edited one whose type was not found. An existing choice is left alone, so running this
        // at each load event does no harm. If no type has that code, the choice stays unset and
        // build() sends nullopt.
        if (!m_choices.value(QStringLiteral("membershipType"))) {
            for (const LookupItem& type : codes.membershipTypes) {
                if (type.code == QLatin1String("MEMBER")) {
                    m_choices[QStringLiteral("membershipType")] = type.id;
                    break;
                }
            }
        }
        // Preselecting the first campus matters most when there is just one: showCampus() is then
        // false, and this is how that campus still reaches build().
        if (!m_choices.value(QStringLiteral("campus")) && !codes.campuses.isEmpty())
            m_choices[QStringLiteral("campus")] = codes.campuses.first().id;
        Q_EMIT valuesChanged();
    }
    Q_EMIT loadChanged();
}

// Null until the code lists have a value. The pointer leads into the provider's state, so use it
// at once and do not keep it across a reload.
const Lookups* MemberFormViewModel::lookups() const
{
    if (!m_context.lookups || !m_context.lookups->state().hasValue())
        return nullptr;
    return &m_context.lookups->state().value();
}

QString MemberFormViewModel::title() const
{
    return isEdit() ? QStringLiteral("Edit member") : QStringLiteral("New member");
}

QString MemberFormViewModel::saveLabel() const
{
    return isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Save member");
}

// An error of either source wins over the loading of the other: if the code lists failed while the
// member is still on its way, the result is Error. An error whose source is loading again does not
// count, so a retry shows the spinner.
MemberFormViewModel::State MemberFormViewModel::state() const
{
    if (!m_context.lookups)
        return State::Loading;
    const AsyncValue<Lookups>& codes = m_context.lookups->state();
    const bool detailFailed = m_detailProvider && m_detailProvider->state().hasError() && !m_detailProvider->state().isLoading();
    if ((codes.hasError() && !codes.isLoading()) || detailFailed)
        return State::Error;
    if (codes.isLoading() || !codes.hasValue())
        return State::Loading;
    // A new member needs only the code lists. When editing, a missing provider counts as loading
    // too, which covers an id that was set before the context.
    if (isEdit() && (!m_detailProvider || m_detailProvider->state().isLoading() || !m_detailProvider->state().hasValue()))
        return State::Loading;
    return State::Form;
}

// The code lists' error comes first, so when both sources fail only that text is shown.
QString MemberFormViewModel::errorText() const
{
    if (m_context.lookups && m_context.lookups->state().hasError())
        return m_context.lookups->state().errorText();
    return m_detailProvider ? m_detailProvider->state().errorText() : QString();
}

void MemberFormViewModel::retry()
{
    if (m_context.lookups)
        m_context.lookups->invalidate();
    if (m_detailProvider)
        m_detailProvider->invalidate();
}

QVariantMap MemberFormViewModel::values() const
{
    return m_texts;
}

QString MemberFormViewModel::value(const QString& key) const
{
    return m_texts.value(key).toString();
}

// Text equal to the held one returns early, so a field bound in both directions does not set off
// another round of signals.
void MemberFormViewModel::setValue(const QString& key, const QString& text)
{
    if (!m_texts.contains(key) || m_texts.value(key).toString() == text)
        return;
    m_texts[key] = text;
    Q_EMIT valuesChanged();
}

// Each choice key is present even before the code lists arrive, then with an empty list, so the
// page can index the map without a check.
QVariantMap MemberFormViewModel::options() const
{
    QVariantMap out;
    const Lookups* codes = lookups();
    for (const QString& key : kChoiceKeys) {
        QVariantList items;
        if (codes) {
            for (const LookupItem& item : *listOf(*codes, key))
                items.append(QVariantMap{{QStringLiteral("key"), item.id}, {QStringLiteral("label"), Fmt::title(item.name)}});
        }
        out.insert(key, items);
    }
    return out;
}

// Walks the fixed keys and not m_choices, so a choice never made still appears, as 0.
QVariantMap MemberFormViewModel::chosen() const
{
    QVariantMap out;
    for (const QString& key : kChoiceKeys)
        out.insert(key, m_choices.value(key));
    return out;
}

// Looks the id up in the code list as loaded now. 0 stands for no choice and is never searched
// for. Because messageFor() and build() both go through here, an id that a reload removed from its
// list counts as not chosen in both places.
std::optional<LookupItem> MemberFormViewModel::item(const QString& key, qint64 id) const
{
    const Lookups* codes = lookups();
    if (!codes || id == 0)
        return std::nullopt;
    for (const LookupItem& it : *listOf(*codes, key)) {
        if (it.id == id)
            return it;
    }
    return std::nullopt;
}

// The id has to be in the key's list. 0 never is, which is why a choice can be changed but not
// cleared.
void MemberFormViewModel::choose(const QString& key, qint64 id)
{
    if (!kChoiceKeys.contains(key) || !item(key, id))
        return;
    m_choices[key] = id;
    Q_EMIT valuesChanged();
}

bool MemberFormViewModel::showCampus() const
{
    const Lookups* codes = lookups();
    return codes && codes->campuses.size() > 1;
}

// Switching off keeps m_baptismDate, so switching on again brings the date back; build() leaves it
// out while the switch is off.
void MemberFormViewModel::setBaptised(bool on)
{
    if (on == m_baptised)
        return;
    m_baptised = on;
    Q_EMIT valuesChanged();
}

QDate MemberFormViewModel::today() const
{
    // No day before the context arrives.
    return m_context.clock ? m_context.clock->now().date() : QDate();
}

QString MemberFormViewModel::dateOfBirthText() const
{
    return m_dateOfBirth.isValid() ? Fmt::date(m_dateOfBirth) : QString();
}

// Shows today for an unset join date without storing it: m_joinDate stays invalid and build()
// sends nullopt.
QString MemberFormViewModel::joinDateText() const
{
    return Fmt::date(m_joinDate.isValid() ? m_joinDate : today());
}

QString MemberFormViewModel::baptismDateText() const
{
    return m_baptismDate.isValid() ? Fmt::date(m_baptismDate) : QString();
}

void MemberFormViewModel::setDate(const QString& key, const QDate& date)
{
    if (!date.isValid())
        return;  // a cancelled picker changes nothing
    if (key == QLatin1String("dateOfBirth"))
        m_dateOfBirth = date;
    else if (key == QLatin1String("joinDate"))
        m_joinDate = date;
    else if (key == QLatin1String("baptismDate"))
        m_baptismDate = date;
    else
        return;
    Q_EMIT valuesChanged();
}

// Working from the parts keeps time zones out of it: a local midnight converted to UTC can fall on
// the day before. The month counts from 1, unlike JavaScript's getMonth(). Impossible parts, such
// as month 13, make an invalid date, which setDate() ignores.
void MemberFormViewModel::setDateParts(const QString& key, int year, int month, int day)
{
    setDate(key, QDate(year, month, day));
}

QVariant MemberFormViewModel::dateValue(const QString& key) const
{
    const QDate d = date(key);
    return d.isValid() ? QVariant(dayOf(d)) : QVariant();
}

QVariant MemberFormViewModel::pickerStartValue(const QString& key) const
{
    return QVariant(dayOf(pickerStart(key)));
}

QDate MemberFormViewModel::date(const QString& key) const
{
    if (key == QLatin1String("dateOfBirth"))
        return m_dateOfBirth;
    if (key == QLatin1String("joinDate"))
        return m_joinDate;
    if (key == QLatin1String("baptismDate"))
        return m_baptismDate;
    return {};
}

// For a valid day, only 29 February can miss its counterpart. From 29 February 2024, 4 years back
// is 29 February 2020, while 30 years back would be 29 February 1994, which does not exist, so the
// result is 1 March 1994.
QDate MemberFormViewModel::sameDayYearsBack(const QDate& day, int years)
{
    const QDate back(day.year() - years, day.month(), day.day());
    return back.isValid() ? back : QDate(day.year() - years, 3, 1);
}

QDate MemberFormViewModel::pickerStart(const QString& key) const
{
    const QDate current = date(key);
    if (current.isValid())
        return current;
    // Opening 30 years back spares the user paging from the current year: on 10 May 2024 the
    // picker starts at 10 May 1994.
    if (key == QLatin1String("dateOfBirth"))
        return sameDayYearsBack(today(), 30);
    return today();
}

QString MemberFormViewModel::pickerTitle(const QString& key) const
{
    if (key == QLatin1String("dateOfBirth"))
        return QStringLiteral("Date of birth");
    if (key == QLatin1String("joinDate"))
        return QStringLiteral("Joined the church on");
    if (key == QLatin1String("baptismDate"))
        return QStringLiteral("Baptism date");
    return {};
}

// Counts digits alone, so spaces, dashes and a leading "+" do not matter. "12345" fails with 5
// digits, and "0700 123 456" passes with 10. A text without a digit, such as "n/a", passes because
// the phone is optional.
bool MemberFormViewModel::phoneValid(const QString& text)
{
    const qsizetype digits = ContactLinks::phoneDigits(text).size();
    return digits == 0 || digits >= 9;
}

bool MemberFormViewModel::emailValid(const QString& text)
{
    // Static, so the pattern is compiled once, at the first call. hasMatch() also accepts a match
    // inside a longer text, so the anchors that tie it to the whole text have to be in the pattern
    // itself.
    static const QRegularExpression form(MemberRules::emailPattern);
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || form.match(trimmed).hasMatch();
}

// Gives the message of a field whether or not a save was tried; errorFor() adds that condition.
// Gender and marital status are checked through item(), so an id missing from the loaded list
// fails just like no choice.
QString MemberFormViewModel::messageFor(const QString& key) const
{
    const QString text = value(key);
    if (key == QLatin1String("firstName"))
        return text.trimmed().isEmpty() ? QStringLiteral("Enter the first name") : QString();
    if (key == QLatin1String("lastName"))
        return text.trimmed().isEmpty() ? QStringLiteral("Enter the last name") : QString();
    if (key == QLatin1String("phone") || key == QLatin1String("alternatePhone"))
        return phoneValid(text) ? QString() : QStringLiteral("Enter a valid phone number");
    if (key == QLatin1String("email"))
        return emailValid(text) ? QString() : QStringLiteral("Enter a valid email address");
    if (key == QLatin1String("gender"))
        return item(key, m_choices.value(key)) ? QString() : QStringLiteral("Select a gender");
    if (key == QLatin1String("maritalStatus"))
        return item(key, m_choices.value(key)) ? QString() : QStringLiteral("Select a marital status");
    if (key == QLatin1String("dateOfBirth"))
        return m_dateOfBirth.isValid() ? QString() : QStringLiteral("Select the date of birth");
    return {};
}

// m_submitted is never set back to false, so after the first attempt the messages follow each
// edit.
QString MemberFormViewModel::errorFor(const QString& key) const
{
    return m_submitted ? messageFor(key) : QString();
}

QVariantMap MemberFormViewModel::errors() const
{
    QVariantMap out;
    for (const QString& key : kCheckedKeys)
        out.insert(key, errorFor(key));
    return out;
}

// Asks messageFor() and not errorFor(), so the answer does not depend on whether messages are
// being shown yet.
bool MemberFormViewModel::anyFailure() const
{
    for (const QString& key : kCheckedKeys) {
        if (!messageFor(key).isEmpty())
            return true;
    }
    return false;
}

// Expects anyFailure() to be false. Gender, marital status and date of birth are then set, and the
// fallback of 0 for the two ids is not reached. Texts are trimmed here, as they were for the
// checks on names and email.
NewMember MemberFormViewModel::build() const
{
    const auto id = [this](const QString& key) -> std::optional<qint64> {
        const std::optional<LookupItem> it = item(key, m_choices.value(key));
        return it ? std::optional<qint64>(it->id) : std::nullopt;
    };
    NewMember m;
    m.firstName = value(QStringLiteral("firstName")).trimmed();
    m.lastName = value(QStringLiteral("lastName")).trimmed();
    m.middleName = trimmedOrNone(value(QStringLiteral("middleName")));
    m.genderId = id(QStringLiteral("gender")).value_or(0);
    m.maritalStatusId = id(QStringLiteral("maritalStatus")).value_or(0);
    m.dateOfBirth = dayOf(m_dateOfBirth);
    m.memberStatusId = id(QStringLiteral("memberStatus"));
    m.membershipTypeId = id(QStringLiteral("membershipType"));
    m.campusId = id(QStringLiteral("campus"));
    m.phone = trimmedOrNone(value(QStringLiteral("phone")));
    m.alternatePhone = trimmedOrNone(value(QStringLiteral("alternatePhone")));
    m.email = trimmedOrNone(value(QStringLiteral("email")));
    m.idNumber = trimmedOrNone(value(QStringLiteral("idNumber")));
    m.address = trimmedOrNone(value(QStringLiteral("address")));
    m.residence = trimmedOrNone(value(QStringLiteral("residence")));
    m.occupation = trimmedOrNone(value(QStringLiteral("occupation")));
    m.joinDate = m_joinDate.isValid() ? std::optional<QDateTime>(dayOf(m_joinDate)) : std::nullopt;
    m.isBaptized = m_baptised;
    m.baptismDate = m_baptised && m_baptismDate.isValid() ? std::optional<QDateTime>(dayOf(m_baptismDate)) : std::nullopt;
    return m;
}

void MemberFormViewModel::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void MemberFormViewModel::save()
{
    ErrorReporter::detached([this] { return runSave(); });
}

QCoro::Task<void> MemberFormViewModel::runSave()
{
    // The flag stops a second tap from sending the member twice. This works because
    // setSaving(true) runs before the first co_await.
    if (m_saving || state() != State::Form)
        co_return;
    // Set before the signal, since the page reads errors() again on valuesChanged and would
    // otherwise still get empty messages.
    m_submitted = true;
    Q_EMIT valuesChanged();
    if (anyFailure()) {
        Haptics::mediumTap();
        if (m_context.toaster)
            m_context.toaster->show(incomplete, true);
        co_return;
    }
    setSaving(true);

    // Everything the save needs after the wait is copied now: the page may be gone by then.
    const std::optional<MemberDetail> existing = m_filledFrom;
    const MemberFormContext context = m_context;
    // build() and the repository getter run here, in the capture list, before any wait. The lambda
    // holds copies and no `this`, so it does not depend on the page staying open.
    auto saveMember = [input = build(), existing, repository = context.repository ? context.repository() : nullptr,
                       context]() -> QCoro::Task<MemberDetail> {
        // Thrown and not returned, so that a missing repository ends the same way as a failed
        // request.
        if (!repository)
            throw ApiException(QStringLiteral("Something went wrong. Please try again."));
        std::optional<MemberDetail> saved;
        // The record the form was filled from, not the id, decides between update and create,
        // because updateMember() needs the earlier state as well.
        if (existing) {
            const MemberDetail before = *existing;
            saved.emplace(co_await repository->updateMember(before, input));
        } else {
            saved.emplace(co_await repository->createMember(input));
        }
        // What the save changed is read again, whether or not the page is still there.
        if (context.members)
            context.members->invalidate();
        if (context.mainDashboard)
            context.mainDashboard->invalidate();
        if (context.membershipDashboard)
            context.membershipDashboard->invalidate();
        // Uses the id from the answer, so this covers a newly created member too, whose id was not
        // known before.
        if (context.detail)
            context.detail(saved->summary.id).invalidate();
        co_return std::move(*saved);
    };
    // The success and error callbacks use only the copied context; the last callback alone touches
    // the view model.
    QCoro::Task<void> run = runGuarded(
        this, std::move(saveMember),
        [context, updated = existing.has_value()](MemberDetail saved) {
            const QString name = Fmt::title(saved.summary.fullName);
            if (updated) {
                if (context.toaster)
                    context.toaster->show(name + QStringLiteral(" updated"));
                if (context.router)
                    context.router->pop();
            } else {
                if (context.toaster)
                    context.toaster->show(name + QStringLiteral(" added · ") + saved.summary.memberNumber);
                // Replaces the form with the new member's profile, so that going back does not
                // return to a form already saved. After an update, pop() is enough, since the form
                // was opened on top of another page.
                if (context.router)
                    context.router->replace(Routes::member(saved.summary.id));
            }
        },
        [context](const QString& error) {
            if (context.toaster)
                context.toaster->show(error, true);
        },
        [this] { setSaving(false); });
    co_await std::move(run);
}
