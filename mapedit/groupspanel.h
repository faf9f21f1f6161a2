// The groups panel of the main window: the list of the current file's
// user groups, mirrored into its groups file, with add, duplicate, delete,
// export and import, and the built-in groups of the main shapes file. Its
// commands are members of the application object; the pieces they use
// without widgets are in groupexchange.
#ifndef ZOREL_MAPEDIT_GROUPSPANEL_H
#define ZOREL_MAPEDIT_GROUPSPANEL_H

#include "mapedit/groupexchange.h"

#endif
