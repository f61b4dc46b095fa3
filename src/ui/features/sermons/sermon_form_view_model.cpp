/*
 * Holds the fields of a sermon form, for a new sermon or an existing one, and saves them. The form
 * opens once the code lists are loaded and, with a positive id, the sermon too; each change of
 * either runs update(), which copies the sermon in a single time. From then on the members belong
 * to the user and reloads leave them alone. Saving goes from validate() through request() to a
 * guarded task that works on copies, so it does not read the form again while it runs.
 */
#include "ui/features/sermons/sermon_form_view_model.h"

#include "core/config/video_site.h"
#include "core/error_reporter/error_reporter.h"
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/content/picked_file.h"
#include "ui/features/shared/form_widgets/required_field.h"

#include <memory>

namespace SermonFormText {

QString linkHint()
{
    return QStringLiteral("https://%1/…").arg(VideoSite::shortLinkHost);
}

QString linkMessage()
{
    return QStringLiteral("Enter a YouTube link (https://www.%1/watch?v=… or https://%2/…).").arg(VideoSite::mainHost, VideoSite::shortLinkHost);
}

// Names the same limit that pickCoverPath() hands to the file reader, so the text and the check
// agree.
QString coverTooLarge(qint64 size)
{
    return QStringLiteral("The image is %1; covers can be at most %2.").arg(fileSize(size), fileSize(kMaxCoverBytes));
}

}  // namespace SermonFormText

namespace {

// Optional texts are stored either trimmed or not at all: " Anna " becomes "Anna", and three
// blanks become nullopt.
std::optional<QString> clean(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QCoro::Task<void> saveSermonOn(std::shared_ptr<ChurchRepository> repository, std::optional<Sermon> existing, NewSermon request)
{
    co_await repository->saveSermon(std::move(existing), std::move(request));
}

}  // namespace

SermonFormViewModel::SermonFormViewModel(QObject* parent) : QObject(parent) {}

SermonFormViewModel::SermonFormViewModel(ContentContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void SermonFormViewModel::setContextHolder(ContentContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void SermonFormViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // Today is only the starting value; it is set before update() so that fill() can replace it
    // with the sermon's own date.
    m_date = m_context.clock->now();
    m_lookupsWatch = m_context.lookups->watch([this](const AsyncValue<Lookups>&) { update(); });
    m_context.lookups->read();
    // The sermon's id may have come first.
    if (AsyncProvider<Sermon>* p = sermonProvider()) {
        m_sermonWatch = p->watch([this](const AsyncValue<Sermon>&) { update(); });
        p->read();
    }
    update();
}

void SermonFormViewModel::setSermonId(qint64 id)
{
    // Once a sermon has been copied in, the id is fixed; changing it would save one sermon's
    // fields under another.
    if (id == m_id || m_existing)
        return;
    m_id = id;
    m_sermonWatch.reset();
    if (AsyncProvider<Sermon>* p = sermonProvider()) {
        m_sermonWatch = p->watch([this](const AsyncValue<Sermon>&) { update(); });
        p->read();
    }
    update();
}

// Points into the provider's state, so callers use it at once and do not keep it. Null covers not
// loaded, failed and no context alike.
const Lookups* SermonFormViewModel::lookups() const
{
    if (!m_context.lookups || !m_context.lookups->state().hasValue() || m_context.lookups->state().hasError())
        return nullptr;
    return &m_context.lookups->state().value();
}

AsyncProvider<Sermon>* SermonFormViewModel::sermonProvider() const
{
    if (!m_context.isComplete() || m_id <= 0)
        return nullptr;
    return &m_context.providers->sermonProvider(m_id);
}

// The form's state follows the code lists and the sermon; the sermon is copied in once.
void SermonFormViewModel::update()
{
    // State::Form guarantees that lookups() is not null and that a sermon with a positive id has
    // its value, so both can be read below without a test.
    if (state() == State::Form) {
        const Lookups& l = *lookups();
        if (AsyncProvider<Sermon>* p = sermonProvider())
            fill(p->state().value(), l);
        // Comes after fill(), so the sermon's own type wins; the first type is used for a new
        // sermon or when no item of the list matched.
        if (!m_type && !l.sermonTypes.isEmpty())
            m_type = l.sermonTypes.first();
        Q_EMIT fieldsChanged();
    }
    Q_EMIT changed();
}

void SermonFormViewModel::fill(const Sermon& sermon, const Lookups& lookups)
{
    if (m_existing)
        return;  // later reloads never overwrite what was typed
    // Set before the fields because it is also the mark that the copy has been made.
    m_existing = sermon;
    m_title = sermon.title;
    m_speaker = sermon.speaker.value_or(QString());
    m_scripture = sermon.scripture.value_or(QString());
    m_series = sermon.series.value_or(QString());
    m_link = sermon.youTubeUrl.value_or(QString());
    m_summary = sermon.summary.value_or(QString());
    m_notes = sermon.notes.value_or(QString());
    // An item matches by code or by name, which also covers a sermon without a type code. The
    // first match in list order is taken.
    for (const SermonTypeItem& t : lookups.sermonTypes) {
        if ((sermon.typeCode && t.code == *sermon.typeCode) || t.name == sermon.type) {
            m_type = t;
            break;
        }
    }
    // With no match the topic stays empty, and validate() then asks for one before saving.
    for (const LookupItem& t : lookups.sermonTopics) {
        if ((sermon.topicCode && t.code == *sermon.topicCode) || (sermon.topic && t.name == *sermon.topic)) {
            m_topic = t;
            break;
        }
    }
    m_date = sermon.date;
    m_published = sermon.isPublished;
}

// Errors come before the form, so a failed reload hides it. What was typed stays in the members
// and is back after a successful retry, as fill() does nothing the second time. A new sermon has
// no provider and waits for the code lists alone.
SermonFormViewModel::State SermonFormViewModel::state() const
{
    if (!m_context.isComplete())
        return State::Loading;
    if (m_context.lookups->state().hasError())
        return State::Error;
    const AsyncProvider<Sermon>* p = sermonProvider();
    if (p && p->state().hasError())
        return State::Error;
    if (lookups() && (m_id <= 0 || (p && p->state().hasValue())))
        return State::Form;
    return State::Loading;
}

QString SermonFormViewModel::errorText() const
{
    if (!m_context.isComplete())
        return QString();
    if (m_context.lookups->state().hasError())
        return m_context.lookups->state().errorText();  // the code lists' error first
    const AsyncProvider<Sermon>* p = sermonProvider();
    return p ? p->state().errorText() : QString();
}

void SermonFormViewModel::retry()
{
    if (!m_context.isComplete())
        return;
    // Both are loaded again, whichever of them failed.
    m_context.lookups->invalidate();
    if (AsyncProvider<Sermon>* p = sermonProvider())
        p->invalidate();
}

// Writes through the reference to the member it is given. An equal value sends no signal, which
// keeps a two-way binding from going round in circles.
void SermonFormViewModel::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void SermonFormViewModel::setDate(const QDateTime& date)
{
    // An invalid date is dropped and the last valid one stays.
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    Q_EMIT fieldsChanged();
}

void SermonFormViewModel::setPublished(bool published)
{
    if (published == m_published)
        return;
    m_published = published;
    Q_EMIT fieldsChanged();
}

QVariantList SermonFormViewModel::typeItems() const
{
    QVariantList out;
    if (const Lookups* l = lookups()) {
        for (const SermonTypeItem& t : l->sermonTypes)
            out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(t.name)}, {QStringLiteral("key"), t.code}});
    }
    return out;
}

