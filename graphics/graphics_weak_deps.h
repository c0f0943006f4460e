/* Calls from the drawing layer into modules still to come (the movie
   image reader): declared weak so the library links without them;
   callers test the address first. */
#ifndef ZEK_GRAPHICS_GRAPHICS_WEAK_DEPS_H
#define ZEK_GRAPHICS_GRAPHICS_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
short qtimage_open(char *name, short path, void **image, void *options) __attribute__((weak));
void *qti_extra_new(void) __attribute__((weak));
void qti_extra_free(void *options) __attribute__((weak));
}

#endif
