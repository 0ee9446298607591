/*
 * Declares A and includes nothing, so it adds no edge itself.
 */
#pragma once
int A();