QVariantList SermonFormViewModel::topicItems() const
{
    QVariantList out;
    if (const Lookups* l = lookups()) {
        for (const LookupItem& t : l->sermonTopics)
            out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(t.name)}, {QStringLiteral("key"), t.code}});
    }
    return out;
}

// The key from typeItems() is looked up again in the current list, so an unknown code leaves the
// choice as it was.
void SermonFormViewModel::chooseType(const QVariant& code)
{
    if (const Lookups* l = lookups()) {
        for (const SermonTypeItem& t : l->sermonTypes) {
            if (t.code == code.toString()) {
                m_type = t;
                Q_EMIT fieldsChanged();
            }
        }
    }
}

void SermonFormViewModel::chooseTopic(const QVariant& code)
{
    if (const Lookups* l = lookups()) {
        for (const LookupItem& t : l->sermonTopics) {
            if (t.code == code.toString()) {
                m_topic = t;
                Q_EMIT fieldsChanged();
            }
        }
    }
}

QDateTime SermonFormViewModel::lastDate() const
{
    // 31536000 seconds are 365 days of 86400 seconds. Across a leap day that is one calendar day
    // short of a year: 1 March 2027 gives 29 February 2028.
    return m_context.clock ? m_context.clock->now().addSecs(31536000) : QDateTime();
}

// A picked image goes before the stored one, and the stored one shows only while its removal has
// not been asked for.
SermonFormViewModel::CoverMode SermonFormViewModel::coverMode() const
{
    if (m_cover)
        return CoverMode::Picked;
    if (!m_removeCover && m_existing && m_existing->hasCover)
        return CoverMode::Existing;
    return CoverMode::NoCover;
}

