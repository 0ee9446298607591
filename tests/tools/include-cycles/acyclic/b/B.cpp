/*
 * Returns a constant without calling A, so b needs nothing from a.
 */
#include "b/B.h"

int B() {
    return 1;
}
