#pragma once
#include "b/C.h"  // a header including its includer: the second cycle
