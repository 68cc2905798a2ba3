// Delete-all in steps that a kill at any moment leaves with either the old
// store or a fresh empty one: the fresh store is made in the sibling folder
// path + ".new", the old one is set aside as path + ".old", both by renames,
// and what is left of the old one is removed. Every step runs under the
// store's lock (path + "lock"), so that no other process is inside a record
// operation meanwhile. The caller closes the store first and mounts it again
// afterwards, as the lock is free again then.
#pragma once

#include <functional>
#include <string>

// Empties the sibling folders, makes the fresh store with build(path + ".new")
// and puts it in place of the store folder path. False, with the old store as
// it was, when a leftover of an earlier swap cannot be removed or a rename
// fails; what build throws passes on, again with the old store as it was.
bool SwapInFreshStore(const std::string& path, const std::function<void(const std::string&)>& build);

// Finishes a swap that a kill interrupted after the fresh store was made, or
// undoes it, and removes the sibling folders; one that cannot be removed
// stays until the next time.
void RecoverStoreSwap(const std::string& path);
