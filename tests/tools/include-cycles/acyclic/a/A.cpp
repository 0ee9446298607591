/*
 * Adds 1 to B's 1, giving 2; a depends on b.
 */
#include "a/A.h"

#include "b/B.h"

int A() {
    return B() + 1;
}
