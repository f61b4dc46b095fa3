#pragma once
// The church's code lists. Items of a plain list are equal by id; sermon types and
// document categories by code; currencies and payment methods have no equality.
#include "data/models/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

struct LookupItem {
    qint64 id = 0;
    QString code;
    QString name;

    static LookupItem fromJson(const Json& json);

    friend bool operator==(const LookupItem& a, const LookupItem& b) { return a.id == b.id; }
    friend size_t qHash(const LookupItem& item, size_t seed = 0) noexcept { return qHash(item.id, seed); }
};

struct CurrencyItem {
    qint64 id = 0;
    QString code;
    QString name;
    QString symbol;  // the code when the server sends none
    double exchangeRate = 1.0;  // value of one unit in the base currency
    bool isBase = false;

    static CurrencyItem fromJson(const Json& json);
};

struct PaymentMethodItem {
    qint64 id = 0;
    QString code;
    QString name;
    bool requiresReference = false;
    bool isMobileMoney = false;

    static PaymentMethodItem fromJson(const Json& json);
};

struct SermonTypeItem {
    qint64 id = 0;
    QString code;  // "SERMON" or "DEVOTIONAL" in the shipped lists
    QString name;
    bool isDevotional = false;

    static SermonTypeItem fromJson(const Json& json);

    friend bool operator==(const SermonTypeItem& a, const SermonTypeItem& b) { return a.code == b.code; }
    friend size_t qHash(const SermonTypeItem& item, size_t seed = 0) noexcept { return qHash(item.code, seed); }
};

struct DocumentCategoryItem {
    qint64 id = 0;
    QString code;
    QString name;
    bool forMembers = false;
    bool forChurch = false;

    static DocumentCategoryItem fromJson(const Json& json);

    friend bool operator==(const DocumentCategoryItem& a, const DocumentCategoryItem& b) { return a.code == b.code; }
    friend size_t qHash(const DocumentCategoryItem& item, size_t seed = 0) noexcept { return qHash(item.code, seed); }
};

struct Lookups {
    QList<LookupItem> funds;
    QList<PaymentMethodItem> paymentMethods;
    QList<CurrencyItem> currencies;
    QList<LookupItem> genders;
    QList<LookupItem> maritalStatuses;
    QList<LookupItem> memberStatuses;
    QList<LookupItem> membershipTypes;
    QList<LookupItem> campuses;
    QList<LookupItem> frequencies;
    QList<LookupItem> groupTypes;
    QList<LookupItem> groupRoles;
    QList<LookupItem> serviceTypes;
    QList<LookupItem> followUpTypes;
    QList<LookupItem> pledgeStatuses;
    QList<DocumentCategoryItem> documentCategories;
    QList<SermonTypeItem> sermonTypes;
    QList<LookupItem> sermonTopics;

    static Lookups fromJson(const Json& json);

    // The first currency flagged as base, else the first currency, else none.
    std::optional<CurrencyItem> baseCurrency() const;

    // The first item whose name, upper-cased, equals the given name trimmed and
    // upper-cased; none for no name or no match.
    template <typename T, typename NameOf>
    static std::optional<T> byName(const QList<T>& items, const std::optional<QString>& name, NameOf nameOf)
    {
        if (!name)
            return std::nullopt;
        const QString target = name->trimmed().toUpper();
        for (const T& item : items) {
            if (QString(nameOf(item)).toUpper() == target)
                return item;
        }
        return std::nullopt;
    }

    static std::optional<LookupItem> named(const QList<LookupItem>& items, const std::optional<QString>& name);
};
