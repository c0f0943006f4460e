# The limiter benchmark compiles the limiter and the signal side directly.
if(TARGET limora_bench AND DEFINED ZEK_LIMORA_SIGNAL)
  target_sources(limora_bench PRIVATE ${ZEK_LIMORA_SIGNAL})
  target_compile_options(limora_bench PRIVATE -ffp-contract=off)
endif()
