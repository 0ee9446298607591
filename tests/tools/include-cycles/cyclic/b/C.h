#pragma once
#include "Local.h"  // found beside this header
#include <vector>
int C();
