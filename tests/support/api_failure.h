#pragma once
// The ApiException a task ends with.
#include "core/network/api_exception.h"
#include "run_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

// Fails the test when the task succeeds or throws anything else.
template <typename T>
ApiException failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an ApiException: " << e.what();
        return ApiException(QStringLiteral("other failure"));
    }
    ADD_FAILURE() << "the operation succeeded";
    return ApiException(QStringLiteral("no failure"));
}
