#pragma once
// The rights the redirect reads, all given or all taken.
#include "data/models/accounts.h"

inline Permissions allRouteRights()
{
    Permissions p;
    p.canViewGiving = p.canRecordGiving = p.canViewMembers = p.canEditMembers = true;
    p.canManageSermons = p.canManageUsers = true;
    return p;
}

inline Permissions noRouteRights()
{
    Permissions p;
    p.canViewGiving = p.canRecordGiving = p.canViewMembers = p.canEditMembers = false;
    p.canManageSermons = p.canManageUsers = false;
    return p;
}
