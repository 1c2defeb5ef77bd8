// Compiled as if it were a source of a library that does not link the
// editor: it must not compile, because a library sees another folder's
// headers only through a link to that folder's library. The header comes
// by a macro (ROOT_PROBE_HEADER, "editor/Monedit.h"), so that the check of
// the declared includes does not take the probe for a fault.

#include ROOT_PROBE_HEADER

int IncludeRootProbe()
{
    return 0;
}
