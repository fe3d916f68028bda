#pragma once

// The home Trash of the test's HOME (the test main points XDG_DATA_HOME there).

#include "shore/Trash.h"

namespace vell::testkit
{
// A HOME without a Trash yet.
inline void removeTrash() { vell::brisanca::homeTrashFolder().deleteRecursively(); }

// A plain file where the Trash should be, so that nothing can be moved there.
inline void blockTrash()
{
    removeTrash();
    vell::brisanca::homeTrashFolder().getParentDirectory().createDirectory();
    vell::brisanca::homeTrashFolder().replaceWithText ("not a folder");
}
} // namespace vell::testkit
