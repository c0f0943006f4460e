/* The lowest layers' own programs start as the shell does: their kernel
   start-up names the shell's kernel steps, all of them, in its order. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "tests/layers/alone/steps.h"

TEST(LayerAloneSteps, AreTheShellsKernelStepsInItsOrder) {
  long n = 0;
  const t_zek_step *steps = zek_startup_steps(&n);
  std::vector<std::string> shell, alone;
  for (long i = 0; i < n; i++)
    if (steps[i].zs_kernel) shell.push_back(steps[i].zs_name);
  for (size_t i = 0; i < kAloneStepCount; i++) alone.push_back(kAloneSteps[i].name);
  EXPECT_EQ(alone, shell);
}
