/*
 * Builds the church's code lists from one JSON object and answers two questions on them: the base
 * currency and the item with a given name. Lookups::fromJson hands each array to JsonRead::list
 * with the item reader for its type, and a missing array gives an empty list. Fields an item lacks
 * take defaults, so a partial reply still yields a usable object.
 */
#include "data/models/lookups.h"

LookupItem LookupItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    // A missing id becomes 0, and since these items are equal by id, two items without one compare
    // equal.
    return LookupItem{.id = r.integer("id"), .code = r.str("code"), .name = r.str("name")};
}

CurrencyItem CurrencyItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Read ahead because it is used twice: a currency "KES" sent without a symbol shows "KES". An
    // empty symbol text is kept and does not fall back.
    const QString code = r.str("code");
    // A missing or unreadable exchange rate becomes 1.0, which makes amounts count one to one with
    // the base currency; a rate sent as 0 stays 0.
    return CurrencyItem{.id = r.integer("id"),
                        .code = code,
                        .name = r.str("name"),
                        .symbol = r.str("symbol", code),
                        .exchangeRate = r.number("exchangeRate", 1.0),
                        .isBase = r.flag("isBase")};
}

PaymentMethodItem PaymentMethodItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    return PaymentMethodItem{.id = r.integer("id"),
                             .code = r.str("code"),
                             .name = r.str("name"),
                             .requiresReference = r.flag("requiresReference"),
                             .isMobileMoney = r.flag("isMobileMoney")};
}

SermonTypeItem SermonTypeItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    // The code decides equality for these items, so two entries sent without a code compare equal
    // whatever their ids.
    return SermonTypeItem{.id = r.integer("id"), .code = r.str("code"), .name = r.str("name"), .isDevotional = r.flag("isDevotional")};
}

DocumentCategoryItem DocumentCategoryItem::fromJson(const Json& json)
{
    const JsonRead r(json);
    return DocumentCategoryItem{.id = r.integer("id"),
                                .code = r.str("code"),
                                .name = r.str("name"),
                                .forMembers = r.flag("forMembers"),
                                .forChurch = r.flag("forChurch")};
}

Lookups Lookups::fromJson(const Json& json)
{
    const JsonRead r(json);
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new list goes in the same place in both. Array items that are not objects are skipped.
    return Lookups{
        .funds = r.list("funds", &LookupItem::fromJson),
        .paymentMethods = r.list("paymentMethods", &PaymentMethodItem::fromJson),
        .currencies = r.list("currencies", &CurrencyItem::fromJson),
        .genders = r.list("genders", &LookupItem::fromJson),
        .maritalStatuses = r.list("maritalStatuses", &LookupItem::fromJson),
        .memberStatuses = r.list("memberStatuses", &LookupItem::fromJson),
        .membershipTypes = r.list("membershipTypes", &LookupItem::fromJson),
        .campuses = r.list("campuses", &LookupItem::fromJson),
        .frequencies = r.list("frequencies", &LookupItem::fromJson),
        .groupTypes = r.list("groupTypes", &LookupItem::fromJson),
        .groupRoles = r.list("groupRoles", &LookupItem::fromJson),
        .serviceTypes = r.list("serviceTypes", &LookupItem::fromJson),
        .followUpTypes = r.list("followUpTypes", &LookupItem::fromJson),
        .pledgeStatuses = r.list("pledgeStatuses", &LookupItem::fromJson),
        .documentCategories = r.list("documentCategories", &DocumentCategoryItem::fromJson),
        .sermonTypes = r.list("sermonTypes", &SermonTypeItem::fromJson),
        .sermonTopics = r.list("sermonTopics", &LookupItem::fromJson),
    };
}

std::optional<CurrencyItem> Lookups::baseCurrency() const
{
    for (const CurrencyItem& c : currencies) {
        if (c.isBase)
            return c;
    }
    // Must come before first(), which may not be called on an empty list.
    if (currencies.isEmpty())
        return std::nullopt;
    return currencies.first();
}

std::optional<LookupItem> Lookups::named(const QList<LookupItem>& items, const std::optional<QString>& name)
{
    // The wanted name is trimmed but the stored names are not: "  cash " finds "Cash", while a
    // stored name with a leading space is not found.
    return byName(items, name, [](const LookupItem& item) { return item.name; });
}