QVariantMap SermonFormViewModel::existingCover() const
{
    if (!m_existing)
        return {};
    return {{QStringLiteral("id"), m_existing->id},
            {QStringLiteral("hasCover"), m_existing->hasCover},
            {QStringLiteral("isDevotional"), m_existing->isDevotional},
            {QStringLiteral("thumbnailUrl"), m_existing->thumbnailUrl().value_or(QString())}};
}

void SermonFormViewModel::pickCover(const QUrl& file)
{
    if (!file.isEmpty())
        pickCoverPath(localPathOf(file));
}

void SermonFormViewModel::pickCoverPath(const QString& path)
{
    const PickedFile picked = readPickedFile(path, kMaxCoverBytes);
    // No bytes means the file was refused, either as unreadable or as too large. The cover chosen
    // before then stays as it is.
    if (!picked.bytes) {
        if (picked.unreadable)
            m_context.toast(picked.unreadableText(), true);
        else
            m_context.toast(SermonFormText::coverTooLarge(picked.size), true);
        return;
    }
    // Picking and removing undo each other, so a request never carries a new cover together with
    // the removal.
    m_cover = picked.bytes;
    m_removeCover = false;
    Q_EMIT fieldsChanged();
}

void SermonFormViewModel::removeCover()
{
    m_cover.reset();
    m_removeCover = true;
    Q_EMIT fieldsChanged();
}

// Works out all three errors before it returns, so the user sees them together. An empty link is
// fine; one with text must yield a video id. The type has no message, because update() presets it
// whenever the list has an entry.
bool SermonFormViewModel::validate()
{
    m_titleError = requiredField(SermonFormText::enterTitle)(m_title).value_or(QString());
    m_topicError = m_topic ? QString() : SermonFormText::chooseTopic;
    const QString trimmedLink = m_link.trimmed();
    m_linkError = !trimmedLink.isEmpty() && !youTubeVideoId(trimmedLink) ? SermonFormText::linkMessage() : QString();
    Q_EMIT errorsChanged();
    return m_titleError.isEmpty() && m_topicError.isEmpty() && m_linkError.isEmpty() && m_type;
}

// A snapshot of the fields as they are now; texts made of blanks alone go out as no value.
NewSermon SermonFormViewModel::request() const
{
    NewSermon s;
    s.title = m_title.trimmed();
    if (m_type)
        s.type = *m_type;
    s.topic = m_topic;
    s.speaker = clean(m_speaker);
    s.date = m_date;
    s.scripture = clean(m_scripture);
    s.series = clean(m_series);
    s.summary = clean(m_summary);
    s.notes = clean(m_notes);
    s.youTubeUrl = clean(m_link);
    s.isPublished = m_published;
    s.cover = m_cover;
    s.removeCover = m_removeCover;
    return s;
}

void SermonFormViewModel::save()
{
    ErrorReporter::detached(discard(runSave()));
}

QCoro::Task<bool> SermonFormViewModel::runSave()
{
    if (m_busy || state() != State::Form)
        co_return false;  // no form on screen, or a save already running
    if (!validate()) {
        Haptics::mediumTap();
        co_return false;
    }
    // Set only after validation, so a refused form can be sent again, and before the first wait,
    // so a second tap finds it set.
    m_busy = true;
    Q_EMIT fieldsChanged();

    // The callbacks below show messages and leave the page through this copy, not through the
    // member.
    const ContentContext context = m_context;
    // Read by the save after its run, whether or not the page is still there.
    const auto saved = std::make_shared<bool>(false);
    // Captures values and not this, so the task can go on without the page. request() runs here,
    // before the wait, so later typing does not change what is sent. If the save throws, the flag
    // stays false and the data version is not raised.
    auto save = [repository = m_context.repository(), bump = m_context.bumpDataVersion, existing = m_existing, req = request(),
                 saved]() -> QCoro::Task<void> {
        co_await saveSermonOn(repository, existing, req);
        *saved = true;
        // The lists read again even when the page has gone.
        if (bump)
            bump();
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(save),
        [context, isNew = !m_existing] {
            // isNew was fixed when the callback was made and picks between the two success
            // messages.
            context.toast(isNew ? SermonFormText::saved : SermonFormText::changesSaved);
            if (context.pop)
                context.pop();
        },
        [context](const QString& error) { context.toast(error, true); },
        [this] {
            m_busy = false;
            Q_EMIT fieldsChanged();
        });
    co_await std::move(run);
    // Reads the shared flag and no member, since the page may be gone after the wait.
    co_return *saved;
}
