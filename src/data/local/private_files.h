#pragma once
// The church file and the files beside it hold the members and the local accounts' password
// hashes: on Linux and macOS they, and their folder, are the user's alone. On Windows the
// user's profile, where they live, already is, so nothing is changed there.
#include <QString>

namespace private_files {

// Owner only (0700): the folder of the church files.
void keepFolderPrivate(const QString& folder);
// Owner only (0600): a file that exists is tightened; a missing one is made empty with that
// mode when `create` is set, so SQLite (which gives a journal, WAL and shared-memory file the
// mode of its database) never makes it readable by others even for a moment.
void keepFilePrivate(const QString& path, bool create);

}  // namespace private_files
