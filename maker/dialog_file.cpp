// SAVE_FONT and LOAD_FONT: the file dialogs.
#include "KVXMAKER.h"

void SAVE_FONT() {}
void LOAD_FONT() {}
