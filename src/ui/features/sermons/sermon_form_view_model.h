/*
 * Keeps the state behind the sermon form and offers it to QML as properties. Each text setter
 * hands its member to setField(), while type and topic are picked by code and held as whole lookup
 * items. The cover is described by three members together: the picked bytes, the removal flag and
 * the sermon being edited. Three signals split the notifications: changed for the loaded data and
 * id, fieldsChanged for what the user edits, errorsChanged for the stored messages. A new property
 * must name the signal that is emitted when its source changes, or its bindings go stale.
 */
#pragma once
// Adding or editing a sermon or devotional: the code lists and the sermon it edits, the
// fields and their checks, the cover (kept, picked or removed) and the save.
#include "ui/features/shared/content/content_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace SermonFormText {
// The inline keyword gives the whole program one object per text, although the header is included
// by several source files.
inline const QString newTitle = QStringLiteral("Add sermon or devotional");
inline const QString editTitle = QStringLiteral("Edit");
inline const QString noCover = QStringLiteral("No cover: the YouTube thumbnail is shown when there is a link.");
inline const QString chooseType = QStringLiteral("Choose sermon or devotional");
inline const QString enterTitle = QStringLiteral("Enter the title");
inline const QString chooseTopic = QStringLiteral("Choose a topic");
inline const QString saved = QStringLiteral("Saved");
inline const QString changesSaved = QStringLiteral("Changes saved");
// The video site's short link, as the link field's hint.
QString linkHint();
// Asks for a link of the video site in one of its two accepted forms.
QString linkMessage();
// "The image is <size>; covers can be at most 3.0 MB."
QString coverTooLarge(qint64 size);
}  // namespace SermonFormText

// 3 MB
inline constexpr qint64 kMaxCoverBytes = 3145728;

// Two properties notify through a signal one might not expect. typeError is derived from the
// chosen type, so it follows fieldsChanged and not errorsChanged, and busy follows fieldsChanged
// too. Code that alters m_type or m_busy therefore has to emit fieldsChanged for the page to
// notice.
class SermonFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the form loads once it is in.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // 0 for a new sermon
    Q_PROPERTY(qint64 sermonId READ sermonId WRITE setSermonId NOTIFY changed)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    // Loading, Error or Form
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString speaker READ speaker WRITE setSpeaker NOTIFY fieldsChanged)
    Q_PROPERTY(QString scripture READ scripture WRITE setScripture NOTIFY fieldsChanged)
    Q_PROPERTY(QString series READ series WRITE setSeries NOTIFY fieldsChanged)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY fieldsChanged)
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY fieldsChanged)
    Q_PROPERTY(bool published READ published WRITE setPublished NOTIFY fieldsChanged)
    // {label, key}
    Q_PROPERTY(QVariantList typeItems READ typeItems NOTIFY changed)
    Q_PROPERTY(QVariantList topicItems READ topicItems NOTIFY changed)
    Q_PROPERTY(QVariant typeCode READ typeCode NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant topicCode READ topicCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString speakerLabel READ speakerLabel NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY changed)
    Q_PROPERTY(CoverMode coverMode READ coverMode NOTIFY fieldsChanged)
    Q_PROPERTY(QByteArray pickedCover READ pickedCover NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap existingCover READ existingCover NOTIFY changed)
    Q_PROPERTY(QString typeError READ typeError NOTIFY fieldsChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY errorsChanged)
    Q_PROPERTY(QString topicError READ topicError NOTIFY errorsChanged)
    Q_PROPERTY(QString linkError READ linkError NOTIFY errorsChanged)
    Q_PROPERTY(QString linkHint READ linkHint CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY fieldsChanged)
