#include "data/local/sync_entity_tables.h"

const QList<SyncEntityTable> syncEntityTables = {
    {QStringLiteral("members"), QStringLiteral("members")},
    {QStringLiteral("campaigns"), QStringLiteral("campaigns")},
    {QStringLiteral("groups"), QStringLiteral("groups")},
    {QStringLiteral("groupMembers"), QStringLiteral("group_members")},
    {QStringLiteral("pledges"), QStringLiteral("pledges")},
    {QStringLiteral("contributions"), QStringLiteral("contributions")},
    {QStringLiteral("services"), QStringLiteral("services")},
    {QStringLiteral("followUps"), QStringLiteral("follow_ups")},
    {QStringLiteral("documents"), QStringLiteral("documents")},
    {QStringLiteral("sermons"), QStringLiteral("sermons")},
};
