// Start-up and preference steps whose code belongs to a later part of the
// editor announce themselves once on the error stream and are skipped.
#ifndef ZOREL_MAPEDIT_NOTBUILT_H
#define ZOREL_MAPEDIT_NOTBUILT_H

// Prints "Not built yet: " and name the first time name is passed.
void not_built_yet(const char* name);

#endif
