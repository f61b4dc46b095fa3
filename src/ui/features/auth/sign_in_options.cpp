/*
 * Holds the server's sign-in options as one JSON map, fetched at most once. The constructors
 * differ in where the answer comes from: an account API, a given source, or a map known already,
 * which counts as started and loaded. load() runs fetch(), which stores the answer and then emits
 * changed(); the static readers pick single fields from whatever map they are passed.
 */
#include "ui/features/auth/sign_in_options.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/guarded_task.h"
#include "data/account_api/account_api_choice.h"

namespace {

QCoro::Task<Json> optionsOf(std::shared_ptr<AccountApi> api)
{
    co_return co_await authOptions(std::move(api));
}

}  // namespace

SignInOptions::SignInOptions(std::shared_ptr<AccountApi> api, QObject* parent) : QObject(parent)
{
    // A null api leaves m_source empty, and load() then settles for the empty map.
    if (api)
        m_source = [api] { return optionsOf(api); };
}

SignInOptions::SignInOptions(std::function<QCoro::Task<Json>()> source, QObject* parent) : QObject(parent), m_source(std::move(source)) {}

SignInOptions::SignInOptions(Json value, QObject* parent)
    : QObject(parent), m_value(value.is_object() ? std::move(value) : Json::object()), m_started(true), m_loaded(true)
{
}

void SignInOptions::load()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_source) {
        m_loaded = true;
        return;
    }
    ErrorReporter::detached(fetch());
}

QCoro::Task<void> SignInOptions::fetch()
{
    // Success and failure both end here, so the value and the flag are set before listeners of
    // changed() read them.
    const auto take = [this](const Json& answer) {
        m_value = answer.is_object() ? answer : Json::object();
        m_loaded = true;
        Q_EMIT changed();
    };
    // No options when they cannot be had: only sign-in and the demo remain.
    QCoro::Task<void> run = runGuarded(this, [source = m_source] { return source(); }, take, [take](const QString&) { take(Json::object()); });
    co_await std::move(run);
}

bool SignInOptions::allowSignup(const Json& options)
{
    // The string "true" or the number 1 reads as off, since the value must be a JSON boolean.
    const auto it = options.find("allowSignup");
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

bool SignInOptions::requireEmailVerification(const Json& options)
{
    const auto it = options.find("requireEmailVerification");
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

QString SignInOptions::googleClientId(const Json& options)
{
    const auto it = options.find("googleClientId");
    if (it == options.end() || it->is_null())
        return {};
    return json::textForm(*it);
}
