#pragma once
// Recording a gift or changing a draft: the giver (a member, a named visitor or nobody), the
// fund lines, the payment method with its reference, the date, the currency and whether to
// post at once. Fields show their errors only after the first save attempt.
#include "ui/features/giving/giving_context.h"
#include "ui/features/shared/map_rows_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ContributionFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; open() waits for it.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error or Form.
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString currencyCode READ currencyCode NOTIFY changed)
    Q_PROPERTY(QVariantList giverSegments READ giverSegments CONSTANT)
    Q_PROPERTY(GiverKind giverKind READ giverKind WRITE setGiverKind NOTIFY changed)
    Q_PROPERTY(bool memberChosen READ memberChosen NOTIFY changed)
    Q_PROPERTY(QString memberName READ memberName NOTIFY changed)
    Q_PROPERTY(QString memberText READ memberText NOTIFY changed)
    Q_PROPERTY(QString memberError READ memberError NOTIFY changed)
    Q_PROPERTY(QString visitorName READ visitorName WRITE setVisitorName NOTIFY changed)
    Q_PROPERTY(QString visitorError READ visitorError NOTIFY changed)
    // Each "key" (the line's own), "fund" (a fund id or null), "amountText", "fundError",
    // "amountError".
    Q_PROPERTY(MapRowsModel* lines READ linesModel CONSTANT)
    Q_PROPERTY(bool canRemoveLines READ canRemoveLines NOTIFY linesChanged)
    // Moves on with every change, so a line's fields read their value and error again
    // without the lines being made anew while the user types.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QVariantList fundItems READ fundItems NOTIFY changed)
    Q_PROPERTY(QVariantList methodItems READ methodItems NOTIFY changed)
    Q_PROPERTY(QVariant methodKey READ methodKey NOTIFY changed)
    Q_PROPERTY(bool showReference READ showReference NOTIFY changed)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY changed)
    Q_PROPERTY(QString referenceHint READ referenceHint NOTIFY changed)
    Q_PROPERTY(QString referenceText READ referenceText WRITE setReferenceText NOTIFY changed)
    Q_PROPERTY(QString referenceError READ referenceError NOTIFY changed)
    Q_PROPERTY(QDateTime date READ date NOTIFY changed)
    Q_PROPERTY(QDate firstDate READ firstDate NOTIFY changed)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY changed)
    Q_PROPERTY(bool showCurrency READ showCurrency NOTIFY changed)
    Q_PROPERTY(QVariantList currencyItems READ currencyItems NOTIFY changed)
    Q_PROPERTY(QVariant currencyKey READ currencyKey NOTIFY changed)
    Q_PROPERTY(bool post READ post WRITE setPost NOTIFY changed)
    Q_PROPERTY(QString postNote READ postNote NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    enum class State { Loading, Error, Form };
    Q_ENUM(State)
    // Who gave: a member of the register, a visitor by name, or nobody named.
    enum class GiverKind { Member, Visitor, Anonymous };
    Q_ENUM(GiverKind)

    // Only these characters get into an amount field.
    static inline const QString amountPattern = QStringLiteral("[0-9.,]*");

    struct LineDraft {
        int key = 0;
        std::optional<LookupItem> fund;
        QString amountText;

        double value() const;
    };

    // Made by QML: shows nothing until its context is set.
    explicit ContributionFormViewModel(QObject* parent = nullptr);
    explicit ContributionFormViewModel(GivingContext context, QObject* parent = nullptr);

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

    // The route's arguments: a draft's id (0 for a new gift) and the "member" query value
    // (read as a whole number; anything else means no member). Call once.
    Q_INVOKABLE void open(qint64 contributionId, const QString& member = QString());

    State state() const;
    QString errorText() const;
    bool editing() const { return m_id != 0; }
    QString title() const;
    QString saveLabel() const;
    double total() const;
    QString totalText() const;
    QString currencyCode() const;
    QVariantList giverSegments() const;
    GiverKind giverKind() const { return m_giverKind; }
    void setGiverKind(GiverKind kind);
    bool memberChosen() const { return m_member.has_value(); }
    QString memberName() const;
    QString memberText() const;
    QString memberError() const;
    QString visitorName() const { return m_visitorName; }
    void setVisitorName(const QString& name);
    QString visitorError() const;
    MapRowsModel* linesModel() const { return m_lineRows; }
    QVariantList lines() const { return m_lineRows->rows(); }
    bool canRemoveLines() const { return m_lines.size() > 1; }
    int revision() const { return m_revision; }
    Q_INVOKABLE QVariant lineFund(int key) const;
    Q_INVOKABLE QString lineFundError(int key) const;
    Q_INVOKABLE QString lineAmountError(int key) const;
    QVariantList fundItems() const;
    QVariantList methodItems() const;
    QVariant methodKey() const;
    bool showReference() const;
    QString referenceLabel() const;
    QString referenceHint() const;
    QString referenceText() const { return m_reference; }
    void setReferenceText(const QString& text);
    QString referenceError() const;
    QDateTime date() const { return m_date; }
    QDate firstDate() const;
    QDateTime lastDate() const;
    bool showCurrency() const;
    QVariantList currencyItems() const;
    QVariant currencyKey() const;
    bool post() const { return m_post; }
    void setPost(bool post);
    QString postNote() const;
    bool saving() const { return m_saving; }

    const QList<LineDraft>& lineDrafts() const { return m_lines; }
    const std::optional<MemberSummary>& member() const { return m_member; }
    const std::optional<PaymentMethodItem>& paymentMethod() const { return m_method; }
    const std::optional<CurrencyItem>& currency() const { return m_currency; }

    Q_INVOKABLE void chooseMethod(const QVariant& id);
    Q_INVOKABLE void chooseCurrency(const QVariant& id);
    Q_INVOKABLE void pickDate(const QDateTime& date);
    Q_INVOKABLE void setLineFund(int key, const QVariant& fundId);
    Q_INVOKABLE void setLineAmount(int key, const QString& text);
    // "Split": a line with no fund and no amount.
    Q_INVOKABLE void addLine();
    Q_INVOKABLE void removeLine(int key);
    // Opens the member picker; a chosen member replaces the choice.
    Q_INVOKABLE void chooseMember();
    QCoro::Task<void> runChooseMember();
    void setMember(std::optional<MemberSummary> member);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void close();

    // What a save would send now.
    NewContribution contribution() const;
    Q_INVOKABLE void save();
    QCoro::Task<void> runSave();

Q_SIGNALS:
    void changed();
    void linesChanged();

private:
    void start();
    // The failure is the draft's, not the code lists'.
    bool detailFailed() const;
    const Lookups* lookups() const;
    const ContributionDetail* existing() const;
    void settle();
    void bump();
    void applyDefaults(const Lookups& lookups);
    void fill(const Lookups& lookups, const ContributionDetail& detail);
    void loadMember(qint64 id);
    LineDraft makeLine(std::optional<LookupItem> fund, std::optional<double> amount);
    LineDraft* line(int key);
    bool giverComplete() const;
    bool linesComplete() const;
    void showLines();
    bool fieldsValid() const;

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    qint64 m_id = 0;
    bool m_opened = false;
    Subscription m_lookups;
    Subscription m_detail;

    GiverKind m_giverKind = GiverKind::Member;
    std::optional<MemberSummary> m_member;
    QString m_visitorName;
    QString m_reference;
    QList<LineDraft> m_lines;
    int m_nextKey = 1;
    int m_revision = 0;
    std::optional<PaymentMethodItem> m_method;
    std::optional<CurrencyItem> m_currency;
    QDateTime m_date;
    bool m_post = true;
    bool m_saving = false;
    bool m_submitted = false;
    bool m_initialised = false;
    // The draft's member when it was filled in, so moving the gift refreshes both profiles.
    std::optional<qint64> m_filledMemberId;
    MapRowsModel* m_lineRows = new MapRowsModel({"key", "fund", "amountText", "fundError", "amountError"}, this);
};
