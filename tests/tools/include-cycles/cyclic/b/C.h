#pragma once
#include <vector>
#include "Local.h"  // found beside this header
int C();
