#pragma once
// Every record type at once, for the stores and the repository contract.
#include "data/models/accounts.h"
#include "data/models/community.h"
#include "data/models/dashboards.h"
#include "data/models/exports.h"
#include "data/models/json.h"
#include "data/models/lookups.h"
#include "data/models/members.h"
