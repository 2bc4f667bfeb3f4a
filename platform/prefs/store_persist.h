#pragma once
// Where the store's files live in memory until written out (the browser's IndexedDB behind
// the page's file system), this asks for the folder to be written out soon; a plain disk
// needs nothing. The store calls it after every committed write.
namespace fc {

void persistStoreWrites();

}  // namespace fc
