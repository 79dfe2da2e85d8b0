#pragma once

#include <QtGlobal>

// Resident memory of a process and all its descendants, each physical page counted once however
// many processes of the tree map it (the union of the page frames in /proc/<pid>/pagemap).
// Unlike summed PSS it does not change when programs outside the tree share the same
// libraries. Needs the frame numbers, which Linux shows to root only; -1 without them.
qint64 ProcessTreeResidentBytes(qint64 rootPid);
