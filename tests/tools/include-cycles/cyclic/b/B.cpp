#include "b/B.h"

#include "a/A.h"  // calls back into A: A and B are one tangle

int B() {
    return A() - 1;
}