public:
    // Only one of these holds at a time, so the page can switch its whole content on this value.
    enum class State { Loading, Error, Form };
    Q_ENUM(State)
    enum class CoverMode { Picked, Existing, NoCover };
    // Q_ENUM registers the names with the meta-object system, which lets QML compare coverMode by
    // name instead of by number.
    Q_ENUM(CoverMode)

    // Made by QML: loads nothing until its context is set.
    explicit SermonFormViewModel(QObject* parent = nullptr);
    SermonFormViewModel(ContentContext context, QObject* parent = nullptr);

    // Null before a holder is set, and null again once the holder is destroyed, because the member
    // is a QPointer.
    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    qint64 sermonId() const { return m_id; }
    void setSermonId(qint64 id);
    // Any id above 0 means editing; 0 gives the texts of a new sermon, here and in saveLabel().
    QString screenTitle() const { return m_id > 0 ? SermonFormText::editTitle : SermonFormText::newTitle; }
    QString saveLabel() const { return m_id > 0 ? QStringLiteral("Save changes") : QStringLiteral("Save"); }
    State state() const;
    QString errorText() const;

    QString title() const { return m_title; }
    // The member goes to setField() by reference, so storing a text edit is handled in one place
    // for all seven text fields. Assigning a member directly would bypass that.
    void setTitle(const QString& v) { setField(m_title, v); }
    QString speaker() const { return m_speaker; }
    void setSpeaker(const QString& v) { setField(m_speaker, v); }
    QString scripture() const { return m_scripture; }
    void setScripture(const QString& v) { setField(m_scripture, v); }
    QString series() const { return m_series; }
    void setSeries(const QString& v) { setField(m_series, v); }
    QString link() const { return m_link; }
    void setLink(const QString& v) { setField(m_link, v); }
    QString summary() const { return m_summary; }
    void setSummary(const QString& v) { setField(m_summary, v); }
    QString notes() const { return m_notes; }
    void setNotes(const QString& v) { setField(m_notes, v); }
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    bool published() const { return m_published; }
    void setPublished(bool published);

    QVariantList typeItems() const;
    QVariantList topicItems() const;
    // Without a chosen type this is an invalid QVariant, which QML sees as undefined, so "nothing
    // chosen" can't be mistaken for a code. topicCode() works the same way.
    QVariant typeCode() const { return m_type ? QVariant(m_type->code) : QVariant(); }
    QVariant topicCode() const { return m_topic ? QVariant(m_topic->code) : QVariant(); }
    Q_INVOKABLE void chooseType(const QVariant& code);
    Q_INVOKABLE void chooseTopic(const QVariant& code);
    // The optional is tested before it is read, so a form without a type is fine and shows
    // "Preacher"; only a devotional type changes the label to "Author".
    QString speakerLabel() const { return m_type && m_type->isDevotional ? QStringLiteral("Author") : QStringLiteral("Preacher"); }
    // Midnight local time, as no time zone is given. It never changes, which is why its property
    // is CONSTANT while that of lastDate() has a notify signal.
    QDateTime firstDate() const { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }
    QDateTime lastDate() const;

    CoverMode coverMode() const;
    // Empty bytes stand for no picked cover here. Code that must know whether a picture was picked
    // should ask m_cover itself, which keeps the two apart.
    QByteArray pickedCover() const { return m_cover.value_or(QByteArray()); }
    QVariantMap existingCover() const;
    // Worked out on each read instead of being stored like the other three messages: it is present
    // from the start on a form without a type and goes as soon as m_type is set.
    QString typeError() const { return m_type ? QString() : SermonFormText::chooseType; }
    QString titleError() const { return m_titleError; }
    QString topicError() const { return m_topicError; }
    QString linkError() const { return m_linkError; }
    QString linkHint() const { return SermonFormText::linkHint(); }
    bool busy() const { return m_busy; }
    // Not a property and not invokable, so only C++ can read it; the page has coverMode instead.
    bool removeCoverFlag() const { return m_removeCover; }

    // A file chosen in the dialog; too large a picture is refused and the old one stays.
    Q_INVOKABLE void pickCover(const QUrl& file);
    // Takes a plain path instead of a URL and isn't invokable, so it is for C++ callers; QML goes
    // through pickCover().
    void pickCoverPath(const QString& path);
    Q_INVOKABLE void removeCover();
    Q_INVOKABLE void retry();
    // Gives its caller no result. C++ code that needs to know how the save ended can await
    // runSave(), whose task yields a bool.
    Q_INVOKABLE void save();
    // True after a save.
    QCoro::Task<bool> runSave();
    // What the save would send, checks passed or not.
    NewSermon request() const;

Q_SIGNALS:
    // Covers the id and the texts that depend on it, the state, the code lists, the last date and
    // the existing cover.
    void changed();
    // Shared by every editable field, so one edit makes QML read all properties bound to it again;
    // their getters should stay cheap.
    void fieldsChanged();
    // Concerns the title, topic and link messages only.
    void errorsChanged();

private:
    void start();
    void setField(QString& field, const QString& value);
    void update();
    void fill(const Sermon& sermon, const Lookups& lookups);
    bool validate();
    const Lookups* lookups() const;
    AsyncProvider<Sermon>* sermonProvider() const;

    // The holder belongs to someone else, so it is watched and not owned. The context below is a
    // member by value and stays when the holder goes.
    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    qint64 m_id = 0;
    QString m_title, m_speaker, m_scripture, m_series, m_link, m_summary, m_notes;
    // The whole item is kept and not just its code, so speakerLabel() can read isDevotional
    // without searching the lookups again.
    std::optional<SermonTypeItem> m_type;
    std::optional<LookupItem> m_topic;
    QDateTime m_date;
    // A new form starts out as published unless the user switches it off.
    bool m_published = true;
    // An empty optional means nothing was picked, which differs from a picked file without bytes.
    std::optional<QByteArray> m_cover;
    bool m_removeCover = false;
    std::optional<Sermon> m_existing;
    bool m_busy = false;
    QString m_titleError, m_topicError, m_linkError;
    // Members are destroyed in reverse order, so the two subscriptions go before the fields
    // declared above them. Keep them last, since watch callbacks may use those fields.
    Subscription m_lookupsWatch;
    Subscription m_sermonWatch;
};
