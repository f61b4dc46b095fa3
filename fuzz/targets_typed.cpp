// What a user types into amount, date and phone fields, the time stamps read back from the
// file and the server, and the server address.
#include "fuzz_kit.h"

#include "core/auth/session.h"
#include "core/config/app_settings.h"
#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "data/local/local_database.h"
#include "data/models/json.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/sync/sync_service.h"

#include <cmath>

namespace fuzzkit {

void runTyped(const QByteArray& input)
{
    const QString text = QString::fromUtf8(input);

    if (const std::optional<double> amount = AmountText::read(text)) {
        expect(std::isfinite(*amount), "a typed amount is finite");
        const QString written = AmountText::write(*amount);
        const std::optional<double> again = AmountText::read(written);
        expect(again.has_value(), "a written amount reads back");
        expect(std::fabs(*again - *amount) <= std::max(0.0051, std::fabs(*amount) * 1e-12), "a written amount keeps its cents");
        Fmt::money(*amount);
        Fmt::moneyCompact(*amount);
        Fmt::compact(*amount);
        Fmt::count(*amount);
    }
    AmountText::value(text);

    const QString phone = Fmt::phone(text);
    expect(phone == text || phone.startsWith(QLatin1String("+254 ")), "a phone is shown as typed or in the +254 form");
    if (const std::optional<QString> stored = LocalChurchRepository::normalizePhone(text)) {
        bool digits = false;
        for (const QChar c : text)
            digits = digits || (c >= u'0' && c <= u'9');
        if (digits) {
            for (const QChar c : *stored)
                expect(c >= u'0' && c <= u'9', "a stored phone is digits");
        }
    }
    Fmt::title(text);
    expect(!Fmt::initials(text).isEmpty(), "initials are never empty");

    if (const auto d = JsonRead::parseDate(text))
        expect(d->isValid(), "a read date is valid");
    if (const auto d = parseTimestamp(text))
        expect(d->isValid(), "a read time stamp is valid");
    if (const auto d = parseIsoDateTime(text))
        expect(d->isValid(), "a read date-time is valid");
    SyncService::instantMicros(text);

    // Only the build's own address is normalised, by the letter: one of slashes alone or with
    // control characters around it does not come out twice the same, and needs not.
    expect(!normalizeServerUrl(text).endsWith(u'/'), "a normalised address has no trailing slash");
}

}  // namespace fuzzkit
