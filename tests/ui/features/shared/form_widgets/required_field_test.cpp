/*
 * Checks that the validator from requiredField returns its message for null, empty or
 * whitespace-only text, and no value once another character is present, even with spaces around
 * it.
 */
#include "ui/features/shared/form_widgets/required_field.h"

#include <gtest/gtest.h>

namespace {

TEST(RequiredField, RejectsOnlyBlankText)
{
    const FieldValidator check = requiredField(QStringLiteral("Enter the title"));
    EXPECT_EQ(check(QString()), QStringLiteral("Enter the title"));
    EXPECT_EQ(check(QStringLiteral("")), QStringLiteral("Enter the title"));
    EXPECT_EQ(check(QStringLiteral("   ")), QStringLiteral("Enter the title"));
    EXPECT_EQ(check(QStringLiteral(" \t\n")), QStringLiteral("Enter the title"));
    EXPECT_EQ(check(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(check(QStringLiteral("  a  ")), std::nullopt);
}

}  // namespace
