/*
 * Declares the A that b/B.cpp calls, and includes nothing itself.
 */
#pragma once
int A();
