/*
 * Declares B; the include of a/A.h stands in B.cpp instead.
 */
#pragma once
int B();
