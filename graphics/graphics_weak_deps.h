/* Calls from the drawing layer into modules still to come: declared weak
   so the library links without them; callers test the address first. */
#ifndef ZEK_GRAPHICS_GRAPHICS_WEAK_DEPS_H
#define ZEK_GRAPHICS_GRAPHICS_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
}

#endif
