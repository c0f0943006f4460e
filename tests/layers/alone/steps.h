/* The start-up of a program that links only the lowest layers: the steps
   of the shell's kernel start-up, each cut to what the linked layers hold. */
#ifndef ZEK_TESTS_LAYERS_ALONE_STEPS_H
#define ZEK_TESTS_LAYERS_ALONE_STEPS_H

#include <cstddef>

/* the layers as the layer check ranks them */
#define ZEK_LAYER_KERNEL 1
#define ZEK_LAYER_SCHEDULING 2
#define ZEK_LAYER_FILES 3
#define ZEK_LAYER_GRAPHICS 4
#define ZEK_LAYER_BUILTINS 5
#define ZEK_LAYER_PATCHER 6

struct AloneStep {
  const char *name;  /* the shell's name of the step */
  void (*run)(void); /* what of it the linked layers hold; null for none */
};

/* In the shell's order, every step it runs as the kernel's (the test
   beside these programs holds the names to the shell's table). */
extern const AloneStep kAloneSteps[];
extern const size_t kAloneStepCount;

#endif
