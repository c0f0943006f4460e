# Method tables keep functions of many signatures behind one pointer type
# and call them with their own: the object model's design, which the
# fuzzer build's function-type check would stop at the first free method.
if(ZEK_SANITIZE STREQUAL "fuzzer")
  target_compile_options(zekhost PRIVATE -fno-sanitize=function)
endif()
