#pragma once
// The data providers over a fake repository whose answers the test releases, with a
// DataVersion the repository provider follows and a second signal that stands for a change
// of the sign-in state.
#include "data/providers/data_providers.h"
#include "data/providers/data_version.h"
#include "fake_repository.h"

#include "support/run_task.h"
#include "support/qt_printers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


class ProvidersTest : public ::testing::Test {
protected:
    ProvidersTest()
    {
        repository.dependsOn(&version, &DataVersion::stateChanged);
        repository.dependsOn(&signIn, &DataVersion::stateChanged);
        data = std::make_unique<DataProviders>(repository);
    }

    // Calls left waiting are answered, so no computation is left suspended.
    void TearDown() override { fake->failPending(); }

    // Lets one turn of the event loop pass: coalesced invalidations and disposals run.
    static void turn() { QCoreApplication::processEvents(); }

    std::shared_ptr<FakeRepository> fake = std::make_shared<FakeRepository>();
    DataVersion version;
    // Stands for the sign-in state: any controller whose change rebuilds the repository.
    DataVersion signIn;
    int builds = 0;
    RepositoryProvider repository{[this] {
        ++builds;
        return std::shared_ptr<ChurchRepository>(fake);
    }};
    std::unique_ptr<DataProviders> data;
};
