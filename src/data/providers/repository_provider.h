#pragma once
#include "data/providers/provider.h"
#include "data/repositories/church_repository.h"

#include <memory>

// The repository of the sign-in state, rebuilt on each change of it, each DataVersion bump
// and each change of the server address. A new value every time (the demo store is the same
// instance, and still signals), so the data providers read again.
using RepositoryProvider = Provider<std::shared_ptr<ChurchRepository>>;
