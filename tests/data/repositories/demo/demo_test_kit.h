/*
 * Gives the demo tests a church to work on and a check for refused calls. The fixture builds its
 * repository on a fixed clock without delay, and church() hands out the data behind it, so tests
 * can look past the public calls.
 */
#pragma once
#include "core/config/app_constants.h"
#include "core/network/api_exception.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "fixed_clock.h"
#include "run_task.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <ostream>


struct DemoStoreAccess {
    static DemoChurch& church(DemoChurchRepository& repo) { return *repo.m_church; }
};

// A demo store built on a fixed Wednesday that answers without waiting.
class DemoStoreTest : public ::testing::Test {
protected:
    DemoStoreTest() : clock(std::make_shared<FixedClock>(2025, 3, 12)), repo(clock, std::chrono::milliseconds(0)) {}

    DemoChurch& church() { return DemoStoreAccess::church(repo); }

    // Declared before the repository, since members are initialised in this order and the
    // repository is built from the clock.
    std::shared_ptr<FixedClock> clock;
    DemoChurchRepository repo;
};

// Runs the task and checks that it fails with exactly this status and message.
template <typename T>
::testing::AssertionResult failsWith(QCoro::Task<T> task, int status, const QString& message)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException& e) {
        // A matching status and message are not enough: an error marked offline or unauthorized
        // fails the check too.
        if (e.statusCode() == status && e.message() == message && !e.offline() && !e.unauthorized())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "failed with " << e.statusCode().value_or(-1) << " \"" << e.message().toStdString() << "\"";
    }
    return ::testing::AssertionFailure() << "did not fail";
}

inline QString inDemoDomain(const char* localPart)
{
    return QString::fromLatin1(localPart) + QLatin1Char('@') + kDemoEmailDomain;
}
