// CREATE_NEW_FONT: the new-font dialog.
#include "KVXMAKER.h"

void CREATE_NEW_FONT() {}
