// Adds one to upperWork, which upper.cpp defines, giving 3.
int upperWork();
int lowerWork() { return upperWork() + 1; }
