/*
 * Fills the one shared list that ties each synced entity's key to its database table and its
 * label. The list is constant at run time and the position of a row counts, so a new kind has to
 * be placed as well as added.
 */
#include "data/local/sync_entity_tables.h"

// Key and table name differ where the key is in camel case: `groupMembers` goes with
// `group_members`, `followUps` with `follow_ups`.
const QList<SyncEntityTable> syncEntityTables = {
    {QStringLiteral("members"), QStringLiteral("members"), QStringLiteral("Members")},
    {QStringLiteral("campaigns"), QStringLiteral("campaigns"), QStringLiteral("Pledge campaigns")},
    {QStringLiteral("groups"), QStringLiteral("groups"), QStringLiteral("Groups")},
    {QStringLiteral("groupMembers"), QStringLiteral("group_members"), QStringLiteral("Group memberships")},
    {QStringLiteral("pledges"), QStringLiteral("pledges"), QStringLiteral("Pledges")},
    {QStringLiteral("contributions"), QStringLiteral("contributions"), QStringLiteral("Contributions")},
    {QStringLiteral("services"), QStringLiteral("services"), QStringLiteral("Services (attendance)")},
    {QStringLiteral("followUps"), QStringLiteral("follow_ups"), QStringLiteral("Follow-ups")},
    {QStringLiteral("documents"), QStringLiteral("documents"), QStringLiteral("Documents")},
    {QStringLiteral("sermons"), QStringLiteral("sermons"), QStringLiteral("Sermons & devotionals")},
};
