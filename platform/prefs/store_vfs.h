#pragma once
// The SQLite file layer the store's own connection opens its record with.
//
// It is the default file layer but for one thing: a rollback journal that is already there
// is opened without O_CREAT. SQLite syncs the folder after the first write to any journal it
// opened with O_CREAT, to make a new file's name durable; the store keeps its journal between
// saves (journal_mode=TRUNCATE), so that sync would come at every save though the name has
// been on disk since the journal was made. The store syncs its folder once when it opens
// instead, which covers a journal left by a game that stopped before its first save.
namespace fc {

/// The name to pass to sqlite3_open_v2: a layer over whatever file layer is the default now
/// (tests put one in place to play a full disk).
const char* storeVfsName();

}  // namespace fc
