// Supplies upperWork to lower.cpp and calls back into its lowerWork.
int lowerWork();
int upperWork() { return 2; }
int upperUsesLower() { return lowerWork(); }
