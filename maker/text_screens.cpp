// INTRODUCTION, HELP_SCREEN, CONCLUSION: the text-mode screens.
#include "KVXMAKER.h"

void INTRODUCTION() {}
void HELP_SCREEN() {}
void CONCLUSION() {}
