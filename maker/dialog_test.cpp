// TEST_STRING: the font test and the width editor.
#include "KVXMAKER.h"

void TEST_STRING() {}
