#pragma once
// A freshly booted machine on the virtual clock with the given card configuration (the text of
// TARNWICK_CARD; null for the default card).
void bootWithCard(const char* card);
