#include "data/repositories/church_repository.h"

#include <gtest/gtest.h>

#include <type_traits>

// The contract is only declarations; this keeps it compiling on its own and deletable
// through a base pointer, which the providers rely on.
TEST(ChurchRepositoryContract, IsAnAbstractInterface)
{
    static_assert(std::is_abstract_v<ChurchRepository>);
    static_assert(std::has_virtual_destructor_v<ChurchRepository>);
    EXPECT_EQ(NotFoundText::file, "The file was not found.");
}
