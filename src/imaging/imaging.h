#pragma once
// JPEG members become BMP working files; BMP working files become pictures and screen buffers.
#include "display/display.h"

// Decompresses `jpegPath` with libjpeg into the BMP file `bmpPath`. Fatal errors print the
// library's message on standard error and end the program with status 255.
// A file that can't be opened ends it the same way after "NAME: can't open PATH".
void convertJpegToBmp(const char* jpegPath, const char* bmpPath);
// NAME of the can't-open message: "tarnwick" unless a tool sets its own.
extern const char* ConversionProgramName;

enum class Brightness { Full, Quarter };

// Packs `count` blue, green, red triples (a 24-bit BMP file's pixel bytes) into Rgb565 pixels.
void packBmpPixels(const uint8_t* triples, size_t count, Rgb565* pixels, Brightness brightness);
// Reads the BMP file into PictureTable[picture].
void readBmpPicture(const char* path, int picture);
// Reads the BMP file's pixels into a 640x480 screen buffer of 350,000 pixels, from its start.
void readBmpScreenBuffer(const char* path, Rgb565* buffer, Brightness brightness);
