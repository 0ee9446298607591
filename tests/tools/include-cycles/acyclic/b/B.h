#pragma once
#include "Missing.h"  // a generated or library header: not part of the graph
int B();
